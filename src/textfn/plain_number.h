// A number read from text that has nothing but an optional sign, digits and one decimal separator.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Makes the text an MP: a plus or minus at the start, then digits with at most one comma or period among
// them. Any other character makes it NONE; no digit at all gives zero. More than 255 digits, leading zeros
// aside, give an overflowed number.
void TextToNumber(IS& is, Operand& text);

}  // namespace nexapi
