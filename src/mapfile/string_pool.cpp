/*
 * Finds byte strings in a pool and adds new ones, so that equal strings share an id. FindString
 * drives the work: its first call indexes the blob, Search then looks in the sorted index, and Add
 * stores a missing string and puts its id at the place that Search returned. Entries from the file
 * lie in `owned_`, later ones in `added_` in rising order of unit, and `fileUnits_` is the border
 * between the two. DropAdded takes the added entries away again and leaves the index to be
 * rebuilt.
 */
#include "mapfile/string_pool.h"

#include <algorithm>
#include <limits>

namespace nexapi {
namespace {

constexpr uint8_t kBlank = 0x20;
constexpr uint32_t kBlobGrowth = 256;  // units
constexpr uint32_t kIndexGrowth = 32;  // entries

// Shorter strings first, then byte by byte as unsigned values.
std::strong_ordering Compare(ByteView a, ByteView b) {
  if (a.size() != b.size()) return a.size() <=> b.size();
  return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

// What the growth in steps that reaches `needed` would ask the heap for, as the failure reports it.
size_t GrownSize(size_t needed, size_t step, size_t unitSize) {
  // Rounds up to whole steps: 300 units in steps of 256 become 512, which at 8 bytes a unit is
  // 4096 bytes.
  return (needed + step - 1) / step * step * unitSize;
}

}  // namespace

// `blob_` views `owned_`, so `owned_` must be declared, and thus initialised, before it. The unit
// count is rounded up: 10 bytes in units of 4 make 3 units, the last one partly filled.
STRPOOL::STRPOOL(Buffer blob, unsigned shift, Layout layout, bool keepsTrailingBlanks)
    : owned_(std::move(blob)),
      blob_(owned_),
      shift_(shift),
      layout_(layout),
      keepsTrailingBlanks_(keepsTrailingBlanks),
      fileUnits_(static_cast<uint32_t>((blob_.size() + (size_t{1} << shift_) - 1) >> shift_)),
      used_(fileUnits_) {}

STRPOOL STRPOOL::Over(const STRPOOL& original) {
  STRPOOL pool(Buffer(original.blob_), original.shift_, original.layout_, original.keepsTrailingBlanks_);
  pool.original_ = &original;
  return pool;
}

uint16_t STRPOOL::References(uint32_t id) const {
  const ByteView raw = From(id);
  // The count is the word just before the length: at offset 0 in a plain entry, at 2 in a named
  // one.
  const size_t at = static_cast<size_t>(layout_) - sizeof(uint16_t);
  return raw.size() >= at + sizeof(uint16_t) ? LoadBE16(&raw[at]) : 0;
}

PoolId STRPOOL::FindString(ByteView bytes, PoolModes modes) {
  if (!keepsTrailingBlanks_) {
    while (!bytes.empty() && bytes.back() == kBlank) bytes = bytes.first(bytes.size() - 1);
  }
  // An empty string is never stored, as IndexBlob takes an empty entry for a gap. Unless the pool
  // keeps trailing blanks, a string of blanks alone ends here too.
  if (bytes.empty()) return 0;
  if (!indexed_) IndexBlob();

  const auto [position, found] = Search(bytes);
  if (found) {
    if (modes.Has(PoolMode::RefuseFound)) return 0;
    const PoolId id = index_[position];
    if (uint8_t* count = modes.Has(PoolMode::CountReference) ? ReferenceCount(id) : nullptr) {
      // The count stays at 65535 instead of wrapping round to 0.
      StoreBE16(count, static_cast<uint16_t>(std::min<uint32_t>(LoadBE16(count) + 1, UINT16_MAX)));
    }
    return id;
  }
  return modes.empty() ? 0 : Add(bytes, position);
}

void STRPOOL::DropAdded() {
  if (added_.empty() && !original_) return;
  // The bytes are copied over the existing ones, so `blob_` goes on pointing at the same memory.
  if (original_) CopyBytes(owned_.data(), original_->blob_);
  added_.clear();
  used_ = fileUnits_;
  // The index may hold ids of entries that are now gone, so the next FindString has to build it
  // anew.
  index_.clear();
  indexed_ = false;
}

ByteView STRPOOL::Added(uint32_t id) const {
  const uint32_t unit = id - 1;
  // The entry before the first one that starts later is the one that can hold the unit. With
  // entries at units 10 and 13, id 12 means unit 11, so the view starts one unit into the entry at
  // 10. Past the end of the last entry the result is empty.
  const auto after = std::ranges::upper_bound(added_, unit, {}, &AddedEntry::unit);
  if (after == added_.begin()) return {};
  const AddedEntry& entry = *std::prev(after);
  const size_t into = size_t{unit - entry.unit} << shift_;
  return into < entry.bytes.size() ? Drop(entry.bytes.view(), into) : ByteView{};
}

// The file's entries are this pool's own copy, so their counts may change too.
uint8_t* STRPOOL::ReferenceCount(uint32_t id) {
  const size_t at = static_cast<size_t>(layout_) - sizeof(uint16_t);
  if (id <= fileUnits_) {
    const size_t offset = (size_t{id - 1} << shift_) + at;
    return offset + sizeof(uint16_t) <= owned_.size() ? &owned_[offset] : nullptr;
  }
  // Unlike Added, this accepts only the id of an entry's first unit, because the count lies there.
  const auto entry = std::ranges::lower_bound(added_, id - 1, {}, &AddedEntry::unit);
  return entry != added_.end() && entry->unit == id - 1 ? &entry->bytes[at] : nullptr;
}

std::pair<size_t, bool> STRPOOL::Search(ByteView bytes) const {
  const auto place = std::ranges::lower_bound(
      index_, bytes, [](ByteView a, ByteView b) { return Compare(a, b) < 0; },
      [this](PoolId id) { return Entry(id); });
  const size_t position = place - index_.begin();
  return {position, place != index_.end() && Compare(Entry(*place), bytes) == 0};
}

PoolId STRPOOL::Add(ByteView bytes, size_t position) {
  const size_t unitSize = size_t{1} << shift_;
  const size_t header = static_cast<size_t>(layout_) + sizeof(uint16_t);
  // Room for the header, the bytes and a NUL, rounded up: 5 bytes in a plain pool need 4 + 5 + 1 =
  // 10, which is 3 units of 4 bytes.
  const size_t units = (header + bytes.size() + 1 + unitSize - 1) >> shift_;
  // The length must fit its 16-bit field. Both limits are tested before anything is changed, so a
  // refused string leaves the pool as it was.
  if (bytes.size() > UINT16_MAX || used_ + units > kMaxUnits) {
    throw OutOfMemory(Allocation::StringPool, GrownSize(used_ + units, kBlobGrowth, unitSize));
  }
  if (index_.size() + 1 > kMaxEntries) {
    throw OutOfMemory(Allocation::StringPool, GrownSize(index_.size() + 1, kIndexGrowth, sizeof(PoolId)));
  }

  // Zero is the extra word of a name and the fill; the count starts at one.
  Buffer entry;
  entry.Resize(units << shift_);
  StoreBE16(&entry[header - 2 * sizeof(uint16_t)], 1);
  StoreBE16(&entry[header - sizeof(uint16_t)], static_cast<uint16_t>(bytes.size()));
  CopyBytes(&entry[header], bytes);

  const PoolId id = static_cast<PoolId>(used_ + 1);
  // Appending at `used_`, which only grows here, keeps `added_` sorted by unit, as the binary
  // searches over it require.
  Push(added_, AddedEntry{used_, std::move(entry)}, Allocation::StringPool);
  used_ += static_cast<uint32_t>(units);
  index_.insert(index_.begin() + static_cast<ptrdiff_t>(position), id);
  return id;
}

// Entries lie one after the other, each from a unit of its own; a unit of zeros is a gap. An entry that
// repeats an earlier one is never found.
void STRPOOL::IndexBlob() {
  // Ids are stored as PoolId, so units beyond its range are not indexed.
  const uint32_t last = std::min<uint32_t>(fileUnits_, std::numeric_limits<PoolId>::max());
  for (uint32_t id = 1; id <= last;) {
    const ByteView entry = Entry(id);
    if (entry.empty()) {
      ++id;
      continue;
    }
    if (const auto [position, found] = Search(entry); !found) {
      index_.insert(index_.begin() + static_cast<ptrdiff_t>(position), static_cast<PoolId>(id));
    }
    const size_t terminator = entry.data() + entry.size() - blob_.data();
    // The unit of the NUL, plus one for the next unit and one more because ids start at 1. In
    // units of 4, a plain entry of 5 bytes at id 1 has its NUL at byte 9, in unit 2, so the next
    // id is 4.
    id = static_cast<uint32_t>(terminator >> shift_) + 2;
  }
  indexed_ = true;
}

}  // namespace nexapi
