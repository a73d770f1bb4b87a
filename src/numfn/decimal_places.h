// Cutting and rounding exact decimals to a number of places, and their remainder.
#pragma once

#include <cstddef>
#include <optional>

#include "value/mp.h"

namespace nexapi {

// The most places that a number is rounded or cut to.
inline constexpr size_t kMaxPlaces = 255;

// The integer part; a fraction alone leaves zero.
void IntegerPart(MP& number);
// Rounded half up to `places` places, and padded with zeros to that many.
void RoundToPlaces(MP& number, size_t places);
// Cut to `places` places, and padded with zeros to that many. Nothing left but zeros is zero, never negative.
void TruncateToPlaces(MP& number, size_t places);
// The remainder of the truncated division, with the sign of the divisor; nothing for a zero divisor.
std::optional<MP> RemainderWithDivisorSign(const MP& number, const MP& divisor);

}  // namespace nexapi
