// Whole numbers as text of digits in a base from 2 to 36: 0 to 9, then the letters A to Z for 10 to 35.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

inline constexpr int kLowestBase = 2;
inline constexpr int kHighestBase = 36;

// Makes the number the text of its digits in `base`, in upper-case letters of the map's set; an empty text
// for zero. A number with places, a negative or an overflowed one becomes NONE.
void FromBaseTen(IS& is, Operand& number, uint8_t base);

// Makes the text the number that its digits give in `base`. Reading stops at a digit that the base lacks;
// any other character makes it NONE. In a set served by ICU every digit must belong to the base.
void ToBaseTen(IS& is, Operand& text, uint8_t base);

}  // namespace nexapi
