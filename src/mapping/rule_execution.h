// The rule of an output object: evaluated over the combinations of the occurrences that its rule parameters
// range over, until one gives a value.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The value of the rule at `ruleOffset` in the rule pool. `again` asks for the value of a further
// occurrence; `ruleInstance` counts the evaluations, for the debugger. No operand when no combination gives a
// value, when the run is cancelled or after an error; never NONE.
Value ExecuteMapRule(IS& is, uint32_t ruleOffset, bool again, uint32_t ruleInstance);

// Points the LAST references of output types at the last object built so far.
void FixOutputLASTs(IS& is);

}  // namespace nexapi
