#include "textfn/radix_text.h"

#include <optional>
#include <vector>

#include <unicode/uchar.h>

#include "textfn/converted_bytes.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// A whole number as its decimal digits, most significant first, for division and multiplication by a base.
class Digits {
 public:
  explicit Digits(ByteView digits) : digits_(digits.begin(), digits.end()) { Trim(); }
  Digits() = default;

  bool isZero() const { return digits_.empty(); }
  const std::vector<uint8_t>& digits() const { return digits_; }

  // Divides by `divisor` and returns the remainder.
  uint8_t DivideBy(uint8_t divisor) {
    unsigned remainder = 0;
    for (uint8_t& digit : digits_) {
      const unsigned value = remainder * 10 + digit;
      digit = static_cast<uint8_t>(value / divisor);
      remainder = value % divisor;
    }
    Trim();
    return static_cast<uint8_t>(remainder);
  }
  // this × factor + addend.
  void MultiplyAdd(uint8_t factor, uint8_t addend) {
    unsigned carry = addend;
    for (auto digit = digits_.rbegin(); digit != digits_.rend(); ++digit) {
      const unsigned value = *digit * factor + carry;
      *digit = static_cast<uint8_t>(value % 10);
      carry = value / 10;
    }
    for (; carry != 0; carry /= 10) digits_.insert(digits_.begin(), static_cast<uint8_t>(carry % 10));
  }

 private:
  void Trim() {
    size_t zeros = 0;
    while (zeros < digits_.size() && digits_[zeros] == 0) ++zeros;
    digits_.erase(digits_.begin(), digits_.begin() + static_cast<ptrdiff_t>(zeros));
  }

  std::vector<uint8_t> digits_;
};

constexpr char kDigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The value of a character of a built-in set as a digit of any base, by its class table: the digits, and the
// letters in either case.
std::optional<uint8_t> ValueOf(const CSCLASS& chars, uint8_t byte) {
  for (uint8_t value = 0; value < 10; ++value) {
    if (chars.digits[value] == byte) return value;
  }
  for (uint8_t letter = 0; letter < 26; ++letter) {
    if (chars.upper[letter] == byte || chars.lower[letter] == byte) return static_cast<uint8_t>(10 + letter);
  }
  return std::nullopt;
}

// The characters of a text by their digit values, up to the first that the base lacks; nothing when a
// character is no digit.
std::optional<std::vector<uint8_t>> ReadDigits(Encoding encoding, ByteView text, uint8_t base) {
  std::vector<uint8_t> values;
  for (CharReader reader(encoding, text); reader.NextChar();) {
    std::optional<uint8_t> value;
    if (encoding.usesIcu()) {
      const int32_t digit = u_digit(static_cast<UChar32>(reader.codePoint()), static_cast<int8_t>(base));
      if (digit < 0) return std::nullopt;
      value = static_cast<uint8_t>(digit);
    } else {
      // A two-byte unit is read by its ASCII equivalent.
      const char32_t codePoint = reader.codePoint();
      const bool wide = reader.length() > 1 || encoding.set() == CharSet::UTF8;
      if (wide && codePoint < 0x80) {
        value = ValueOf(DescriptorOf(CharSet::ASCII).classTable, static_cast<uint8_t>(codePoint));
      } else if (!wide) {
        value = ValueOf(encoding.descriptor().classTable, reader.bytes()[0]);
      }
      if (!value) return std::nullopt;
      if (*value >= base) break;
    }
    values.push_back(*value);
  }
  return values;
}

}  // namespace

void FromBaseTen(IS& is, Operand& number, uint8_t base) {
  MakeOperandMP(is, number);
  if (!number.isMP() || number.mp.isError() || number.mp.scale() != 0 ||
      (number.mp.isNegative() && !number.mp.isZero())) {
    return number.MakeNone();
  }
  Digits quotient(number.mp.digits());
  std::string reversed;
  while (!quotient.isZero()) reversed += kDigitChars[quotient.DivideBy(base)];
  const std::string digits(reversed.rbegin(), reversed.rend());

  const Encoding encoding = is.EncodingOf(CharSet::NATIVE);
  Buffer text = is.NewBuffer();
  encoding.AppendAscii(digits, text);
  TakeConverted(number, std::move(text), Presentation::Plain, encoding.set());
}

void ToBaseTen(IS& is, Operand& text, uint8_t base) {
  const Encoding encoding = is.EncodingOf(text.isInline() ? CharSet::NATIVE : text.charset);
  // A set that no converter serves leaves the text as it is.
  if (!encoding.usable()) return;
  const std::optional<std::vector<uint8_t>> values = ReadDigits(encoding, is.GetDataPtr(text), base);
  if (!values) return text.MakeNone();
  Digits accumulator;
  for (const uint8_t value : *values) accumulator.MultiplyAdd(base, value);

  MP number;
  if (accumulator.digits().size() > MP::kMaxDigits) {
    number = MP::Overflowed();
  } else if (accumulator.isZero()) {
    number.SetZero();
  } else {
    number.Assign(accumulator.digits(), 0, false);
  }
  text.mp = number;
  text.BecomeMP();
  text.offset = 0;
  text.diaddr = {};
}

}  // namespace nexapi
