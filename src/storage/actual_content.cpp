/*
 * Stores the changed content of a card's objects as records, one behind the other in a single
 * block of shared memory. SetUpRDH puts a pending record behind the committed ones,
 * AppendToPending lengthens it, and Commit gives it to an item and enters its offset in an index
 * sorted by item. Replacements live in separate memory and take precedence in Find, until Image
 * merges them into one block that Load can read back.
 */
#include "storage/actual_content.h"

#include <algorithm>
#include <cassert>

namespace nexapi {
namespace {

constexpr size_t kGrowth = 32768;
constexpr size_t kLargeGrowthUnit = 1024;
// Offsets are kept in 32 bits, and records are multiples of 4 bytes.
constexpr size_t kMaxCapacity = UINT32_MAX / 4 * 4;

// 5 bytes of content take 20: a head of 12, and 5 rounded up to 8.
size_t RecordSize(size_t contentSize) { return sizeof(RDH) + (contentSize + 3) / 4 * 4; }

// The store grows by 32 KB, or for a larger record by 32 KB and as many KB more as it needs; and never by
// less than it has, so that many records cost few moves.
size_t GrownCapacity(size_t capacity, size_t recordSize) {
  // A record of 40000 bytes is 7232 over 32 KB, which rounds up to 8 KB, so the step is 40960.
  size_t step = kGrowth;
  if (recordSize > kGrowth)
    step += (recordSize - kGrowth + kLargeGrowthUnit - 1) / kLargeGrowthUnit * kLargeGrowthUnit;
  return capacity + std::max(step, capacity);
}

}  // namespace

RDH& ActualContent::SetUpRDH(ByteView content, size_t room) {
  // Only committed records are kept in a move, as the new record overwrites the pending one. The
  // old memory is held until the copy is done, since content may lie in it.
  const SharedBytes outgrown = MakeRoom(std::max(content.size(), room), used_);
  CopyBytes(memory_.data() + used_ + sizeof(RDH), content);
  hasPending_ = true;
  return HeadAt(used_) = {.dwLength = static_cast<uint32_t>(content.size())};
}

void ActualContent::AppendToPending(ByteView bytes) {
  assert(hasPending_);
  const size_t length = pending().size();
  const size_t end = used_ + sizeof(RDH) + length;
  // Here the pending record must survive a move too, so everything up to its end is kept.
  const SharedBytes outgrown = MakeRoom(length + bytes.size(), end);
  CopyBytes(memory_.data() + end, bytes);
  HeadAt(used_).dwLength = length + bytes.size();
}

ByteView ActualContent::pending() const { return hasPending_ ? ContentAt(used_) : ByteView(); }

void ActualContent::Commit(DIADDR item) {
  if (!hasPending_ || !item) return;
  // Records of this item or later ones go first, which keeps the index strictly ascending. This
  // may move the pending record and lower used_, so the offset is read afterwards.
  DropFrom(item);
  Push(index_, {item, static_cast<uint32_t>(used_)}, Allocation::ActualContent);
  // The length as limited by the memory is written back, in case the head claimed more.
  const size_t length = pending().size();
  HeadAt(used_).diItem = item;
  HeadAt(used_).dwLength = length;
  uint8_t* record = memory_.data() + used_;
  // Clears the padding, so that no leftover bytes get into an image.
  std::fill(record + sizeof(RDH) + length, record + RecordSize(length), 0);
  used_ += RecordSize(length);
  hasPending_ = false;
}

void ActualContent::Add(DIADDR item, ByteView content) {
  SetUpRDH(content);
  Commit(item);
}

std::optional<CardBytes> ActualContent::Find(DIADDR item) const {
  const Entry* entry = EntryOf(item);
  if (!entry) return std::nullopt;
  // A replacement changes only the bytes; the flags still come from the record's head.
  const uint8_t flags = HeadAt(entry->offset).byFlags;
  if (const auto found = replaced_.find(item); found != replaced_.end()) {
    return CardBytes{found->second.bytes(), WindowLock(found->second), BytesOrigin::ActualContent, flags};
  }
  return CardBytes{ContentAt(entry->offset), WindowLock(memory_), BytesOrigin::ActualContent, flags};
}

void ActualContent::Replace(DIADDR item, ByteView content) {
  if (!EntryOf(item)) return;
  // The copy is complete before the old replacement is let go, because content may lie in that
  // one.
  SharedBytes copy(content.size(), Allocation::ActualContent);
  CopyBytes(copy.data(), content);
  replaced_[item] = std::move(copy);
}

void ActualContent::DropFrom(DIADDR mark) {
  size_t used = used_;
  for (; !index_.empty() && index_.back().item >= mark; index_.pop_back()) used = index_.back().offset;
  // Replacements exist only for items with a record, so when no record went there is none to
  // erase.
  if (used == used_) return;
  replaced_.erase(replaced_.lower_bound(mark), replaced_.end());
  // Closes the gap: with records at 0, 20 and 40 and the pending one at 60, dropping the last two
  // moves it to 20.
  if (hasPending_) CopyBytes(memory_.data() + used, {memory_.data() + used_, RecordSize(pending().size())});
  used_ = used;
}

void ActualContent::Clear() {
  // Memory that someone still holds is left to them, as new records would write over their bytes;
  // otherwise it is used again.
  if (memory_.otherHolders() != 0) memory_ = {};
  used_ = 0;
  hasPending_ = false;
  index_.clear();
  replaced_.clear();
}

CardBytes ActualContent::Image() const {
  if (empty()) return {};
  if (replaced_.empty()) return {memory_.bytes().first(used_), WindowLock(memory_)};
  ActualContent merged;
  for (const Entry& entry : index_) {
    const CardBytes content = *Find(entry.item);
    merged.SetUpRDH(content.bytes).byFlags = content.contentFlags;
    merged.Commit(entry.item);
  }
  // The merged store has no replacements, so this goes one level deep. The lock in the result
  // keeps its memory after the store is gone.
  return merged.Image();
}

bool ActualContent::Load(SharedBytes image) {
  Clear();
  memory_ = std::move(image);
  while (used_ < memory_.size()) {
    const size_t left = memory_.size() - used_;
    const DIADDR previous = empty() ? DIADDR() : index_.back().item;
    // Each item must be greater than the one before, and the first greater than none, because
    // lookups rely on the order.
    if (left < sizeof(RDH) || RecordSize(HeadAt(used_).dwLength) > left || HeadAt(used_).diItem <= previous) {
      Release();
      return false;
    }
    Push(index_, {HeadAt(used_).diItem, static_cast<uint32_t>(used_)}, Allocation::ActualContent);
    used_ += RecordSize(HeadAt(used_).dwLength);
  }
  return true;
}

// An external parser may have written any length into the head.
ByteView ActualContent::ContentAt(size_t offset) const {
  return Take(memory_.bytes().subspan(offset + sizeof(RDH)), HeadAt(offset).dwLength);
}

const ActualContent::Entry* ActualContent::EntryOf(DIADDR item) const {
  // Rules mostly read forwards, so the place of an item tends to be that of the one before, or the next.
  const auto isPlace = [&](size_t place) {
    return place <= index_.size() && (place == 0 || index_[place - 1].item < item) &&
           (place == index_.size() || index_[place].item >= item);
  };
  // The remembered place may be out of date after records were dropped or added, so it is tested,
  // bounds included, before use.
  if (!isPlace(lastFound_) && !isPlace(++lastFound_)) {
    lastFound_ = std::ranges::lower_bound(index_, item, {}, &Entry::item) - index_.begin();
  }
  return lastFound_ < index_.size() && index_[lastFound_].item == item ? &index_[lastFound_] : nullptr;
}

// Returns the memory that was outgrown, which the bytes about to be stored may lie in.
SharedBytes ActualContent::MakeRoom(size_t contentSize, size_t keptSize) {
  const size_t needed = used_ + RecordSize(contentSize);
  if (needed <= memory_.size()) return {};
  // Thrown before anything has changed. It also makes sure that the lower bound of the clamp below
  // does not exceed the upper.
  if (needed > kMaxCapacity) throw OutOfMemory(Allocation::ActualContent, needed);
  SharedBytes outgrown = memory_;
  memory_.Renew(std::clamp(GrownCapacity(memory_.size(), RecordSize(contentSize)), needed, kMaxCapacity),
                Allocation::ActualContent, outgrown ? outgrown.bytes().first(keptSize) : ByteView());
  return outgrown;
}

}  // namespace nexapi
