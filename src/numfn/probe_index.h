// An ordered list of entries that grows by insertion at a place that a search by powers of two finds. The
// search probes the same places, in the same order, as it would in one flat array, which decides where equal
// values go; the list is held in blocks, so that an insertion moves a block and not the whole list, and a
// tree of the blocks' sizes finds the block of a place without a count of the blocks before it. An entry may
// carry what its probes read besides its member number, which then lies beside it.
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
    const Place found = Find(place);
    return blocks_[found.block][found.offset];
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

  static size_t LowestBit(size_t number) { return number & (~number + 1); }

  struct Place {
    size_t block;
    size_t offset;  // in the block
  };

  // The block that holds a place, found by the sizes of the blocks before it.
  Place Find(size_t place) const {
    // The probes of one search close in on one place, mostly inside the block of the probe before.
    if (lastBlock_ < blocks_.size() && place >= lastStart_ && place - lastStart_ < blocks_[lastBlock_].size())
      return {lastBlock_, place - lastStart_};
    size_t block = 0;
    size_t rest = place;
    for (size_t step = topStep_; step != 0; step /= 2) {
      if (block + step <= sizes_.size() && sizes_[block + step - 1] <= rest) {
        block += step;
        rest -= sizes_[block - 1];
      }
    }
    lastBlock_ = block;
    lastStart_ = place - rest;
    return {block, rest};
  }

  void InsertAt(size_t place, const Entry& entry) {
    if (blocks_.empty()) {
      Push(blocks_, {}, Allocation::Buffer);
      Push(sizes_, 0, Allocation::Buffer);
      topStep_ = 1;
    }
    // Room for the block that a split adds, before a block is held by reference.
    Reserve(blocks_, blocks_.size() + 1, Allocation::Buffer);
    Reserve(sizes_, sizes_.size() + 1, Allocation::Buffer);
    // The end of the list belongs to the last block.
    const Place at = place == size_ ? Place{blocks_.size() - 1, blocks_.back().size()} : Find(place);
    std::vector<Entry>& entries = blocks_[at.block];
    Reserve(entries, entries.size() + 1, Allocation::Buffer);
    entries.insert(entries.begin() + static_cast<ptrdiff_t>(at.offset), entry);
    ++size_;
    lastBlock_ = SIZE_MAX;
    if (entries.size() < kBlockSplit) {
      for (size_t node = at.block + 1; node <= sizes_.size(); node += LowestBit(node)) ++sizes_[node - 1];
      return;
    }
    // A full block gives its upper half to a new block after it.
    const size_t half = entries.size() / 2;
    std::vector<Entry> upper(entries.begin() + static_cast<ptrdiff_t>(half), entries.end());
    entries.resize(half);
    blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(at.block) + 1, std::move(upper));
    CountSizes();
  }

  // Every node of the size tree sums the blocks that its number's lowest bit spans, ending with its own.
  void CountSizes() {
    sizes_.resize(blocks_.size());
    for (size_t block = 0; block < blocks_.size(); ++block) sizes_[block] = blocks_[block].size();
    for (size_t node = 1; node <= sizes_.size(); ++node) {
      const size_t parent = node + LowestBit(node);
      if (parent <= sizes_.size()) sizes_[parent - 1] += sizes_[node - 1];
    }
    topStep_ = StepFor(sizes_.size());
  }

  static constexpr size_t kBlockSplit = 512;

  std::vector<std::vector<Entry>> blocks_;
  // The sizes of the blocks as a tree of partial sums, numbered from 1: node n holds the sizes of the
  // blocks from n minus its lowest bit up to n - 1. A search from the top finds a place's block in as many
  // steps as the count of blocks has bits, and an insertion adds to as many nodes.
  std::vector<size_t> sizes_;
  size_t topStep_ = 0;  // the greatest power of two not above the count of blocks
  size_t size_ = 0;
  // The block where the last place was found, and its start; none once an insertion has moved places.
  mutable size_t lastBlock_ = SIZE_MAX;
  mutable size_t lastStart_ = 0;
};

}  // namespace nexapi
