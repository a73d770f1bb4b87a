/*
 * Allocates, renews and frees counted blocks, each a header with its bytes right behind it in one
 * allocation.
 */
#include "storage/shared_bytes.h"

#include <cassert>

namespace nexapi {

SharedBytes::SharedBytes(size_t size, Allocation allocation) {
  void* memory = GlobalAllocPtr(sizeof(Block) + size);
  if (!memory) throw OutOfMemory(allocation, size);
  block_ = new (memory) Block{.references = 1, .size = size};
}

void SharedBytes::Renew(size_t size, Allocation allocation, ByteView kept) {
  assert(kept.size() <= size);
  if (block_ && block_->size == size && otherHolders() == 0) {
    CopyBytes(data(), kept);
    return;
  }
  // The old block is let go only after the copy, because `kept` may lie in it.
  SharedBytes fresh(size, allocation);
  CopyBytes(fresh.data(), kept);
  *this = std::move(fresh);
}

void SharedBytes::Destroy(Block* block) noexcept { std::free(block); }

}  // namespace nexapi
