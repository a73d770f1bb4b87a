#pragma once

#include <cstddef>
#include <cstdint>

#include <sanitizer/asan_interface.h>

#include "base/heap.h"

namespace nexapi {

// Data and maps decide how deep the parser and the rules recurse. This ends a run before it has used up a
// stack of 1 MB, whichever recursions it mixes.
class StackGuard {
 public:
  // The stack that a run may take.
#if __has_feature(address_sanitizer) || defined(__SANITIZE_ADDRESS__)
  static constexpr size_t kBudget = 4096 * 1024;  // instrumented frames are several times as large
#else
  static constexpr size_t kBudget = 704 * 1024;
#endif

  void BeginRun() { floor_ = Here() - kBudget; }

  // Throws OutOfMemory for the table that would have had to grow, when less than `reserve` bytes are left.
  void Check(Allocation stack, size_t reserve = 0) const {
    if (Here() < floor_ + reserve) [[unlikely]]
      throw OutOfMemory(stack, kBudget);
  }

 private:
  static uintptr_t Here() { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)); }

  uintptr_t floor_ = 0;
};

}  // namespace nexapi
