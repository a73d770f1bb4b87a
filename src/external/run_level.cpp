#include "external/run_level.h"

namespace nexapi {
namespace {

thread_local uint16_t threadRunLevel = 0;
// The innermost run on this thread; each names the one it is nested in.
thread_local const RunningOnThread* threadInnermost = nullptr;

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

RunningOnThread::RunningOnThread(const IS& is) : is_(is), outer_(threadInnermost) { threadInnermost = this; }

RunningOnThread::~RunningOnThread() { threadInnermost = outer_; }

bool RunningOnThread::Has(const void* instance) {
  for (const RunningOnThread* run = threadInnermost; run != nullptr; run = run->outer_) {
    if (&run->is_ == instance) return true;
  }
  return false;
}

bool RunsOnThisThread(const void* instance) { return instance != nullptr && RunningOnThread::Has(instance); }

}  // namespace nexapi
