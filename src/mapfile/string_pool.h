#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/buffer.h"
#include "base/endian.h"
#include "mapfile/type_record.h"

namespace nexapi {

// Byte strings of a compiled map, addressed by id. The pool is a blob of equal units; an entry starts on a
// unit with its reference count and its length, and its id is that unit's number plus one. Strings added
// later follow in ids of their own. No entry ever moves, so views stay good while the pool grows.
class STRPOOL {
 public:
  // Pools of names have one more word in front of each entry.
  enum class Layout : uint8_t { Plain = 2, Named = 4 };  // the offset of the length

  STRPOOL() = default;
  STRPOOL(Buffer blob, unsigned shift, Layout layout);
  // A pool of the same entries from the file, which `original` must outlive, with none of the added ones.
  static STRPOOL Over(const STRPOOL& original);

  // Whether the id names an entry that lies wholly inside the pool.
  bool Contains(uint32_t id) const { return Entry(id).data() != nullptr; }

  // The entry's bytes; empty when there is no such entry.
  ByteView Entry(uint32_t id) const {
    const ByteView raw = From(id);
    if (raw.empty()) return Added(id);
    const size_t start = static_cast<size_t>(layout_) + sizeof(uint16_t);
    if (raw.size() < start) return {};
    const size_t length = LoadBE16(&raw[start - sizeof(uint16_t)]);
    return start + length <= raw.size() ? raw.subspan(start, length) : ByteView{};
  }
  // The entry up to its first NUL.
  std::string_view Text(uint32_t id) const {
    const std::string_view text = AsText(Entry(id));
    return text.substr(0, text.find('\0'));
  }
  // The blob from the entry's unit on, for entries with a layout of their own.
  ByteView From(uint32_t id) const { return id == 0 ? ByteView{} : Drop(blob_, size_t{id - 1} << shift_); }

  ByteView blob() const { return blob_; }
  unsigned shift() const { return shift_; }
  uint32_t units() const {
    return static_cast<uint32_t>((blob_.size() + (size_t{1} << shift_) - 1) >> shift_);
  }

  // The id of the entry with these bytes, which is added when there is none; 0 for no bytes. Throws
  // OutOfMemory when the ids are used up.
  PoolId FindString(ByteView bytes);
  // Forgets what FindString has added.
  void DropAdded();

 private:
  ByteView Added(uint32_t id) const {
    const size_t position = size_t{id} - units() - 1;
    return position < added_.size() ? added_[position].view() : ByteView{};
  }
  void IndexBlob();

  Buffer owned_;
  ByteView blob_;
  unsigned shift_ = 0;
  Layout layout_ = Layout::Plain;
  std::vector<Buffer> added_;
  std::unordered_map<std::string_view, PoolId> index_;  // built by the first FindString
  bool indexed_ = false;
};

}  // namespace nexapi
