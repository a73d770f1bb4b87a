// Text goes through code points a batch at a time, so that eight decoding and eight encoding loops serve all
// the pairs of sets.
#include "charset/transcode.h"

#include <span>

#include "charset/code_points.h"

namespace nexapi {
namespace {

constexpr size_t kBatchSize = 512;
constexpr size_t kLongestShift = 3;
constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether a byte can continue a character.
constexpr bool MayTrail(CharSet set, uint8_t byte) {
  switch (set) {
    case CharSet::UTF8:
      return U8_IS_TRAIL(byte);
    case CharSet::EUC:
      return byte >= 0xA1;
    case CharSet::SJIS:
      return byte >= 0x40;
    case CharSet::QEL:
      return byte != kShiftIn && byte != kShiftOut;
    case CharSet::CII:
    case CharSet::JIS:
      return IsJisByte(byte);
    default:
      return true;
  }
}

// A broken character must not take a good one with it, such as the line end after a stray lead byte.
size_t BrokenLength(CharSet set, ByteView unit) {
  size_t length = 1;
  while (length < unit.size() && MayTrail(set, unit[length])) ++length;
  return length;
}

constexpr bool ExtendsAscii(CharSet set) {
  return set == CharSet::UTF8 || set == CharSet::EUC || set == CharSet::SJIS;
}

struct Source {
  ByteView rest;
  ShiftState state = ShiftState::Single;
};

// Fills as much of the batch as the source allows, and returns how much that is.
template <typename Codec>
[[gnu::flatten]] size_t DecodeBatch(const Codec codec, Source& source,
                                    std::span<char32_t, kBatchSize> batch) {
  auto [rest, state] = source;
  size_t count = 0;
  while (!rest.empty() && count < kBatchSize) {
    if (ExtendsAscii(Codec::kSet) && rest[0] < 0x80) {
      batch[count++] = rest[0];
      rest = rest.subspan(1);
      continue;
    }
    const TextUnit unit = NextUnit(Codec::kSet, rest, state);
    ByteView bytes = rest.first(unit.length);
    if (!unit.isShift) {
      char32_t codePoint = unit.isCut ? kNoCodePoint : codec.Decode(bytes, state);
      if (codePoint == kNoCodePoint) [[unlikely]] {
        bytes = bytes.first(BrokenLength(Codec::kSet, bytes));
      } else if (IsUcs2(Codec::kSet) && U16_IS_LEAD(codePoint) && rest.size() >= 4) [[unlikely]] {
        if (const char32_t trail = codec.Decode(rest.subspan(2, 2), state); U16_IS_TRAIL(trail)) {
          codePoint = U16_GET_SUPPLEMENTARY(codePoint, trail);
          bytes = rest.first(4);
        }
      }
      batch[count++] = codePoint;
    }
    rest = rest.subspan(bytes.size());
  }
  source = {rest, state};
  return count;
}

template <typename Codec>
Encoded Substitute(const Codec& codec) {
  const Encoded replacement = codec.Encode(kReplacementCharacter);
  return replacement.length != 0 ? replacement : codec.Encode('?');
}

// Returns the state in which the output is left.
template <typename Codec>
[[gnu::flatten]] ShiftState EncodeBatch(const Codec codec, std::span<const char32_t> batch, ShiftState state,
                                        Buffer& out) {
  uint8_t bytes[kBatchSize * (kLongestShift + sizeof Encoded::bytes)];
  uint8_t* end = bytes;
  for (const char32_t codePoint : batch) {
    if (ExtendsAscii(Codec::kSet) && codePoint < 0x80) {
      *end++ = static_cast<uint8_t>(codePoint);
      continue;
    }
    Encoded encoded = codec.Encode(codePoint);
    if (encoded.length == 0) [[unlikely]]
      encoded = Substitute(codec);
    if (HasShifts(Codec::kSet) && encoded.state != state) {
      state = encoded.state;
      end = CopyBytes(end, ShiftSequence(Codec::kSet, state));
    }
    std::memcpy(end, &encoded.bytes, sizeof encoded.bytes);
    end += encoded.length;
  }
  out.Append(ByteView(bytes, end));
  return state;
}

}  // namespace

void Transcode(CharSet from, CharSet to, ByteView text, Buffer& out) {
  std::array<char32_t, kBatchSize> batch;
  ShiftState state = ShiftState::Single;
  for (Source source{text}; !source.rest.empty();) {
    const size_t count = WithCodec(from, [&](auto codec) { return DecodeBatch(codec, source, batch); });
    state = WithCodec(to, [&](auto codec) { return EncodeBatch(codec, {batch.data(), count}, state, out); });
  }
  if (state != ShiftState::Single) out.Append(ShiftSequence(to, ShiftState::Single));
}

}  // namespace nexapi
