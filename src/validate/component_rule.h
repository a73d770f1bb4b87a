// Component rules: conditions that a component's occurrence must meet beyond its type.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Evaluates the rule of the component, whose occurrence the top level has just tried. True when it holds.
bool ExecuteCompRule(IS& is, const COMP& component);

}  // namespace nexapi
