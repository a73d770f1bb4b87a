/*
 * Numbers are cut or rounded first and padded afterwards, so that short fractions also reach the
 * requested places. Error values pass through unchanged.
 */
#include "numfn/decimal_places.h"

#include "value/mp_arithmetic.h"

namespace nexapi {
namespace {

// A zero padded to its places is those places alone, ".00", and stays zero.
void PadPlaces(MP& number, size_t places) {
  if (number.scale() >= places) return;
  if (number.isZero()) {
    // The flags are saved before Clear and put back once the zero places are appended.
    const Flags<MPFlag> kept = number.flags();
    number.Clear();
    for (size_t i = 0; i < places; ++i) number.AppendPlace(0);
    number.SetFlags(kept);
    return;
  }
  MPZeroDigits(number, places);
}

}  // namespace

void IntegerPart(MP& number) {
  if (number.isError()) return;
  number.Truncate(0);
}

void RoundToPlaces(MP& number, size_t places) {
  if (number.isError()) return;
  MPRound(number, places);
  PadPlaces(number, places);
}

void TruncateToPlaces(MP& number, size_t places) {
  if (number.isError()) return;
  number.Truncate(places);
  PadPlaces(number, places);
}

std::optional<MP> RemainderWithDivisorSign(const MP& number, const MP& divisor) {
  // A zero divisor gives no value, whereas a failed division gives an error value, so callers must
  // check for both.
  if (divisor.isZero()) return std::nullopt;
  MP remainder = MPMod(number, divisor);
  if (remainder.isError()) return remainder;
  // Only the sign is replaced, and a zero remainder is never made negative.
  remainder.SetNegative(divisor.isNegative() && !remainder.isZero());
  return remainder;
}

}  // namespace nexapi
