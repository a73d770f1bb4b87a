#include "unicode/char_copier.h"

#include <unicode/utf16.h>

namespace nexapi {
namespace {

// Where the only shifts are 0x0E and 0x0F, or none, a character keeps its bytes.
bool OnlyConverterKnowsShifts(Encoding encoding) {
  const IcuSet* set = encoding.icuSet();
  return set && set->isStateful() && set->layout() != IcuSet::Layout::ShiftOutIn;
}

ByteView ByteOrderMark(Encoding encoding, ByteView text) {
  if (encoding.isStateful()) return {};
  CharReader reader(encoding, text);
  return reader.Next() && reader.isShift() ? reader.bytes() : ByteView();
}

}  // namespace

CharCopier::CharCopier(Encoding encoding, ByteView source, Buffer& out)
    : encoding_(encoding),
      out_(out),
      mark_(ByteOrderMark(encoding, source)),
      reencodes_(OnlyConverterKnowsShifts(encoding)),
      utf16_(out.Sibling()),
      writer_(encoding.usesIcu() ? CharSet::QEL : encoding.set(), out) {}

void CharCopier::Copy(const CharReader& reader) {
  if (reader.isShift()) return;
  if (!reencodes_) {
    out_.Append(std::exchange(mark_, {}));
    writer_.Append(reader.bytes(), reader.shiftState());
  } else if (reader.codePoint() != kNoCodePoint) {
    char16_t units[U16_MAX_LENGTH];
    size_t count = 0;
    U16_APPEND_UNSAFE(units, count, reader.codePoint());
    utf16_.Append(AsBytes(Utf16View(units, count)));
  }
}

void CharCopier::Finish() {
  writer_.Finish();
  if (!utf16_.empty()) encoding_.FromUtf16(AsUtf16(utf16_), out_);
}

}  // namespace nexapi
