// A page of a work file: a header, a directory entry for each type, then data items. Its bytes are the same
// in memory and in the file.
#pragma once

#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "storage/data_item.h"

namespace nexapi {

// The layout that all pages of a run share. Its data windows are as large as its pages.
struct PageGeometry {
  // Nothing when the size does not suit that many types.
  static std::optional<PageGeometry> For(uint32_t pageSize, uint16_t types, bool hostHasSeek64);

  uint32_t dwPageSize = 0;
  uint16_t wTypes = 0;
  uint16_t wDirEntries = 0;
  uint16_t wSlots = 0;      // including slot 0, which is not used
  uint16_t wPageHdr = 0;    // the page size as a page's header tells it
  uint16_t wPageLimit = 0;  // pages that a work file may have

  uint64_t OffsetOf(uint32_t page) const { return uint64_t{page} * dwPageSize; }

  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

// Stands in the place of the directory entry of type 0, of which there are no items.
struct WFPageHeader {
  uint32_t dwObjects;  // RUNSTATUS.dwValidated when the page was filled
  uint16_t wPageHdr;
  uint16_t wDirEntries;
};

// The items of one type in one page, which form a list in slot order.
struct WFPageDir {
  uint16_t wCount;
  uint16_t wFirst;
  uint16_t wLast;
  uint16_t wMiddle;  // item number (wCount + 1) / 2

  friend bool operator==(const WFPageDir&, const WFPageDir&) = default;
};
static_assert(sizeof(WFPageHeader) == 8 && sizeof(WFPageDir) == 8);

// A view of a page's memory.
class WFPage {
 public:
  WFPage() = default;
  WFPage(uint8_t* memory, const PageGeometry& geometry)
      : directory_(reinterpret_cast<WFPageDir*>(memory)),
        slots_(reinterpret_cast<DI*>(memory + geometry.wDirEntries * sizeof(WFPageDir))) {}

  WFPageHeader& header() const { return *reinterpret_cast<WFPageHeader*>(directory_); }
  const WFPageDir& directory(uint16_t type) const { return directory_[type]; }
  DI& operator[](uint16_t slot) const { return slots_[slot]; }

  // Writes a header and an empty directory. The slots stay as they are.
  void Format(const PageGeometry& geometry) const;

  // Puts the item into the slot, which follows all that are in use, and at the end of its type's list.
  void Add(uint16_t slot, DI item) const {
    WFPageDir& list = directory_[item.wType];
    item.wNext = 0;
    item.wPrev = list.wLast;
    slots_[slot] = item;
    if (list.wCount++ == 0) {
      list.wFirst = list.wMiddle = slot;
    } else {
      slots_[list.wLast].wNext = slot;
      if (list.wCount % 2 == 1) list.wMiddle = slots_[list.wMiddle].wNext;
    }
    list.wLast = slot;
  }
  // Undoes the latest Add.
  void Remove(uint16_t slot) const;

  // The slot of the type's last item before `slot`, or 0.
  uint16_t LastBefore(uint16_t type, uint16_t slot) const;

  // For a page of unknown origin: the last slot in use or 0, and whether the page is what adding the items
  // up to that slot would have made.
  uint16_t LastUsedSlot(const PageGeometry& geometry) const;
  bool IsSound(const PageGeometry& geometry, uint16_t lastSlot) const;

 private:
  WFPageDir* directory_ = nullptr;
  DI* slots_ = nullptr;
};

}  // namespace nexapi
