// The open output groups. Each remembers where it began, what was committed and held then, which items the
// output had, which state bits of the enclosing group to give back, and which syntax objects it made active.
// At its end a group is recorded as built, with the size it took, or taken back as empty.
#pragma once

#include <optional>

#include "runtime/instance.h"

namespace nexapi {

// Makes sure the entry above the top exists, and clears it.
GS& TestGSCount(IS& is);

void PushGroupStack(IS& is, TypeId type);
// Closes the top group, which is of `type`. Nothing happens when no group is open.
void PopGroupStack(IS& is, TypeId type);
void PopGroupStack(IS& is);

// The current text of a syntax object: the value of syntax item `syntaxType`, or else the literal
// `defaultLiteral` (an id from 1; 0 for none), which then becomes the item's value unless it is empty. None
// when there is neither.
std::optional<BStr> GetCtrlChar(IS& is, TypeId syntaxType, PoolId defaultLiteral);

}  // namespace nexapi
