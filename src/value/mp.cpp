/*
 * Keeps decimal numbers as rows of digit values 0 to 9, the highest first, of which the last
 * `scale_` stand after the point. Conversions from text and doubles clear a number, set its sign
 * and append digits. Zero has a form of its own, made by SetZero: the flag, one digit 0, no places
 * and no sign. MPCompare goes by that flag, so Truncate, MPRound and Normalise end by checking for
 * a number that has become zero.
 */
#include "value/mp.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace nexapi {
namespace {

char* WriteDigits(ByteView digits, char* out) {
  return std::ranges::transform(digits, out, [](uint8_t digit) { return static_cast<char>('0' + digit); })
      .out;
}

// The first 255 significant digits of a finite double that is not zero, without trailing zeros.
class DecimalExpansion {
 public:
  explicit DecimalExpansion(double value) {
    char* const end = std::to_chars(text_, std::end(text_), std::fabs(value), std::chars_format::scientific,
                                    MP::kMaxDigits - 1)
                          .ptr;
    text_[1] = text_[0];  // "1.25e+02" becomes "1125e+02", whose digits start at the second character
    const std::string_view mantissa(text_ + 1, MP::kMaxDigits);
    digits_ = mantissa.substr(0, mantissa.find_last_not_of('0') + 1);

    const char* sign = mantissa.data() + mantissa.size() + 1;
    std::from_chars(*sign == '+' ? sign + 1 : sign, end, point_);
    // Scientific form has one digit before the point: "1.25e+02" is 125, so the point comes after
    // 2 + 1 digits.
    ++point_;
  }

  int length() const { return static_cast<int>(digits_.size()); }
  // How many of the digits stand before the point; when negative, how many zeros follow it.
  int point() const { return point_; }
  // Zero on either side of the digits.
  uint8_t operator[](int index) const {
    return index >= 0 && index < length() ? static_cast<uint8_t>(digits_[index] - '0') : 0;
  }

 private:
  char text_[MP::kMaxDigits + sizeof ".e+308"];
  std::string_view digits_;
  int point_ = 0;
};

}  // namespace

MP MP::FromInteger(uint64_t magnitude, bool negative) {
  MP number;
  if (magnitude == 0) return number;
  number.Clear();
  for (uint64_t rest = magnitude; rest != 0; rest /= 10) ++number.length_;
  WordToDigits(magnitude, {number.digits_, number.length_});
  number.SetNegative(negative);
  return number;
}

MP MP::Overflowed() {
  MP number;
  number.flags_ = MPFlag::Overflow;
  return number;
}

MP MP::DefaultText() {
  MP number;
  number.Clear();
  number.flags_ = MPFlag::DefaultText;
  return number;
}

void MP::SetZero() {
  flags_.Set(MPFlag::Zero);
  flags_.Clear(MPFlag::Negative);
  scale_ = 0;
  length_ = 1;
  digits_[0] = 0;
}

void MP::Assign(ByteView digits, size_t scale, bool negative) {
  assert(scale <= digits.size() && digits.size() <= kMaxDigits);
  flags_ = {};
  SetNegative(negative);
  scale_ = static_cast<uint8_t>(scale);
  length_ = static_cast<uint8_t>(digits.size());
  CopyBytes(digits_, digits);
  // Comes last, so that digits that are all zero lose the sign set above.
  Normalise();
}

void MP::SetImpliedPlaces(uint8_t places) {
  // The last `places` digits become the fraction, with zeros put in front if there are too few: 5
  // with two places becomes 05, which is .05.
  if (places > length_) PrependZeros(places - length());
  scale_ = places;
}

void MP::Normalise() {
  if (const size_t zeros = integerLength() - WithoutLeadingZeros(integerDigits()).size()) {
    CopyBytes(digits_, digits().subspan(zeros));
    length_ = static_cast<uint8_t>(length_ - zeros);
  }
  MPRemoveTrailingZeros(*this);
  // With no places, MPRemoveTrailingZeros returns at once, so "000", stripped to no digits,
  // becomes zero here.
  if (length_ == 0) SetZero();
}

bool MP::PrependZeros(size_t count) {
  if (count > kMaxDigits - length_) return false;
  CopyBytes(digits_ + count, digits());
  std::memset(digits_, 0, count);
  length_ = static_cast<uint8_t>(length_ + count);
  return true;
}

// Cuts without rounding and keeps trailing zeros: 1.209 to two places is 1.20.
void MP::Truncate(size_t places) {
  if (scale_ > places) DropPlaces(scale_ - places);
  if (HasOnlyZeros()) SetZero();
}

// Writes the digits as a whole number with an exponent, 1.25 as "0125e-2", so that from_chars
// rounds just once.
double MP::ToDouble() const {
  char text[kMaxDigits + sizeof "0e-255"] = "0";
  char* end = WriteDigits(digits(), text + 1);
  *end++ = 'e';
  end = std::to_chars(end, std::end(text), -int{scale_}).ptr;
  double magnitude = 0;
  std::from_chars(text, end, magnitude);
  return isNegative() ? -magnitude : magnitude;
}

void MP::AppendText(Buffer& out) const {
  char text[kMaxDigits + sizeof "-."];
  char* end = text;
  if (isNegative()) *end++ = '-';
  end = WriteDigits(integerDigits(), end);
  if (scale_ != 0) *end++ = '.';
  end = WriteDigits(fractionDigits(), end);
  out.Append(std::string_view(text, end));
}

