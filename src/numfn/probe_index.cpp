#include "numfn/probe_index.h"

#include <algorithm>
#include <iterator>

#include "base/heap.h"

namespace nexapi {

size_t ProbeIndex::BlockOf(size_t place) const {
  // The probes of one search close in on one place, mostly inside the block of the probe before.
  if (lastBlock_ < blocks_.size() && place >= starts_[lastBlock_] &&
      place - starts_[lastBlock_] < blocks_[lastBlock_].size()) {
    return lastBlock_;
  }
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), place);
  lastBlock_ = static_cast<size_t>(std::distance(starts_.begin(), after)) - 1;
  return lastBlock_;
}

uint32_t ProbeIndex::at(size_t place) const {
  const size_t block = BlockOf(place);
  return blocks_[block][place - starts_[block]];
}

void ProbeIndex::InsertAt(size_t place, uint32_t member) {
  if (blocks_.empty()) {
    Push(blocks_, {}, Allocation::Buffer);
    Push(starts_, 0, Allocation::Buffer);
  }
  // Room for the block that a split adds, before a block is held by reference.
  Reserve(blocks_, blocks_.size() + 1, Allocation::Buffer);
  Reserve(starts_, starts_.size() + 1, Allocation::Buffer);
  // The end of the list belongs to the last block.
  const size_t block = place == size_ ? blocks_.size() - 1 : BlockOf(place);
  std::vector<uint32_t>& entries = blocks_[block];
  Reserve(entries, entries.size() + 1, Allocation::Buffer);
  entries.insert(entries.begin() + static_cast<ptrdiff_t>(place - starts_[block]), member);
  ++size_;
  for (size_t later = block + 1; later < starts_.size(); ++later) ++starts_[later];
  if (entries.size() < kBlockSplit) return;
  // A full block gives its upper half to a new block after it.
  const size_t half = entries.size() / 2;
  std::vector<uint32_t> upper(entries.begin() + static_cast<ptrdiff_t>(half), entries.end());
  entries.resize(half);
  const size_t upperStart = starts_[block] + half;
  blocks_.insert(blocks_.begin() + static_cast<ptrdiff_t>(block) + 1, std::move(upper));
  starts_.insert(starts_.begin() + static_cast<ptrdiff_t>(block) + 1, upperStart);
}

std::vector<uint32_t> ProbeIndex::Entries() const {
  std::vector<uint32_t> all;
  Reserve(all, size_, Allocation::Buffer);
  for (const std::vector<uint32_t>& block : blocks_) all.insert(all.end(), block.begin(), block.end());
  return all;
}

}  // namespace nexapi
