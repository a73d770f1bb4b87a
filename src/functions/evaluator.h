// The two evaluators of rule code. Each takes the node at the instance's rule pointer, and leaves the pointer
// behind that node and its children.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The value of the node. A few functions give no operand at all, which counts as NONE.
Value FindOperand(IS& is);

// The node as a condition.
bool Evaluate(IS& is);

inline void Skip(IS& is) { is.rules.lpRule = is.rules.lpRule.After(); }

}  // namespace nexapi
