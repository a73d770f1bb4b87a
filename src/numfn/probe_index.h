// An ordered list of entries that grows by insertion at a place that a search by powers of two finds. The
// search probes the same places, in the same order, as it would in one flat array, which decides where equal
// values go; the list is held in blocks, so that an insertion moves a block and not the whole list. An entry
// may carry what its probes read besides its member number, which then lies beside it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "base/heap.h"

namespace nexapi {

// What a probe of the search says: go on above the probed entry, go on below it, or insert here.
enum class Probe : uint8_t { Up, Down, Stop };

template <typename Entry = uint32_t>
class ProbeIndex {
 public:
  size_t size() const { return size_; }
  // The entry at a place counted from 0.
  const Entry& at(size_t place) const {
    const size_t block = BlockOf(place);
    return blocks_[block][place - starts_[block]];
  }

  // Searches with `probe(entry)` and inserts `entry` where the search ends. Returns false, inserting
  // nothing, when a probe gives Stop at an entry and `stopFinds` is set: the entry is already there.
  template <typename ProbeFn>
  bool Insert(const Entry& entry, ProbeFn&& probe, bool stopFinds = false) {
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
    InsertAt(lo, entry);
    return true;
  }

  // Every entry, in order.
  std::vector<Entry> Entries() const {
    std::vector<Entry> all;
    Reserve(all, size_, Allocation::Buffer);
    for (const std::vector<Entry>& block : blocks_) all.insert(all.end(), block.begin(), block.end());
    return all;
  }

 private:
  static size_t StepFor(size_t count) {
    size_t step = 1;
    while (step * 2 <= count) step *= 2;
    return step;
  }

  size_t BlockOf(size_t place) const {
    // The probes of one search close in on one place, mostly inside the block of the probe before.
    if (lastBlock_ < blocks_.size() && place >= starts_[lastBlock_] &&
        place - starts_[lastBlock_] < blocks_[lastBlock_].size()) {
      return lastBlock_;
    }
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), place);
    lastBlock_ = static_cast<size_t>(std::distance(starts_.begin(), after)) - 1;
    return lastBlock_;
  }

  void InsertAt(size_t place, const Entry& entry) {
    if (blocks_.empty()) {
      Push(blocks_, {}, Allocation::Buffer);
      Push(starts_, 0, Allocation::Buffer);
    }
    // Room for the block that a split adds, before a block is held by reference.
    Reserve(blocks_, blocks_.size() + 1, Allocation::Buffer);
    Reserve(starts_, starts_.size() + 1, Allocation::Buffer);
    // The end of the list belongs to the last block.
    const size_t block = place == size_ ? blocks_.size() - 1 : BlockOf(place);
    std::vector<Entry>& entries = blocks_[block];
    Reserve(entries, entries.size() + 1, Allocation::Buffer);
    entries.insert(entries.begin() + static_cast<ptrdiff_t>(place - starts_[block]), entry);
    ++size_;
    for (size_t later = block + 1; later < starts_.size(); ++later) ++starts_[later];
    if (entries.size() < kBlockSplit) return;
    // A full block gives its upper half to a new block after it.
    const size_t half = entries.size() / 2;
    std::vector<Entry> upper(entries.begin() + static_cast<ptrdiff_t>(half), entries.end());
    entries.resize(half);
    const size_t upperStart = starts_[block] + half;
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(block) + 1, std::move(upper));
    starts_.insert(starts_.begin() + static_cast<ptrdiff_t>(block) + 1, upperStart);
  }

  static constexpr size_t kBlockSplit = 2048;

  std::vector<std::vector<Entry>> blocks_;
  std::vector<size_t> starts_;  // of each block, as a place in the whole list
  size_t size_ = 0;
  mutable size_t lastBlock_ = 0;  // where the last place was found
};

}  // namespace nexapi
