// The host's debugger, told where a run stands.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// After the rule of an output object: its result (none for no operand) and the count of evaluations.
void StopAtRuleEnd(IS& is, const Value& result, uint32_t ruleInstance);

}  // namespace nexapi
