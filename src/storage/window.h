#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "storage/card_bytes.h"
#include "storage/shared_bytes.h"

namespace nexapi {

// Offsets and their ends must fit 32 bits, of which the host's seek keeps the last value for failure.
inline constexpr uint32_t kMaxCardSize = UINT32_MAX - 1;

// A stretch of a card in memory: the card offsets [start, end).
class Window {
 public:
  uint32_t start() const { return start_; }
  uint32_t end() const { return end_; }
  size_t capacity() const { return memory_.size(); }
  size_t locks() const { return memory_.otherHolders(); }

  bool Covers(uint32_t offset, uint64_t length) const { return offset >= start_ && offset + length <= end_; }
  // The bytes from the offset to the window's end; none when the offset lies outside. Good until the window
  // moves, unless they are locked.
  ByteView From(uint32_t offset) const {
    return offset >= start_ && offset < end_ ? ByteView(At(offset), end_ - offset) : ByteView();
  }
  WindowLock Lock() const { return WindowLock(memory_); }
  // The window must cover them.
  CardBytes Lock(uint32_t offset, uint32_t length) const {
    return {.bytes = From(offset).first(length), .lock = Lock()};
  }

  // Starts at the offset, with what it holds from there on, in memory of the given size.
  void MoveTo(uint32_t offset, size_t capacity, Allocation allocation) {
    const ByteView kept = From(offset);
    memory_.Renew(capacity, allocation, kept);
    start_ = offset;
    end_ = offset + static_cast<uint32_t>(kept.size());
  }
  // Calls the first byte by another offset.
  void Rebase(uint32_t start) {
    end_ = end_ - start_ + start;
    start_ = start;
  }
  // Forgets the bytes from the offset on.
  void CutAt(uint32_t offset) { end_ = std::clamp(offset, start_, end_); }
  void Clear() { start_ = end_ = 0; }

  // The memory past the end, and taking in what was put there.
  MutableBytes room() const { return memory_.bytes().subspan(end_ - start_); }
  void ExtendTo(uint32_t end) { end_ = std::max(end_, end); }
  uint8_t* At(uint32_t offset) const { return memory_.data() + (offset - start_); }

  // Overwrites as much of the stretch at the offset as the window holds.
  void Patch(uint32_t offset, ByteView bytes) {
    const uint32_t first = std::max(offset, start_);
    if (first < end_) CopyBytes(At(first), Take(Drop(bytes, first - offset), end_ - first));
  }

 private:
  SharedBytes memory_;
  uint32_t start_ = 0;
  uint32_t end_ = 0;
};

}  // namespace nexapi
