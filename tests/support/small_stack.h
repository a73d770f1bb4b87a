// Runs test work on a thread with a stack of a chosen size, so that recursion that nothing bounds overflows
// soon.
#pragma once

#include <cstddef>
#include <functional>

#include <gtest/gtest.h>
#include <pthread.h>

#include "runtime/stack_guard.h"

namespace nexapi::test {

inline constexpr size_t kMegabyte = 1024 * 1024;
// The stack that a run is promised to stay within; instrumented builds take more.
inline constexpr size_t kRunStack = StackGuard::kBudget < kMegabyte ? kMegabyte : 2 * StackGuard::kBudget;

// Runs `work` on a thread of its own with `size` bytes of stack, and waits for it.
inline void OnStack(size_t size, const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, size), 0);
  pthread_t thread;
  std::function<void()> job = work;
  const auto start = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, start, &job), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// With no more stack than a run is promised.
inline void OnSmallStack(const std::function<void()>& work) { OnStack(kRunStack, work); }

}  // namespace nexapi::test
