/*
 * Divides a page between directory and item slots, and keeps the items of each type linked in slot
 * order. Add and Remove keep a list's middle in step with its count, so that LastBefore can start
 * there. For a page of unknown origin, LastUsedSlot finds where the items end and IsSound replays
 * Add over them.
 */
#include "storage/page.h"

#include <algorithm>
#include <cstring>

#include "base/heap.h"

namespace nexapi {

std::optional<PageGeometry> PageGeometry::For(uint32_t pageSize, uint16_t types, bool hostHasSeek64) {
  // An odd number of types is rounded up, so the slots start at a multiple of 16 bytes: 5 types
  // give 6 entries of 8 bytes, 48 in all.
  const uint32_t entries = std::max(types + types % 2, 2);
  if (entries > UINT16_MAX || entries * sizeof(DI) > pageSize) return std::nullopt;
  const size_t slots = (pageSize - entries * sizeof(WFPageDir)) / sizeof(DI);
  if (slots < 2 || slots > UINT16_MAX) return std::nullopt;

  // The pages whose offsets the seek can reach.
  const uint32_t reachable = hostHasSeek64 ? UINT16_MAX : UINT32_MAX / pageSize + 1;
  return PageGeometry{.dwPageSize = pageSize,
                      .wTypes = types,
                      .wDirEntries = static_cast<uint16_t>(entries),
                      .wSlots = static_cast<uint16_t>(slots),
                      .wPageHdr = static_cast<uint16_t>(pageSize >> 8),
                      .wPageLimit = static_cast<uint16_t>(std::min<uint32_t>(reachable, UINT16_MAX))};
}

void WFPage::Format(const PageGeometry& geometry) const {
  std::fill_n(directory_, geometry.wDirEntries, WFPageDir{});
  // Overwrites entry 0, so it has to follow the fill.
  header() = {.dwObjects = 0, .wPageHdr = geometry.wPageHdr, .wDirEntries = geometry.wDirEntries};
}

void WFPage::Remove(uint16_t slot) const {
  const DI& item = slots_[slot];
  WFPageDir& list = directory_[item.wType];
  if (item.wPrev == 0) {
    list = {};
    return;
  }
  // Tests the count before it drops: from 5 items to 4 the middle goes back from the third to the
  // second, from 4 to 3 it stays.
  if (list.wCount-- % 2 == 1) list.wMiddle = slots_[list.wMiddle].wPrev;
  list.wLast = item.wPrev;
  slots_[item.wPrev].wNext = 0;
}

uint16_t WFPage::LastBefore(uint16_t type, uint16_t slot) const {
  const WFPageDir& list = directory_[type];
  if (list.wLast < slot) return list.wLast;
  if (list.wFirst >= slot) return 0;

  // A frequent type is found soonest among the neighbouring slots, a rare one along its list: try both.
  uint16_t listed = list.wMiddle < slot ? list.wMiddle : list.wFirst;
  // The list's last item is at or after the slot here, so wNext cannot be 0 while the loop runs.
  for (uint16_t neighbour = slot - 1; slots_[listed].wNext < slot; --neighbour) {
    if (slots_[neighbour].wType == type) return neighbour;
    listed = slots_[listed].wNext;
  }
  return listed;
}

uint16_t WFPage::LastUsedSlot(const PageGeometry& geometry) const {
  uint16_t slot = geometry.wSlots - 1;
  while (slot > 0 && slots_[slot].wType == 0) --slot;
  return slot;
}

bool WFPage::IsSound(const PageGeometry& geometry, uint16_t lastSlot) const {
  const auto memory = AllocateZeroed<uint8_t>(geometry.dwPageSize, Allocation::Page);
  const WFPage rebuilt(memory.get(), geometry);
  for (uint32_t slot = 1; slot <= lastSlot; ++slot) {
    const DI& item = slots_[slot];
    // Add uses the type as an index into the directory, so the type must be checked first.
    if (item.wType == 0 || item.wType >= geometry.wTypes || item.end() > UINT32_MAX ||
        item.byStatus.Has(StatusBit::Unrecorded)) {
      return false;
    }
    // Add sets both links anew, so a wrong link in the page shows as a difference below.
    rebuilt.Add(slot, item);
  }
  return std::equal(directory_ + 1, directory_ + geometry.wDirEntries, rebuilt.directory_ + 1) &&
         std::memcmp(slots_ + 1, rebuilt.slots_ + 1, lastSlot * sizeof(DI)) == 0;
}

}  // namespace nexapi
