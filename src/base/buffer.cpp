#include "base/buffer.h"

namespace nexapi {

void BufferPool::AddBlock() {
  Reserve(free_, (blocks_.size() + 1) * kSlotsPerBlock, Allocation::Buffer);
  auto memory = AllocateZeroed<uint8_t>(kSlotsPerBlock * kSlotSize, Allocation::Buffer);
  uint8_t* block = Push(blocks_, std::move(memory), Allocation::Buffer).get();
  for (size_t slot = kSlotsPerBlock; slot-- > 0;) ReturnSlot(block + slot * kSlotSize);
}

void Buffer::Grow(size_t capacity) {
  constexpr size_t kUnit = BufferPool::kSlotSize;
  if (pool_ && capacity <= kUnit) {
    data_ = pool_->TakeSlot();
    capacity_ = kUnit;
    return;
  }
  if (capacity > kMaxSize) throw OutOfMemory(Allocation::Buffer, capacity);
  capacity = std::min((std::max(capacity, 2 * capacity_) + kUnit - 1) / kUnit * kUnit, kMaxSize);

  uint8_t* const onHeap = InSlot() ? nullptr : data_;
  auto* const grown = static_cast<uint8_t*>(std::realloc(onHeap, capacity));
  if (!grown) {
    onHeap ? LogFailedReallocation() : LogFailedAllocation();
    throw OutOfMemory(Allocation::Buffer, capacity);
  }
  if (InSlot()) {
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
  CopyBytes(data_ + position + bytes.size(), view().subspan(position, moved));
  CopyBytes(data_ + position, bytes);
}

void Buffer::Erase(size_t position, size_t count) {
  assert(position + count <= size_);
  CopyBytes(data_ + position, view().subspan(position + count));
  size_ -= count;
}

}  // namespace nexapi
