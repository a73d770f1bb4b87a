/*
 * Turns text of various character sets into a decimal number kept in the same operand. PlainChars
 * walks the text and reduces each character to an ASCII digit, sign or separator, or to 0, so the
 * callback in TextToNumber need not know the set. The callback builds the number and ends the walk
 * at the first character that does not fit. The operand is changed only after the walk, which
 * reads its bytes.
 */
#include "textfn/plain_number.h"

#include <optional>

#include "charset/descriptor.h"

namespace nexapi {
namespace {

// The characters of a text that a plain number may hold, as ASCII; 0 for any other.
class PlainChars {
 public:
  PlainChars(Encoding encoding, ByteView text) : encoding_(encoding), text_(text) {}

  // Calls `take` with each character; stops when it returns false. False when the text cannot be read.
  template <typename Take>
  bool ForEach(Take take) const {
    // These two-byte sets are taken out before the ICU test, so they are read by pairs of bytes
    // and never depend on a usable converter.
    switch (encoding_.set()) {
      case CharSet::UNICODE:
      case CharSet::UNICODEL:
      case CharSet::CII:
        return ForEachWide(take);
      default:
        break;
    }
    if (encoding_.usesIcu()) {
      if (!encoding_.usable()) return false;
      for (CharReader reader(encoding_, text_); reader.NextChar();) {
        const char32_t codePoint = reader.codePoint();
        // The range test must come before the narrowing cast: U+0130 cut to one byte is 0x30 and
        // would pass as '0'.
        if (!take(codePoint < 0x80 && IsPlain(static_cast<char>(codePoint)) ? static_cast<char>(codePoint)
                                                                            : 0))
          break;
      }
      return true;
    }
    const CSCLASS& chars = encoding_.descriptor().classTable;
    for (const uint8_t byte : text_) {
      if (!take(FromClassTable(chars, byte))) break;
    }
    // True even when `take` ended the walk: the result says only that the text could be read, and
    // the caller keeps its own verdict.
    return true;
  }

 private:
  static bool IsPlain(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ',' || c == '.';
  }

  static char FromClassTable(const CSCLASS& chars, uint8_t byte) {
    for (uint8_t digit = 0; digit < 10; ++digit) {
      if (chars.digits[digit] == byte) return static_cast<char>('0' + digit);
    }
    if (byte == chars.plus) return '+';
    if (byte == chars.minus) return '-';
    if (byte == chars.comma) return ',';
    if (byte == chars.period) return '.';
    return 0;
  }

  // Two bytes a character, of which one holds the ASCII code and the other 0, or in CII the lead of its
  // full-width digits.
  template <typename Take>
  bool ForEachWide(Take take) const {
    const bool low = encoding_.set() == CharSet::UNICODEL;
    const CSDESC& descriptor = encoding_.descriptor();
    const CSCLASS& ascii = DescriptorOf(CharSet::ASCII).classTable;
    for (size_t at = 0; at < text_.size(); at += 2) {
      // Half a character is none of them.
      if (at + 1 == text_.size()) {
        // Passing 0 instead of just stopping makes text of odd length NONE: the UNICODEL bytes 31
        // 00 32 do not give 1.
        take(char{0});
        break;
      }
      const uint8_t code = low ? text_[at] : text_[at + 1];
      const uint8_t other = low ? text_[at + 1] : text_[at];
      const bool lead = other == 0 || (encoding_.set() == CharSet::CII && descriptor.langTable &&
                                       other == descriptor.langTable->digitLead);
      if (!take(lead ? FromClassTable(ascii, code) : char{0})) break;
    }
    return true;
  }

  Encoding encoding_;
  ByteView text_;
};

}  // namespace

void TextToNumber(IS& is, Operand& text) {
  const Encoding encoding = is.EncodingOf(text.isInline() ? CharSet::NATIVE : text.charset);
  MP number;
  number.Clear();
  bool first = true, negative = false, separated = false, valid = true;
  const bool read = PlainChars(encoding, is.GetDataPtr(text)).ForEach([&](char c) {
    const bool atStart = std::exchange(first, false);
    if (atStart && (c == '+' || c == '-')) {
      negative = c == '-';
    } else if (c >= '0' && c <= '9') {
      separated ? number.AppendPlace(static_cast<uint8_t>(c - '0'))
                : number.AppendSignificantDigit(static_cast<uint8_t>(c - '0'));
    } else if ((c == ',' || c == '.') && !separated) {
      // The first separator always starts the decimal places: "1,234" is read as 1.234, and
      // "1.234,5" fails at its comma.
      separated = true;
    } else {
      valid = false;
    }
    return valid;
  });
  if (!read || !valid) return text.MakeNone();
  // Tested before the sign is set, so too many digits give the same overflowed value with a minus
  // as without.
  if (number.flags().Has(MPFlag::Overflow)) {
    number = MP::Overflowed();
  } else {
    number.SetNegative(negative);
    number.Normalise();
  }
  text.mp = number;
  text.BecomeMP();
  text.itemClass = ItemClass::Number;
  text.format = 0;
  text.offset = 0;
  text.diaddr = {};
}

}  // namespace nexapi
