// MEMBER: whether a value equals some member of a series.
#pragma once

#include "functions/arguments.h"

namespace nexapi {

// Whether the value equals a member of the EXTRACT at `extract`, which is not put among the rule's series
// results.
bool IsMemberOfExtract(IS& is, Operand& value, RuleNode extract);

}  // namespace nexapi
