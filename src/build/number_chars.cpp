#include "build/number_chars.h"

#include <array>

#include "charset/convert.h"

namespace nexapi {

NumberChars::NumberChars(Encoding encoding, bool arabicIndic)
    : encoding_(encoding), arabicIndic_(arabicIndic) {
  switch (encoding_.set()) {
    case CharSet::UNICODE:
    case CharSet::UNICODEL:
    case CharSet::CII:
      return;
    default:
      if (encoding_.usesIcu()) return;
      ownDigits_ = encoding_.descriptor().classTable.digits;
  }
}

void NumberChars::AppendClassChar(uint8_t ascii, uint8_t own, Buffer& out) const {
  const ByteView asciiText(&ascii, 1);
  switch (encoding_.set()) {
    case CharSet::UNICODE:
      return SetUData(asciiText, out);
    case CharSet::UNICODEL:
      return SetULData(asciiText, out);
    case CharSet::CII:
      return SetCIINumber(asciiText, out);
    default:
      if (encoding_.usesIcu()) return encoding_.AppendAscii(static_cast<char>(ascii), out);
      return out.Append(own);
  }
}

void NumberChars::AppendOtherDigit(uint8_t digit, Buffer& out) const {
  if (encoding_.usesIcu() && arabicIndic_) {
    const char16_t unit = static_cast<char16_t>(u'\u0660' + digit);
    encoding_.WithoutMark().FromUtf16(Utf16View(&unit, 1), out);
    return;
  }
  AppendClassChar(static_cast<uint8_t>('0' + digit), encoding_.descriptor().classTable.digits[digit], out);
}

void NumberChars::AppendSignedDigit(uint8_t digit, bool negative, Buffer& out) const {
  const CSCLASS& chars = encoding_.descriptor().classTable;
  if (digit == 0) {
    return AppendClassChar(negative ? '}' : '{', negative ? chars.rightBrace : chars.leftBrace, out);
  }
  const size_t letter = (negative ? 9u : 0u) + digit - 1u;
  AppendClassChar(static_cast<uint8_t>('A' + letter), chars.upper[letter], out);
}

size_t NumberChars::digitWidth() const {
  Buffer one;
  AppendDigit(0, one);
  return one.size();
}

size_t NumberChars::overflowWidth() const {
  return encoding_.set() == CharSet::UNICODE || encoding_.set() == CharSet::UNICODEL ? 2 : 1;
}

void NumberChars::AppendOverflow(size_t count, Buffer& out) const {
  for (size_t i = 0; i < count; ++i) {
    if (encoding_.set() == CharSet::UNICODE)
      out.Append(std::array<uint8_t, 2>{0x00, 0x23});
    else if (encoding_.set() == CharSet::UNICODEL)
      out.Append(std::array<uint8_t, 2>{0x23, 0x00});
    else
      out.Append(uint8_t{0x23});
  }
}

}  // namespace nexapi