bool MP::HasOnlyZeros() const { return WithoutLeadingZeros(digits()).empty(); }

// The dropped digits stay in the array past the new length, where MPRound reads the first of them.
void MP::DropPlaces(size_t count) {
  scale_ = static_cast<uint8_t>(scale_ - count);
  length_ = static_cast<uint8_t>(length_ - count);
}

// There must be room for one more digit.
void MP::AddOneToLastDigit() {
  for (size_t i = length_; i-- > 0;) {
    if (++digits_[i] < 10) return;
    digits_[i] = 0;
  }
  // Every digit was 9 and is now 0: 99 becomes 100. With no digits at all, as when .7 is rounded
  // to no places, the result is 1.
  digits_[length_++] = 0;
  digits_[0] = 1;
}

void MPRound(MP& number, size_t places) {
  if (number.scale_ > places) {
    number.DropPlaces(number.scale_ - places);
    // Half rounds away from zero: 1.25 to one place is 1.3. At least one digit was dropped, so
    // there is room for a carry.
    if (number.digits_[number.length_] >= 5) number.AddOneToLastDigit();
  }
  MPRemoveTrailingZeros(number);
  if (number.HasOnlyZeros()) number.SetZero();
}

void MPRemoveTrailingZeros(MP& number) {
  if (number.scale_ == 0) return;
  while (number.scale_ > 0 && number.digits().back() == 0) number.DropPlaces(1);
  if (number.scale_ == 0 && number.HasOnlyZeros()) number.SetZero();
}

void MPZeroDigits(MP& number, size_t places) {
  while (number.scale_ < places && number.length_ < MP::kMaxDigits) number.AppendPlace(0);
}

int CompareMagnitudes(const MP& a, const MP& b) {
  const ByteView wholeA = WithoutLeadingZeros(a.integerDigits());
  const ByteView wholeB = WithoutLeadingZeros(b.integerDigits());
  if (wholeA.size() != wholeB.size()) return wholeA.size() < wholeB.size() ? -1 : 1;

  // Both rows now start at the same decimal position, so their digits compare one to one.
  const ByteView digitsA = a.digits().last(wholeA.size() + a.scale());
  const ByteView digitsB = b.digits().last(wholeB.size() + b.scale());
  const size_t common = std::min(digitsA.size(), digitsB.size());
  for (size_t i = 0; i < common; ++i) {
    if (digitsA[i] != digitsB[i]) return digitsA[i] < digitsB[i] ? -1 : 1;
  }
  // Zeros left over make no difference: 1.5 equals 1.500.
  if (!WithoutLeadingZeros(digitsA.subspan(common)).empty()) return 1;
  return WithoutLeadingZeros(digitsB.subspan(common)).empty() ? 0 : -1;
}

int MPCompare(const MP& a, const MP& b) {
  if (a.isNegative() != b.isNegative()) return a.isNegative() ? -1 : 1;
  const int order = a.isZero() || b.isZero() ? b.isZero() - a.isZero() : CompareMagnitudes(a, b);
  return a.isNegative() ? -order : order;
}

MP MPConvertString(std::string_view text) {
  MP number;
  number.Clear();
  number.SetNegative(text.starts_with('-'));
  bool inFraction = false;
  for (const char character : text) {
    if (character == '.') inFraction = true;
    // Other characters are skipped, so "1,234.5" reads as 1234.5; a text without digits becomes
    // zero.
    if (character < '0' || character > '9') continue;
    const auto digit = static_cast<uint8_t>(character - '0');
    inFraction ? number.AppendPlace(digit) : number.AppendSignificantDigit(digit);
  }
  number.Normalise();
  return number;
}

MP MPConvertDWORD(int32_t value) {
  // Widened first, since the magnitude of the lowest int32_t does not fit in one.
  return MP::FromInteger(static_cast<uint64_t>(std::abs(int64_t{value})), value < 0);
}

MP MPConvertDOUBLE(double value) {
  if (value == 0) return {};
  if (!std::isfinite(value)) return MP::Overflowed();

  constexpr int kLimit = MP::kMaxDigits;
  const DecimalExpansion expansion(value);
  const int point = expansion.point();
  // Whole digits count twice here: a whole number of 127 digits passes, 127 + 127 being 254, and
  // one of 128 does not.
  if (point < -kLimit || std::max(expansion.length(), point) + point > kLimit) return MP::Overflowed();

  MP number;
  number.Clear();
  number.SetNegative(value < 0);
  for (int i = 0; i < point; ++i) number.AppendDigit(expansion[i]);
  // A negative point starts the index below zero, which yields the zeros after the point: 0.03125
  // has point -1 and gives 0, then 3125. Digits beyond the maximum are cut off.
  for (int i = point; i < expansion.length() && number.length() < MP::kMaxDigits; ++i) {
    number.AppendPlace(expansion[i]);
  }
  MPRemoveTrailingZeros(number);
  return number;
}

// Leaves the caller's number rounded. The result is the magnitude alone: -2.5 gives 3.
uint32_t MPConvertToDWORD(MP& number) {
  MPRound(number, 0);
  return static_cast<uint32_t>(DigitsToWord(number.digits()));
}

}  // namespace nexapi
