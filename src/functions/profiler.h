// The map profiler: how long each function and each type of a run took, written as a report when the
// profiled instance is freed.
#pragma once

#include "nexapi/profile.h"
#include "runtime/instance.h"

namespace nexapi {

// Starts profiling the run of the instance by the host's options.
void StartProfiler(IS& is, const PROFOPTS& options);

}  // namespace nexapi
