// SEARCHUP and SEARCHDOWN: a search by halves of a series whose keys are in ascending or descending order,
// for the member whose key equals a value, giving another expression at that member.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The node's children are the result, the key and the value. The rule pointer ends behind the node. No
// operand when the node has no series scope; NONE when no member's key equals the value.
Value SearchSeries(IS& is, RuleNode node, bool ascending);

}  // namespace nexapi
