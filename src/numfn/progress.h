// The steps of a walk over a series, told to the host's StatusProc every so many.
#pragma once

#include <cstdint>

#include "runtime/instance.h"

namespace nexapi {

// Counts from the objects built so far, without writing the count back.
class ProgressSteps {
 public:
  explicit ProgressSteps(IS& is) : is_(is), count_(is.Status.dwBuilt) {}

  // False when the host asks to stop: the run is then cancelled.
  bool Step() {
    ++count_;
    const uint32_t interval = is_.Status.dwInterval;
    if (interval == 0 || count_ % interval != 0 || !is_.map().statusProc) return true;
    return is_.ReportStatus();
  }

 private:
  IS& is_;
  uint64_t count_;
};

}  // namespace nexapi
