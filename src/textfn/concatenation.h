// Joining two texts, as the + operator does when either side is not a number.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Appends the text of `right` to `left`, brought into left's set first. A number or a date on either side
// is used as its text. A NONE right leaves left as it is; a NONE left takes right's value, and right
// becomes an empty NONE.
void Concatenate(IS& is, Operand& left, Operand& right);

}  // namespace nexapi
