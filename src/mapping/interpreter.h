#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Runs the build program at that offset, writing at the output position. False when the run has an error.
bool ExecuteMap(IS& is, uint32_t offset);

// Builds an output card by its program.
inline bool Timing_XMap(IS& is, uint32_t offset) { return ExecuteMap(is, offset); }

}  // namespace nexapi
