// The host's debugger, told where a run stands.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Before the rule of an output object is evaluated, when a debugger is attached.
void StopAtRuleStart(IS& is, uint32_t ruleInstance);
// A type reference's object has been put into the operand.
void UpdateParamData(IS& is, Operand& operand);
// After the rule of an output object: its result (none for no operand) and the count of evaluations.
void StopAtRuleEnd(IS& is, const Value& result, uint32_t ruleInstance);

}  // namespace nexapi
