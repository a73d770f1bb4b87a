/*
 * A buffer with a pool starts in a 256-byte slot and moves to the heap once it needs more, giving
 * the slot back. The pool takes slots from the block at firstWithRoom_ and finds the block of a
 * returned slot by its address. The free bits of the blocks, withRoom_ and firstWithRoom_ must
 * change together.
 */
#include "base/buffer.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace nexapi {

namespace {

constexpr uint32_t kAllFree = ~uint32_t{0};
constexpr size_t kBlocksPerWord = 64;
static_assert(BufferPool::kSlotsPerBlock == 32, "a block's free slots are the bits of one word");

}  // namespace

size_t BufferPool::slotsInUse() const {
  size_t inUse = 0;
  for (const Block& block : blocks_) inUse += kSlotsPerBlock - std::popcount(block.freeSlots);
  return inUse;
}

void BufferPool::SetHasRoom(size_t block, bool hasRoom) {
  const uint64_t bit = uint64_t{1} << (block % kBlocksPerWord);
  uint64_t& word = withRoom_[block / kBlocksPerWord];
  word = hasRoom ? word | bit : word & ~bit;
}

// The bit is cleared first, or the search would find this block again. If only bits 5 and 9 of
// word 0 are left, the result is 0 * 64 + 5 = 5.
void BufferPool::Filled(size_t block) {
  SetHasRoom(block, false);
  // No block before this one has room.
  const auto word = std::find_if(withRoom_.begin() + block / kBlocksPerWord, withRoom_.end(),
                                 [](uint64_t blocks) { return blocks != 0; });
  firstWithRoom_ = blocks_.size();
  if (word != withRoom_.end())
    firstWithRoom_ = static_cast<size_t>(word - withRoom_.begin()) * kBlocksPerWord + std::countr_zero(*word);
}

uint8_t* BufferPool::TakeSlot() {
  // The new block gets the number blocks_.size() had, which firstWithRoom_ already holds.
  if (firstWithRoom_ == blocks_.size()) [[unlikely]]
    AddBlock();
  const size_t index = firstWithRoom_;
  Block& block = blocks_[index];
  const int slot = std::countr_zero(block.freeSlots);
  // Clears the lowest set bit: 0b1100 gives slot 2 and leaves 0b1000.
  block.freeSlots &= block.freeSlots - 1;
  if (block.freeSlots == 0) [[unlikely]]
    Filled(index);
  uint8_t* const start = block.slots.get() + slot * kSlotSize;
  ASAN_UNPOISON_MEMORY_REGION(start, kSlotSize);
  return start;
}

auto BufferPool::FirstBlockAfter(const uint8_t* address) const {
  return std::upper_bound(byAddress_.begin(), byAddress_.end(), address,
                          [this](const uint8_t* wanted, uint32_t index) {
                            // std::less orders pointers into different allocations, which a plain
                            // < need not do.
                            return std::less<>()(wanted, blocks_[index].slots.get());
                          });
}

void BufferPool::ReturnSlot(uint8_t* slot) noexcept {
  // The last block that starts at or before the slot holds it.
  const auto after = FirstBlockAfter(slot);
  const size_t index = after != byAddress_.begin() ? *std::prev(after) : blocks_.size();
  const size_t number =
      index < blocks_.size() ? static_cast<size_t>(slot - blocks_[index].slots.get()) / kSlotSize : SIZE_MAX;
  if (number >= kSlotsPerBlock) {
    assert(!"a pool slot comes from a block of its pool");
    return;
  }
  Block& block = blocks_[index];
  const uint32_t bit = uint32_t{1} << number;
  if (block.freeSlots & bit) return;
  // Only a full block has its room bit clear; for others firstWithRoom_ is already at or before
  // them.
  if (block.freeSlots == 0) {
    SetHasRoom(index, true);
    firstWithRoom_ = std::min(firstWithRoom_, index);
  }
  block.freeSlots |= bit;
  ASAN_POISON_MEMORY_REGION(block.slots.get() + number * kSlotSize, kSlotSize);
}

void BufferPool::AddBlock() {
  const size_t index = blocks_.size();
  Reserve(byAddress_, index + 1, Allocation::Buffer);
  // A word is added at blocks 0, 64, 128 and so on.
  if (withRoom_.size() * kBlocksPerWord == index) Push(withRoom_, 0, Allocation::Buffer);
  Block& block =
      Push(blocks_, {AllocateZeroed<uint8_t>(kSlotsPerBlock * kSlotSize, Allocation::Buffer), kAllFree},
           Allocation::Buffer);
  ASAN_POISON_MEMORY_REGION(block.slots.get(), kSlotsPerBlock * kSlotSize);
  byAddress_.insert(FirstBlockAfter(block.slots.get()), static_cast<uint32_t>(index));
  SetHasRoom(index, true);
}

void Buffer::Grow(size_t capacity) {
  constexpr size_t kUnit = BufferPool::kSlotSize;
  // Here the buffer still has no memory, so there is nothing to copy.
  if (pool_ && capacity <= kUnit) {
    data_ = pool_->TakeSlot();
    capacity_ = kUnit;
    return;
  }
  if (capacity > kMaxSize) throw OutOfMemory(Allocation::Buffer, capacity);
  // At least doubles, then rounds up to 256: from 512, a request for 1500 gives 1536. A pooled
  // buffer on the heap thus has over 256 bytes, which InSlot relies on.
  capacity = std::min((std::max(capacity, 2 * capacity_) + kUnit - 1) / kUnit * kUnit, kMaxSize);

  // A slot must not reach realloc; null makes it allocate afresh. On failure the old bytes stay in
  // place.
  uint8_t* const onHeap = InSlot() ? nullptr : data_;
  auto* const grown = static_cast<uint8_t*>(std::realloc(onHeap, capacity));
  if (!grown) {
    onHeap ? LogFailedReallocation() : LogFailedAllocation();
    throw OutOfMemory(Allocation::Buffer, capacity);
  }
  if (InSlot()) {
    // Copy before the return, which poisons the slot.
    CopyBytes(grown, view());
    pool_->ReturnSlot(data_);
  }
  data_ = grown;
  capacity_ = capacity;
}

void Buffer::AppendCopies(size_t count, ByteView bytes) {
  if (bytes.empty()) return;
  if (bytes.size() == 1) return AppendCopies(count, bytes[0]);
  for (uint8_t* to = Extend(count * bytes.size()).data(); to != end();) to = CopyBytes(to, bytes);
}

void Buffer::Insert(size_t position, ByteView bytes) {
  assert(position <= size_);
  const size_t moved = size_ - position;
  Extend(bytes.size());
  // The tail moves first, or the new bytes would overwrite it: "XY" at 1 in "abcd" gives "aXYbcd".
  CopyBytes(data_ + position + bytes.size(), view().subspan(position, moved));
  CopyBytes(data_ + position, bytes);
}

void Buffer::Erase(size_t position, size_t count) {
  assert(position + count <= size_);
  CopyBytes(data_ + position, view().subspan(position + count));
  size_ -= count;
}

}  // namespace nexapi
