#include "external/run_level.h"

#include <algorithm>
#include <vector>

namespace nexapi {
namespace {

thread_local uint16_t threadRunLevel = 0;
// The instances running on this thread, the innermost last.
thread_local std::vector<const IS*> threadInstances;

}  // namespace

uint16_t ThreadRunLevel() { return threadRunLevel; }

RunLevelRaise::RunLevelRaise(IS& is) : is_(is) {
  ++threadRunLevel;
  ++is_.rules.wRunDepth;
}

RunLevelRaise::~RunLevelRaise() {
  --threadRunLevel;
  --is_.rules.wRunDepth;
}

RunningOnThread::RunningOnThread(const IS& is) { threadInstances.push_back(&is); }

RunningOnThread::~RunningOnThread() { threadInstances.pop_back(); }

bool RunsOnThisThread(const void* instance) {
  return instance != nullptr && std::ranges::find(threadInstances, instance) != threadInstances.end();
}

}  // namespace nexapi
