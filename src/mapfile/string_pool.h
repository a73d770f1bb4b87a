#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/buffer.h"
#include "base/endian.h"
#include "base/flags.h"
#include "mapfile/type_record.h"

namespace nexapi {

// How FindString treats a string: with no mode it only looks; with any mode it adds a string that is not
// there.
enum class PoolMode : uint8_t {
  CountReference = 0x01,  // a string that is found gains a reference
  RefuseFound = 0x02,     // a string that is found gives 0
};
using PoolModes = Flags<PoolMode>;

// Byte strings of a compiled map, addressed by id. The pool is a blob of equal units; an entry starts on a
// unit with its reference count and its length, both big-endian, then the bytes, a NUL and zeros up to the
// end of its last unit. Its id is that unit's number plus one.
//
// Strings added later take the units after the last one in use, as if the blob had grown, but each lies in
// memory of its own: no entry ever moves, so views stay good while the pool grows. A sorted index, by length
// and then by bytes, finds equal strings so that they share one entry.
class STRPOOL {
 public:
  // Pools of names have one more word in front of each entry.
  enum class Layout : uint8_t { Plain = 2, Named = 4 };  // the offset of the length

  // The most units that ids can reach, and the most entries that the index can hold.
  static constexpr uint32_t kMaxUnits = 65280;
  static constexpr uint32_t kMaxEntries = 32736;

  STRPOOL() = default;
  STRPOOL(Buffer blob, unsigned shift, Layout layout, bool keepsTrailingBlanks = false);
  // A copy of the entries of `original`, which must outlive it, with none of the added ones and the
  // reference counts of the file.
  static STRPOOL Over(const STRPOOL& original);

  // Whether the id names an entry that lies wholly inside the pool.
  bool Contains(uint32_t id) const { return Entry(id).data() != nullptr; }

  // The entry's bytes; empty when there is no such entry.
  ByteView Entry(uint32_t id) const {
    const ByteView raw = From(id);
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
  // The entry's raw bytes from its first unit on, for entries with a layout of their own: to the end of the
  // blob, or of an added entry.
  ByteView From(uint32_t id) const {
    if (id == 0) return {};
    return id <= fileUnits_ ? Drop(blob_, size_t{id - 1} << shift_) : Added(id);
  }
  // How many have asked for the entry, up to 65535.
  uint16_t References(uint32_t id) const;

  ByteView blob() const { return blob_; }
  unsigned shift() const { return shift_; }
  // Of the blob in the file.
  uint32_t units() const { return fileUnits_; }

  // The id of the entry with these bytes, less any trailing blanks unless the pool keeps them; 0 for none.
  // Throws OutOfMemory when the units or the index are used up.
  PoolId FindString(ByteView bytes, PoolModes modes = PoolMode::CountReference);
  // Forgets what FindString has added, and the references that it has counted.
  void DropAdded();

 private:
  struct AddedEntry {
    uint32_t unit;
    Buffer bytes;
  };

  ByteView Added(uint32_t id) const;
  uint8_t* ReferenceCount(uint32_t id);
  // The position in the index of the first entry that is not less than the bytes, and whether it is equal.
  std::pair<size_t, bool> Search(ByteView bytes) const;
  PoolId Add(ByteView bytes, size_t position);
  void IndexBlob();

  Buffer owned_;
  ByteView blob_;
  const STRPOOL* original_ = nullptr;  // whose entries these are
  unsigned shift_ = 0;
  Layout layout_ = Layout::Plain;
  bool keepsTrailingBlanks_ = false;
  uint32_t fileUnits_ = 0;
  uint32_t used_ = 0;  // units, with the added entries
  std::vector<AddedEntry> added_;
  std::vector<PoolId> index_;  // sorted; built by the first FindString
  bool indexed_ = false;
};

}  // namespace nexapi
