// The replacement policy that the page cache and the table of data windows share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/heap.h"

namespace nexapi {

// How much a frame has been wanted lately.
struct FrameUsage {
  uint32_t dwScore = 0;  // halved at every search for a victim, so that old uses fade
  uint32_t dwUses = 0;   // since the last search
};

// A Frame is a FrameUsage with an `owner`, null while it is free, and a count of `locks()`.
template <typename Frame>
class FrameTable {
 public:
  size_t size() const { return frames_.size(); }
  Frame& operator[](size_t index) { return frames_[index]; }
  auto begin() { return frames_.begin(); }
  auto end() { return frames_.end(); }
  uint32_t IndexOf(const Frame& frame) const { return static_cast<uint32_t>(&frame - frames_.data()); }

  void Resize(size_t count) { nexapi::Resize(frames_, count, Allocation::PageControls); }

  // Adds free frames and returns the first of them.
  Frame& Grow(size_t count) {
    Resize(size() + count);
    return frames_[size() - count];
  }

  // The frame that will be missed least; null when all are locked.
  Frame* ChooseVictim() {
    Frame* victim = FirstFree();
    if (!victim) victim = AgeAndFindIdlest();
    if (!victim) victim = NextUnlocked();
    turn_ = victim ? IndexOf(*victim) + 1 : 0;
    return victim;
  }

 private:
  Frame* FirstFree() {
    for (Frame& frame : frames_) {
      if (!frame.owner) return &frame;
    }
    return nullptr;
  }

  Frame* AgeAndFindIdlest() {
    Frame* idlest = nullptr;
    uint32_t lowestScore = 0;
    for (Frame& frame : frames_) {
      if (frame.dwUses == 0 && frame.locks() == 0 && (!idlest || frame.dwScore < lowestScore)) {
        idlest = &frame;
        lowestScore = frame.dwScore;
      }
      frame.dwScore = static_cast<uint32_t>((uint64_t{frame.dwScore} + frame.dwUses) / 2);
      frame.dwUses = 0;
    }
    return idlest;
  }

  Frame* NextUnlocked() {
    for (size_t step = 0; step < size(); ++step) {
      Frame& frame = frames_[(turn_ + step) % size()];
      if (frame.locks() == 0) return &frame;
    }
    return nullptr;
  }

  std::vector<Frame> frames_;
  size_t turn_ = 0;
};

}  // namespace nexapi
