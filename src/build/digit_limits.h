// Fitting the digits of a character number to the digit limits of its type and to what its number format can
// show: zeros in front and behind up to the minimums, places rounded away beyond the maximums, and whether
// the number then fits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapfile/type_record.h"
#include "value/mp.h"

namespace nexapi {

// Digit values, kept in place up to as many as an MP holds, and on the heap once zeros put in front or behind
// make more of them.
class DigitRow {
 public:
  size_t size() const { return onHeap_ ? heap_.size() : size_; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  uint8_t back() const { return data()[size() - 1]; }
  void pop_back() {
    if (onHeap_)
      heap_.pop_back();
    else
      --size_;
  }
  operator ByteView() const { return {data(), size()}; }

  void Assign(ByteView digits);
  void InsertZeros(size_t at, size_t count);

 private:
  const uint8_t* data() const { return onHeap_ ? heap_.data() : inPlace_.data(); }

  std::array<uint8_t, MP::kMaxDigits> inPlace_;
  size_t size_ = 0;
  bool onHeap_ = false;
  std::vector<uint8_t> heap_;
};

// The digits that a character number writes: `integer` of them before the point, then `places`. Zero has
// none at all; zeros put in front or behind are digits like the others.
struct NumberDigits {
  static NumberDigits Of(const MP& value);

  size_t count() const { return digits.size(); }
  void PrependZeros(size_t n) { digits.InsertZeros(0, n), integer += n; }
  void AppendZeros(size_t n) { digits.InsertZeros(digits.size(), n), places += n; }
  // Rounds half up to at most `places` places and drops the trailing zeros of the fraction; fewer places are
  // left alone. Zeros in front stay, unless the result is zero. The counts follow the result.
  void Round(size_t places);

  DigitRow digits;
  size_t integer = 0;
  size_t places = 0;
  bool negative = false;
  bool zero = true;
  bool roundedToZero = false;  // a value that was not zero is now
};

// What the number format of the item says about the places.
struct FormatFacts {
  bool hasFormat = true;  // false for a type of the map that has none
  bool realType = true;   // false for the scratch record of a rule function
  bool decimalOptional = false;
  size_t decimalLength = 0;  // of its text; 0 when there is no decimal separator
  size_t impliedPlaces = 0;
};

// True when the number does not fit the limits.
bool BANO_CheckContentLen(NumberDigits& number, const DigitLimits& limits, const FormatFacts& format);

}  // namespace nexapi
