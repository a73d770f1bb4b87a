// Arithmetic on exact decimal numbers.
//
// Each operation leaves its result in its first argument, which may be the second one too. Nothing fails: a
// result that might not fit in 255 digits sets Overflow, and the error flags of either argument pass to the
// result before anything else is looked at. A computed result is in normal form; adding or subtracting zero
// computes nothing, so 2.50 + 0 keeps both places.
#pragma once

#include <cstddef>
#include <optional>

#include "value/mp.h"

namespace nexapi {

inline constexpr size_t kDefaultDivPrecision = 10;

void MPAdd(MP& a, const MP& b);
void MPSub(MP& a, const MP& b);
void MPMult(MP& a, const MP& b);
// Rounds half up to `precision` places, or to one less than the integer digits of b plus the places of a
// where that is more. A zero divisor sets both error flags.
void MPDiv(MP& a, const MP& b, size_t precision);

// a - round(b) * trunc(round(a) / round(b)); a itself when b rounds to zero.
MP MPMod(const MP& a, const MP& b);

enum class MPOperation { Add, Subtract, Multiply, Divide };

// The result when a, b or both are missing, which a null pointer stands for. A missing number counts as zero,
// except that nothing comes of two missing ones, or of adding zero to a missing one or subtracting it, and
// that a missing dividend gives zero even when the divisor is zero.
std::optional<MP> MPWithMissing(MPOperation operation, const MP* a, const MP* b);

}  // namespace nexapi
