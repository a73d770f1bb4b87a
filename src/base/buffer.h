// Growable bytes, small ones without a heap call.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "base/bytes.h"
#include "base/heap.h"

namespace nexapi {

// An instance's store of 256-byte slots, added in blocks and kept from run to run. It hands out the lowest
// free slot of the first block that has one, so that a run's small buffers crowd into the first blocks. It
// must outlive its buffers. Under AddressSanitizer a free slot is poisoned.
class BufferPool {
 public:
  static constexpr size_t kSlotSize = 256;
  static constexpr size_t kSlotsPerBlock = 32;

  size_t blocks() const { return blocks_.size(); }
  size_t slotsInUse() const;

 private:
  friend class Buffer;

  struct Block {
    HeapPtr<uint8_t[]> slots;
    uint32_t freeSlots = 0;  // bit n is set while slot n is free
  };

  uint8_t* TakeSlot();
  // A slot that is free already stays free.
  void ReturnSlot(uint8_t* slot) noexcept;
  void AddBlock();
  // In byAddress_.
  auto FirstBlockAfter(const uint8_t* address) const;
  void SetHasRoom(size_t block, bool hasRoom);
  // After the first block with room has given its last free slot: finds the next.
  void Filled(size_t block);

  std::vector<Block> blocks_;
  std::vector<uint32_t> byAddress_;  // the numbers of the blocks, in the order of their addresses
  std::vector<uint64_t> withRoom_;   // bit b % 64 of word b / 64 is set while block b has a free slot
  // The first block with a free slot, blocks() if every block is full: searched for in withRoom_ when it
  // fills, lowered when a slot of an earlier block is returned.
  size_t firstWithRoom_ = 0;
};

// Bytes that are owned. With a pool, up to 256 of them live in one of its slots; otherwise on the heap.
// Moving a buffer does not move its bytes. Growing past the heap, or past what a 32-bit length can tell,
// throws OutOfMemory.
//
// A routine that produces bytes appends them to a Buffer of its caller's.
class Buffer {
 public:
  static constexpr size_t kMaxSize = UINT32_MAX;

  Buffer() = default;
  explicit Buffer(BufferPool& pool) : pool_(&pool) {}
  explicit Buffer(ByteView bytes) { Append(bytes); }
  Buffer(BufferPool& pool, ByteView bytes) : pool_(&pool) { Append(bytes); }
  Buffer(Buffer&& other) noexcept { Swap(other); }
  Buffer& operator=(Buffer&& other) noexcept {
    Buffer(std::move(other)).Swap(*this);
    return *this;
  }
  ~Buffer() { Release(); }

  // An empty buffer that draws on the same pool.
  Buffer Sibling() const { return pool_ ? Buffer(*pool_) : Buffer(); }

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  uint8_t* begin() { return data_; }
  uint8_t* end() { return data_ + size_; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }
  uint8_t& operator[](size_t index) { return MutableBytes(*this)[index]; }
  uint8_t operator[](size_t index) const { return view()[index]; }
  ByteView view() const { return {data_, size_}; }

  void Reserve(size_t capacity) {
    if (capacity > capacity_) Grow(capacity);
  }
  // Adds `count` bytes for the caller to fill.
  MutableBytes Extend(size_t count) {
    Reserve(size_ + count);
    return {data_ + std::exchange(size_, size_ + count), count};
  }
  void Append(uint8_t byte) { Extend(1)[0] = byte; }
  // `bytes` must not lie in this buffer.
  void Append(ByteView bytes) { CopyBytes(Extend(bytes.size()).data(), bytes); }
  void Append(std::string_view text) { Append(AsBytes(text)); }
  void AppendCopies(size_t count, uint8_t byte) { std::ranges::fill(Extend(count), byte); }
  void AppendCopies(size_t count, ByteView bytes);
  // `bytes` must not lie in this buffer.
  void Insert(size_t position, ByteView bytes);
  void Erase(size_t position, size_t count);
  // `bytes` may lie in this buffer.
  void Assign(ByteView bytes) {
    Clear();
    Append(bytes);
  }

  // New bytes are zero.
  void Resize(size_t size) { size > size_ ? AppendCopies(size - size_, uint8_t{0}) : Truncate(size); }
  void Truncate(size_t size) { size_ = std::min(size_, size); }
  void Clear() { size_ = 0; }
  // Clears, and gives the memory back.
  void Release() noexcept {
    if (!data_) return;
    InSlot() ? pool_->ReturnSlot(data_) : std::free(data_);
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

 private:
  bool InSlot() const { return pool_ && capacity_ == BufferPool::kSlotSize; }
  void Grow(size_t capacity);
  void Swap(Buffer& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(pool_, other.pool_);
  }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  BufferPool* pool_ = nullptr;
};

}  // namespace nexapi
