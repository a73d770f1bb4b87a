// Writing a number operand as text, in place.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Packed decimal, or a binary integer of 1, 2 or 4 bytes whose sign is the operand's negative flag.
void BNumberToText(IS& is, Operand& operand);
// A float of 4 or 8 bytes.
void FNumberToText(IS& is, Operand& operand);
void MPNumberToText(IS& is, Operand& operand);
// A date or time in the text of its format.
void MakeDateText(IS& is, Operand& operand);
// A number by whichever of the three it needs, or a date by MakeDateText; a text or other bytes stay as they
// are.
void MakeValueText(IS& is, Operand& operand);

}  // namespace nexapi
