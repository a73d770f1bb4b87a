// How a run learns that it cannot go on.
#pragma once

#include <cstdint>

#include "base/heap.h"
#include "base/run_code.h"

namespace nexapi {

// Unwinds to the recovery point once the error record is filled. The only other exception in a run is
// std::bad_alloc. Neither may cross a frame of the host.
struct FatalError {};

// The one error of a run or of a load. Every stage looks at it and returns at once while it is set, which is
// how cancellation and FAIL end a run without unwinding.
struct ErrorRecord {
  RunCode wError = RunCode::Ok;
  // With OutOfMemory, the Allocation that failed. Without an error, a warning that becomes the run's result
  // when nothing worse happens.
  uint16_t wErrorDetail = 0;
  uint32_t dwErrorValue = 0;  // with OutOfMemory, the bytes asked for

  bool failed() const { return wError != RunCode::Ok; }

  void Set(RunCode code) { wError = code; }
  void SetIfClear(RunCode code) {
    if (!failed()) wError = code;
  }
  void Warn(RunCode warning) { wErrorDetail = static_cast<uint16_t>(warning); }
  void WarnIfClear(RunCode warning) {
    if (wErrorDetail == 0) Warn(warning);
  }

  // Records a std::bad_alloc that was caught, with its detail and size when it is an OutOfMemory.
  void SetOutOfMemory(const std::bad_alloc& failure) {
    const auto* known = dynamic_cast<const OutOfMemory*>(&failure);
    if (!known) LogFailedAllocation();
    wError = RunCode::OutOfMemory;
    wErrorDetail = static_cast<uint16_t>(known ? known->allocation() : Allocation::Buffer);
    dwErrorValue = known ? known->size() : 0;
  }

  [[noreturn]] void Raise(RunCode code) {
    Set(code);
    throw FatalError{};
  }
  // Unwinds with the error that is already set, if there is one.
  [[noreturn]] void RaiseIfClear(RunCode code) {
    SetIfClear(code);
    throw FatalError{};
  }
};

}  // namespace nexapi
