// An ordered list of member numbers that grows by insertion at a place that a search by powers of two finds.
// The search probes the same places, in the same order, as it would in one flat array, which decides where
// equal values go; the list is held in blocks, so that an insertion moves a block and not the whole list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nexapi {

// What a probe of the search says: go on above the probed entry, go on below it, or insert here.
enum class Probe : uint8_t { Up, Down, Stop };

class ProbeIndex {
 public:
  size_t size() const { return size_; }
  // The entry at a place counted from 0.
  uint32_t at(size_t place) const;

  // Searches with `probe(entry)` and inserts `member` where the search ends. Returns false, inserting
  // nothing, when a probe gives Stop at an entry and `stopFinds` is set: the member is already there.
  template <typename ProbeFn>
  bool Insert(uint32_t member, ProbeFn&& probe, bool stopFinds = false) {
    size_t lo = 0;
    if (size_ != 0) {
      size_t step = StepFor(size_);
      size_t place = step;  // from 1
      while (step != 0) {
        const Probe said = probe(at(place - 1));
        if (said == Probe::Stop) {
          if (stopFinds) return false;
          break;
        }
        if (said == Probe::Up) {
          lo = place;
          step /= 2;
          place = lo + step;
          while (place > size_) {
            step /= 2;
            place = lo + step;
          }
        } else {
          step /= 2;
          place = lo + step;
        }
      }
    }
    InsertAt(lo, member);
    return true;
  }

  // Every entry, in order.
  std::vector<uint32_t> Entries() const;

 private:
  static size_t StepFor(size_t count) {
    size_t step = 1;
    while (step * 2 <= count) step *= 2;
    return step;
  }
  void InsertAt(size_t place, uint32_t member);
  size_t BlockOf(size_t place) const;

  static constexpr size_t kBlockSplit = 2048;

  std::vector<std::vector<uint32_t>> blocks_;
  std::vector<size_t> starts_;  // of each block, as a place in the whole list
  size_t size_ = 0;
  mutable size_t lastBlock_ = 0;  // where the last place was found
};

}  // namespace nexapi
