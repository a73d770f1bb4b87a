// Memory that lives as long as anyone holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "base/bytes.h"
#include "base/heap.h"

namespace nexapi {

// A counted reference to a block of bytes, for use by one thread. Pages, data windows and actual content
// live in such blocks. Their owners never move or recycle a block that somebody else still holds, but take a
// new one; that is why no view of them can dangle.
class SharedBytes {
 public:
  SharedBytes() = default;
  // The bytes start as zero.
  SharedBytes(size_t size, Allocation allocation);
  SharedBytes(const SharedBytes& other) noexcept : block_(other.block_) {
    if (block_) ++block_->references;
  }
  SharedBytes(SharedBytes&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  SharedBytes& operator=(SharedBytes other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~SharedBytes() {
    if (block_ && --block_->references == 0) Destroy(block_);
  }

  explicit operator bool() const { return block_ != nullptr; }
  // There must be a block.
  uint8_t* data() const { return reinterpret_cast<uint8_t*>(block_ + 1); }
  size_t size() const { return block_ ? block_->size : 0; }
  MutableBytes bytes() const { return {data(), size()}; }
  size_t otherHolders() const { return block_ ? block_->references - 1 : 0; }

  // Leaves this the only holder of a block of `size` bytes that begins with `kept`, which may lie in the
  // present block. That block is used again if it can be.
  void Renew(size_t size, Allocation allocation, ByteView kept = {});

 private:
  struct Block {
    size_t references;
    size_t size;
  };

  static void Destroy(Block* block) noexcept;

  Block* block_ = nullptr;
};

}  // namespace nexapi
