// How many RUN exits are in progress. A host runs another map from inside a RUN exit on the thread that
// called it, so a thread's level tells a run whether it was started by another; instances that run side by
// side on other threads are not affected. Each instance counts its own RUN exits as well.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

// The RUN exits in progress on this thread.
uint16_t ThreadRunLevel();

// Raises the level of the thread and the instance's own count for the life of a RUN exit.
class RunLevelRaise {
 public:
  explicit RunLevelRaise(IS& is);
  RunLevelRaise(const RunLevelRaise&) = delete;
  RunLevelRaise& operator=(const RunLevelRaise&) = delete;
  ~RunLevelRaise();

 private:
  IS& is_;
};

// Marks the instance as running on this thread for the life of its run. Runs nest when a host runs another
// map from inside an exit.
class RunningOnThread {
 public:
  explicit RunningOnThread(const IS& is);
  RunningOnThread(const RunningOnThread&) = delete;
  RunningOnThread& operator=(const RunningOnThread&) = delete;
  ~RunningOnThread();

  static bool Has(const void* instance);

 private:
  const IS& is_;
  const RunningOnThread* const outer_;  // the run that this one is nested in, if any
};

// Whether the pointer is an instance that runs on this thread. The host hands back to the callbacks the
// instance that it was given, and can hand back anything: only this tells that it may be read.
bool RunsOnThisThread(const void* instance);

}  // namespace nexapi
