// The host's debugger, told where a run stands. A host with a debugger gives the hooks of HOSTIO and sets
// break points on the loaded map; every hook is told which break point, if any, the current place matches.
// The hooks change nothing in the run.
//
// Callers test IS::watched, and nothing else, before they call in here: a run that nobody watches pays one
// test of a flag at each place. Each hook then looks for its own slot.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

// The index of the first break point that matches the rule instance at the current map and card, or -1.
// A matching break point that counts passes counts this call, and matches once its count is reached.
int16_t IsBreakPointPresent(IS& is, uint32_t ruleInstance);

// Before the rule of an output object is evaluated.
void StopAtRuleStart(IS& is, uint32_t ruleInstance);
// After the rule of an output object: its result, or no operand.
void StopAtRuleEnd(IS& is, const Value& result, uint32_t ruleInstance);
// Before and after every function is evaluated.
void StopAtFunctionStart(IS& is);
void StopAtFunctionEnd(IS& is, const Value& result);
// A type reference's object has been put into the operand. Told only at a break point on rule instance 0.
void UpdateParamData(IS& is, Operand& operand);

}  // namespace nexapi
