#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Gives the operand the class, set and format of an item of the type, which may be null, and turns the text
// of a date into its record.
void SetItemInfo(IS& is, const TypeRec* type, Operand& operand);

// Makes the operand of the card stand for the data in `ds`, as yet with no offset and no length, and returns
// it.
Operand& BindCardOperand(IS& is, Card& card, DS& ds);

}  // namespace nexapi
