// The data items of one card.
#pragma once

#include <cassert>
#include <cstdint>
#include <string>
#include <vector>

#include "base/host.h"
#include "storage/data_item.h"
#include "storage/page.h"
#include "storage/page_cache.h"
#include "storage/run_context.h"
#include "storage/shared_bytes.h"
#include "storage/type_index.h"

namespace nexapi {

// Items in recording order, page after page, in a host file or else in memory. They are added and removed
// only at the end, so every page but the last is full. Items are read through storage/navigation.h, and
// recorded and dropped through their DS.
class WorkFile {
 public:
  WorkFile(RunContext& run, PageCache& cache) : run_(run), cache_(cache) {}
  WorkFile(const WorkFile&) = delete;
  WorkFile& operator=(const WorkFile&) = delete;

  // Where the next item goes. A new page is begun only for an item, so this is one past the last slot of a
  // full page: a mark to compare with and to roll back to, but not always the next item's handle.
  DIADDR diNext() const { return next_; }
  bool Contains(DIADDR item) const {
    return item.slot() != 0 && item.slot() < geometry().wSlots && item < next_;
  }

  // Neighbours in recording order, of an item or of a mark. All these give no handle when there is no item.
  DIADDR Before(DIADDR mark) const {
    if (mark.slot() > 1) return DIADDR(mark.page(), mark.slot() - 1);
    return mark.page() == 0 ? DIADDR() : DIADDR(mark.page() - 1, geometry().wSlots - 1);
  }
  DIADDR After(DIADDR item) const {
    const DIADDR after = item.slot() + 1 < geometry().wSlots ? DIADDR(item.page(), item.slot() + 1)
                                                             : DIADDR(item.page() + 1, 1);
    return after < next_ ? after : DIADDR();
  }
  DIADDR lastRecorded() const { return Before(next_); }
  DIADDR firstDI(uint16_t type) const { return type < geometry().wTypes ? tables_.first(type) : DIADDR(); }
  DIADDR lastDI(uint16_t type) const { return type < geometry().wTypes ? tables_.last(type) : DIADDR(); }

  const PageBitmap& typePages() const { return bitmap_; }
  const PageGeometry& geometry() const { return run_.geometry; }
  uint32_t pageCount() const { return next_.page() + 1; }
  bool inMemory() const { return inMemory_; }

  // The memory of one of the pages, read back if need be. Copy the reference to keep it.
  const SharedBytes& Page(uint16_t page) {
    if (inMemory_) return pool_[page].memory;
    if (current_ && page == next_.page()) return current_;
    const SharedBytes* cached = cache_.Find(paged_, page);
    return cached ? *cached : Load(page);
  }
  void MarkChanged(uint16_t page) {
    ++revision_;
    cache_.MarkChanged(paged_, page);
  }
  // Moves on whenever items already recorded change or go (an edit, a rollback, a new recording) and when
  // the card's bytes under them are overwritten. What was learnt from the items, and from the values they
  // stand for, holds while it stays the same.
  uint64_t revision() const { return revision_; }
  void MarkBytesOverwritten() { ++revision_; }

 private:
  friend class DS;
  friend class KeptWorkFile;

  struct PoolPage {
    SharedBytes memory;
    FirstLastTables tablesAtEnd;
  };

  // Keeps the pages in this file from now on, or in memory if it is not open.
  void Attach(HostFile file);
  // Drops all items and begins page 0.
  void Initialize();
  // Ends the recording; the items can still be read, but no more recorded or dropped until Initialize.
  void Complete();
  void Close();

  // `objects` is the count of objects so far, which a full page keeps in its header.
  DIADDR Append(const DI& item, uint32_t objects) {
    assert((inMemory_ || current_) && item.wType < geometry().wTypes);
    if (item.wType == 0 || (next_.slot() == geometry().wSlots && !TurnPage(objects))) [[unlikely]]
      return {};
    const DIADDR address = next_;
    page_.Add(address.slot(), item);
    bitmap_.Set(item.wType, address.page());
    const DIADDR first = tables_.first(item.wType);
    tables_.Set(item.wType, first ? first : address, address);
    next_ = DIADDR(address.page(), address.slot() + 1);
    return address;
  }
  // The current page must have an item.
  void RemoveLast();
  // Drops the pages after an earlier one, which becomes the current page.
  void ReturnToPage(uint16_t page);
  uint32_t objectsAtPageEnd() const { return page_.header().dwObjects; }

  bool TurnPage(uint32_t objects);
  void BeginPage(uint16_t page);
  void WriteCurrentPage();
  void SaveTables(uint16_t page);
  void RestoreTables(uint16_t page, FirstLastTables& into);
  const SharedBytes& Load(uint16_t page);

  RunContext& run_;
  PageCache& cache_;

  bool inMemory_ = true;
  std::vector<PoolPage> pool_;  // in memory: every page, and spare ones from earlier cards
  PagedFile paged_;             // otherwise
  SharedBytes current_;         // the page being filled, until it is written to the file
  bool foreign_ = false;        // written by another run, and so not to be trusted

  WFPage page_;  // the one being filled
  DIADDR next_ = kFirstDI;
  FirstLastTables tables_;
  FirstLastTables snapshot_;  // as the tables stood when the current page was begun
  PageBitmap bitmap_;
  uint64_t revision_ = 0;
};

// The name of a card's work file. `number` counts from 1 among the inputs, or among the outputs.
std::string WorkFileName(const std::string& directory, bool input, uint32_t number);

}  // namespace nexapi
