// Fitting the digits of a character number to the digit limits of its type and to what its number format can
// show: zeros in front and behind up to the minimums, places rounded away beyond the maximums, and whether
// the number then fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapfile/type_record.h"
#include "value/mp.h"

namespace nexapi {

// The digits that a character number writes: `integer` of them before the point, then `places`. Zero has
// none at all; zeros put in front or behind are digits like the others.
struct NumberDigits {
  static NumberDigits Of(const MP& value);

  size_t count() const { return digits.size(); }
  void PrependZeros(size_t n) { digits.insert(digits.begin(), n, 0), integer += n; }
  void AppendZeros(size_t n) { digits.insert(digits.end(), n, 0), places += n; }
  // Rounds half up to at most `places` places and drops the trailing zeros of the fraction; fewer places are
  // left alone. Zeros in front stay, unless the result is zero. The counts follow the result.
  void Round(size_t places);

  std::vector<uint8_t> digits;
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
