#include "mapfile/string_pool.h"

#include <limits>

namespace nexapi {
namespace {

constexpr uint32_t kLastId = std::numeric_limits<PoolId>::max();

}  // namespace

STRPOOL::STRPOOL(Buffer blob, unsigned shift, Layout layout)
    : owned_(std::move(blob)), blob_(owned_), shift_(shift), layout_(layout) {}

STRPOOL STRPOOL::Over(const STRPOOL& original) {
  STRPOOL pool({}, original.shift_, original.layout_);
  pool.blob_ = original.blob_;
  return pool;
}

PoolId STRPOOL::FindString(ByteView bytes) {
  if (bytes.empty()) return 0;
  if (!indexed_) IndexBlob();
  if (const auto found = index_.find(AsText(bytes)); found != index_.end()) return found->second;

  const size_t id = size_t{units()} + added_.size() + 1;
  if (id > kLastId) throw OutOfMemory(Allocation::StringPool, bytes.size());
  const Buffer& entry = Push(added_, Buffer(bytes), Allocation::StringPool);
  index_.emplace(AsText(entry), id);
  return static_cast<PoolId>(id);
}

void STRPOOL::DropAdded() {
  for (const Buffer& entry : added_) index_.erase(AsText(entry));
  added_.clear();
}

void STRPOOL::IndexBlob() {
  for (uint32_t id = 1; id <= std::min(units(), kLastId);) {
    const ByteView entry = Entry(id);
    if (entry.empty()) {
      ++id;
      continue;
    }
    index_.emplace(AsText(entry), id);
    const size_t terminator = entry.data() + entry.size() - blob_.data();
    id = static_cast<uint32_t>(terminator >> shift_) + 2;
  }
  indexed_ = true;
}

}  // namespace nexapi
