// Exact decimal numbers. The four operations are in value/mp_arithmetic.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/buffer.h"
#include "base/bytes.h"
#include "base/flags.h"

namespace nexapi {

enum class MPFlag : uint8_t {
  Negative = 0x01,
  Zero = 0x02,
  DivisionByZero = 0x08,  // never without Overflow
  Overflow = 0x10,        // the true value does not fit; the digits mean nothing
  DefaultText = 0x20,     // read from the default text of a number format; there are no digits
};

// Up to 255 digits, the last scale() of them after the point. There need be no integer digit: 0.05 is the
// digits 0 5 with scale 2. Making or copying a number touches only the digits in use.
//
// In normal form the integer part has no leading zeros and the fraction no trailing ones. Zero is the single
// digit 0 with the Zero flag, and it is the flag that counts: see Normalise.
class MP {
 public:
  static constexpr size_t kMaxDigits = 255;
  static constexpr Flags<MPFlag> kErrorFlags = {MPFlag::DivisionByZero, MPFlag::Overflow};

  // Zero.
  MP() { digits_[0] = 0; }
  MP(const MP& other) { *this = other; }
  MP& operator=(const MP& other) {
    flags_ = other.flags_;
    scale_ = other.scale_;
    length_ = other.length_;
    CopyBytes(digits_, other.digits());
    return *this;
  }

  // Zero is never negative.
  static MP FromInteger(uint64_t magnitude, bool negative = false);
  // The digit 0 with no flag but Overflow.
  static MP Overflowed();
  static MP DefaultText();

  Flags<MPFlag> flags() const { return flags_; }
  bool isNegative() const { return flags_.Has(MPFlag::Negative); }
  bool isZero() const { return flags_.Has(MPFlag::Zero); }
  bool isError() const { return flags_.HasAny(kErrorFlags); }
  bool isDefaultText() const { return flags_.Has(MPFlag::DefaultText); }

  size_t length() const { return length_; }
  size_t scale() const { return scale_; }
  size_t integerLength() const { return length() - scale(); }
  // Values from 0 to 9, not characters, the most significant first.
  ByteView digits() const { return {digits_, length_}; }
  ByteView integerDigits() const { return digits().first(integerLength()); }
  ByteView fractionDigits() const { return digits().last(scale()); }

  void SetFlags(Flags<MPFlag> flags) { flags_.Set(flags); }
  void ClearFlags(Flags<MPFlag> flags) { flags_.Clear(flags); }
  void SetNegative(bool negative) { flags_.Assign(MPFlag::Negative, negative); }
  // Keeps the flags that are not about the sign.
  void SetZero();
  // Takes the normal form of a value whose last `scale` digits are its fraction, and no flag of the old one.
  // `digits` must not lie in this number; there are at least `scale` and at most 255 of them.
  void Assign(ByteView digits, size_t scale, bool negative);

  // Reading a number digit by digit: Clear, append the integer digits and then the places, and finish with
  // Normalise. A digit that does not fit sets Overflow.
  void Clear() {
    flags_ = {};
    scale_ = length_ = 0;
  }
  void AppendDigit(uint8_t digit) {
    if (length_ == kMaxDigits) [[unlikely]]
      return flags_.Set(MPFlag::Overflow);
    digits_[length_++] = digit;
  }
  // AppendDigit that drops leading zeros.
  void AppendSignificantDigit(uint8_t digit) {
    if (digit != 0 || length_ != 0) AppendDigit(digit);
  }
  void AppendPlace(uint8_t digit) {
    if (length_ < kMaxDigits) [[likely]] {
      digits_[length_++] = digit;
      ++scale_;
    } else if (digit != 0) {
      flags_.Set(MPFlag::Overflow);
    }
  }
  // Moves the point so that the last `places` digits are the fraction, with zeros in front where there are
  // fewer digits than that.
  void SetImpliedPlaces(uint8_t places);
  // Drops leading and trailing zeros. No digits, or none but zeros, give zero.
  void Normalise();

  // False, and no change, when that would make more than 255 digits.
  bool PrependZeros(size_t count);
  // Cuts off the places beyond `places`. What is left keeps its trailing zeros, unless it is zero.
  void Truncate(size_t places);

  // The nearest double.
  double ToDouble() const;
  // In ASCII, every digit as it is held: "-12.50", ".5", "0". Does not look at the error flags.
  void AppendText(Buffer& out) const;

  // Rounds the magnitude half up to at most `places` places, and drops the trailing zeros of the fraction.
  // Leading zeros stay, unless the result is zero.
  friend void MPRound(MP& number, size_t places);
  // Leaves a number without a fraction as it is.
  friend void MPRemoveTrailingZeros(MP& number);
  // Pads the fraction with zeros to `places` places, or as far as 255 digits allow.
  friend void MPZeroDigits(MP& number, size_t places);

 private:
  bool HasOnlyZeros() const;
  void DropPlaces(size_t count);
  void AddOneToLastDigit();

  Flags<MPFlag> flags_ = MPFlag::Zero;
  uint8_t scale_ = 0;
  uint8_t length_ = 1;
  uint8_t digits_[kMaxDigits];
};

void MPRound(MP& number, size_t places);
void MPRemoveTrailingZeros(MP& number);
void MPZeroDigits(MP& number, size_t places);

inline void MPAbs(MP& number) { number.SetNegative(false); }

// -1, 0 or 1. The flags decide before the digits do: a negative zero is below zero, and zero digits without
// the Zero flag, as in the result of a division by zero, are above it.
int MPCompare(const MP& a, const MP& b);
// Compares the digits alone.
int CompareMagnitudes(const MP& a, const MP& b);

// An optional sign, then digits with an optional point; any other character is passed over.
MP MPConvertString(std::string_view text);
MP MPConvertDWORD(int32_t value);
// The binary value itself, not the shortest text for it: 0.1 has 55 places. NaN, infinity and values of 128
// or more integer digits overflow, as do those whose first digit lies beyond the 256th place.
MP MPConvertDOUBLE(double value);
// Rounds the number to an integer, in place, and returns its magnitude modulo 2^32.
uint32_t MPConvertToDWORD(MP& number);

// The integer that digit values spell, modulo 2^64; exact for up to kMaxWordDigits of them.
inline constexpr size_t kMaxWordDigits = 19;
constexpr uint64_t DigitsToWord(ByteView digits, uint64_t prefix = 0) {
  for (const uint8_t digit : digits) prefix = prefix * 10 + digit;
  return prefix;
}

// Fills all of `digits` with the last digits of `word`.
constexpr void WordToDigits(uint64_t word, MutableBytes digits) {
  for (size_t i = digits.size(); i-- > 0; word /= 10) digits[i] = static_cast<uint8_t>(word % 10);
}

constexpr ByteView WithoutLeadingZeros(ByteView digits) {
  while (!digits.empty() && digits.front() == 0) digits = digits.subspan(1);
  return digits;
}

}  // namespace nexapi
