// How validation reads its card: forwards, through the card's current window, from the position of the top
// level.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Moves the current card's window to the position of the top level and fills it, keeping what it holds from
// there on. A short read tells where the data ends; a failed one ends the run.
void ReadMoreData(IS& is);

// Moves the top level's position past the white space at it, in the group's character set, but never past
// the end of the data.
void IgnoreWhiteSpace(IS& is, const TypeRec& group);

// The last object that the path of types designates, as an operand of its card: none when it has not been
// found or is invalid. An item's operand holds its value as a number, a text or a date of its type.
Value GetTypeData(IS& is, DS& ds, ByteView path);
// The same for a recorded item.
Value OperandOfItem(IS& is, DS& ds, DIADDR address);

}  // namespace nexapi
