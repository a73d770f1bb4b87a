// Content that differs from an object's bytes in its card: without pad or release characters, translated, or
// supplied by an external parser.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "storage/card_bytes.h"
#include "storage/data_item.h"
#include "storage/shared_bytes.h"

namespace nexapi {

// The head of a record, as external parsers and kept work files see it. The content follows, padded to a
// multiple of 4 bytes.
struct RDH {
  DIADDR diItem;  // none while the record is pending
  uint32_t dwLength = 0;
  uint8_t byFlags = 0;
  uint8_t abReserved[3] = {};
};
static_assert(sizeof(RDH) == 12);

// A card's records, in the order of their items. Content is known before its object is recorded, so a record
// is first pending, and is then committed for an item or overwritten by the next one.
//
// Wherever bytes are passed in, they may lie in this store.
class ActualContent {
 public:
  // Makes the pending record, with space for `room` bytes of content. The caller may write that many behind
  // the head and set its length and flags, until it next changes this store.
  RDH& SetUpRDH(ByteView content, size_t room = 0);
  // There must be a pending record.
  void AppendToPending(ByteView bytes);
  bool hasPending() const { return hasPending_; }
  // Forgets the pending record, which no item took.
  void DropPending() { hasPending_ = false; }
  // Empty without a pending record. The view is good until this store changes. Locked bytes stay in memory,
  // but the next SetUpRDH writes over them.
  ByteView pending() const;
  CardBytes LockPending() const { return {pending(), WindowLock(memory_), BytesOrigin::ActualContent}; }

  // Gives the pending record, if there is one, to the item recorded last. It is for the caller to give the
  // item StatusBit::ActualContent.
  void Commit(DIADDR item);
  // SetUpRDH and Commit.
  void Add(DIADDR item, ByteView content);

  bool empty() const { return index_.empty(); }
  // The bytes that the records have room for.
  size_t capacity() const { return memory_.size(); }
  // Whatever the item's status says.
  std::optional<CardBytes> Find(DIADDR item) const;
  // Changes the content of any item that has a record. Those who hold the old content keep it.
  void Replace(DIADDR item, ByteView content);

  // Forgets the records of the items at or after the mark. The pending one stays.
  void DropFrom(DIADDR mark);
  void Clear();
  // Clears, and gives the memory back.
  void Release() { *this = {}; }

  // The committed records as a kept work file holds them.
  CardBytes Image() const;
  // Takes such an image. False, and the store is empty, unless it consists of whole records in order.
  bool Load(SharedBytes image);

 private:
  struct Entry {
    DIADDR item;
    uint32_t offset;
  };

  RDH& HeadAt(size_t offset) const { return *reinterpret_cast<RDH*>(memory_.data() + offset); }
  ByteView ContentAt(size_t offset) const;
  const Entry* EntryOf(DIADDR item) const;
  SharedBytes MakeRoom(size_t contentSize, size_t keptSize);

  SharedBytes memory_;
  size_t used_ = 0;  // by committed records; the pending one follows
  bool hasPending_ = false;
  std::vector<Entry> index_;
  mutable size_t lastFound_ = 0;
  std::map<DIADDR, SharedBytes> replaced_;
};

}  // namespace nexapi
