#include "unicode/char_copier.h"

#include <algorithm>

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

// ICU marks the script before the first letter that it writes in ISCII, even where the set's own script
// needs no mark; a copy has only the bytes that its characters need.
void DropNeedlessAttribute(Encoding encoding, Buffer& out, size_t start) {
  const IcuSet* set = encoding.icuSet();
  if (!set || set->layout() != IcuSet::Layout::Iscii) return;
  const ByteView text = out.view().subspan(start);
  const auto attribute = std::ranges::find(text, IcuSet::kIsciiAttribute);
  if (text.end() - attribute < static_cast<std::ptrdiff_t>(IcuSet::kIsciiAttributeLength)) return;

  const auto position = static_cast<size_t>(attribute - text.begin());
  Buffer unmarked = out.Sibling();
  unmarked.Append(text.first(position));
  unmarked.Append(text.subspan(position + IcuSet::kIsciiAttributeLength));
  Buffer before = out.Sibling(), after = out.Sibling();
  encoding.ToUtf16(text, before);
  encoding.ToUtf16(unmarked.view(), after);
  if (Equal(before.view(), after.view())) out.Erase(start + position, IcuSet::kIsciiAttributeLength);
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
  if (utf16_.empty()) return;
  const size_t start = out_.size();
  encoding_.FromUtf16(AsUtf16(utf16_), out_);
  DropNeedlessAttribute(encoding_, out_, start);
}

}  // namespace nexapi
