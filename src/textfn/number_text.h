// Writing a number operand as text, in place.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Packed decimal, or a binary integer of 1, 2 or 4 bytes whose sign is the operand's negative flag.
void BNumberToText(IS& is, Operand& operand);
// A float of 4 or 8 bytes.
void FNumberToText(IS& is, Operand& operand);
void MPNumberToText(IS& is, Operand& operand);
// Whichever of the three the operand needs; a text, a date or other bytes stay as they are.
void MakeNumberText(IS& is, Operand& operand);

}  // namespace nexapi
