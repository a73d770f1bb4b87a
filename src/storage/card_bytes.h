// Bytes of a card, with what keeps them in memory.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "storage/shared_bytes.h"

namespace nexapi {

// Keeps bytes that the storage handed out where they are, through any refill, flush, growth, trim or change
// of card, and even past the Storage itself. On a window of the table it counts as a lock, and those that are
// left at the end of a card are reported.
class WindowLock {
 public:
  WindowLock() = default;
  explicit WindowLock(SharedBytes memory) : memory_(std::move(memory)) {}
  WindowLock(WindowLock&&) = default;
  WindowLock& operator=(WindowLock&&) = default;

  explicit operator bool() const { return static_cast<bool>(memory_); }
  // Another lock on the same bytes.
  WindowLock Clone() const { return WindowLock(memory_); }
  void Release() { memory_ = {}; }

 private:
  SharedBytes memory_;
};

enum class BytesOrigin : uint8_t {
  Window,
  ActualContent,
  Copy,  // made because no one window could hold the bytes; never changed once handed out
};

struct CardBytes {
  ByteView bytes;
  WindowLock lock;
  BytesOrigin origin = BytesOrigin::Window;
  uint8_t contentFlags = 0;  // what an external parser has set on actual content
};

}  // namespace nexapi
