// Counts the engine's allocations and fails the n-th on demand, for the test program that links it in.
//
// The program's operator new and delete are replaced, calls of malloc, calloc and realloc are routed here by
// the linker, and ICU is given allocators that count. An allocation counts only while the engine is at work:
// inside one of its entry points and not inside a callback of the host, so that the host's own allocations
// never fail.
//
//   heap::FailAllocation(n);
//   const uint16_t code = RunInstance(...);
//   if (!heap::HasFailed()) ...  // the run made fewer than n allocations
#pragma once

#include <cstddef>

#include "nexapi/host.h"

namespace nexapi::test::heap {

// Fails the n-th counted allocation from now, counted from 1; 0 fails none. Starts the count again.
void FailAllocation(size_t n);
// Whether the allocation chosen has been failed.
bool HasFailed();
// The allocations counted since the last FailAllocation.
size_t Counted();

// Stops counting while the host's callbacks in this table run. Slots that are NULL stay NULL.
void ShieldHost(HOSTIO& io);

// While one of these lives, nothing is counted.
class Uncounted {
 public:
  Uncounted();
  ~Uncounted();
  Uncounted(const Uncounted&) = delete;
  Uncounted& operator=(const Uncounted&) = delete;
};

}  // namespace nexapi::test::heap
