#include "charset/codec.h"

#include "charset/code_points.h"

namespace nexapi {

char32_t CodePointOf(CharSet set, ByteView unit, ShiftState state) {
  if (unit.empty()) return kNoCodePoint;
  const TextUnit read = NextUnit(set, unit, state);
  if (read.isCut || read.isShift) return kNoCodePoint;
  return WithCodec(set, [&](const auto& codec) { return codec.Decode(unit.first(read.length), state); });
}

bool TextWriter::AppendCodePoint(char32_t codePoint) {
  const Encoded encoded = WithCodec(set_, [&](const auto& codec) { return codec.Encode(codePoint); });
  if (encoded.length == 0) return false;
  Append(Take(ImageOf(encoded.bytes), encoded.length), encoded.state);
  return true;
}

}  // namespace nexapi
