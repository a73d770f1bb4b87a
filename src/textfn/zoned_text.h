// Zoned decimal: one character a digit, the last of which may carry the sign overpunched, "{" and "A" to
// "I" for 0 to 9 of a positive value, "}" and "J" to "R" of a negative one.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

// Which signs the last digit carries.
enum class ZoneSigns : uint8_t { Negative = 0x01, Both = 0x03 };

// Makes the number its zoned text in `set` (the map's for 0 and for sets from 12 on): all its digits, places
// too, without a point and without trailing zeros of the fraction.
void Zone(IS& is, Operand& number, CharSet set, ZoneSigns signs);

// Makes zoned text a whole number, NONE when a character but the last is no digit, or the last neither a
// digit nor a sign in either case.
void UnZone(IS& is, Operand& text);

}  // namespace nexapi
