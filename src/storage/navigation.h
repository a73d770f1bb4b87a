// Finding data items. What is not there is an empty ItemRef; only a page that cannot be read back unwinds.
//
// The steps take their item by value and unpin it before they load another page:
//
//   for (ItemRef item = Get1stContainedDI(group, type); item; item = GetNextDI(std::move(item),
//   group.address()))
#pragma once

#include <cstdint>
#include <utility>

#include "storage/data_item.h"
#include "storage/data_source.h"
#include "storage/item_ref.h"

namespace nexapi {

// None also for a handle that a rollback has left behind the last item.
inline ItemRef GethpDI(DS& ds, DIADDR address) {
  return ds.items.Contains(address) ? ItemRef(ds, address) : ItemRef();
}

// Goes to any item of the same card, without a look-up when it is in the same page.
inline ItemRef MoveTo(ItemRef item, DIADDR address) {
  if (address && address.page() == item.address().page()) {
    item.MoveToSlot(address.slot());
    return item;
  }
  DS& ds = item.ds();
  item.Release();
  return GethpDI(ds, address);
}

// The neighbours in recording order, of whatever type.
inline ItemRef ItemBefore(ItemRef item) {
  const DIADDR before = item.ds().items.Before(item.address());
  return MoveTo(std::move(item), before);
}
inline ItemRef ItemAfter(ItemRef item) {
  const DIADDR after = item.ds().items.After(item.address());
  return MoveTo(std::move(item), after);
}

// The first item of the type recorded at or after a mark, and not after the bound if there is one.
ItemRef FirstOfTypeFrom(DS& ds, uint16_t type, DIADDR mark, DIADDR bound = {});
// The last item of the type recorded before an item or a mark.
ItemRef LastOfTypeBefore(DS& ds, uint16_t type, DIADDR mark);
// The first item of the type that starts at or after a card offset, and the last that starts before it.
// They search by halves, taking the items of a type to be recorded in the order of their offsets.
ItemRef FirstOfTypeAtOffset(DS& ds, uint16_t type, uint32_t offset);
ItemRef LastOfTypeBeforeOffset(DS& ds, uint16_t type, uint32_t offset);

// The next item of the same type, unless it was recorded after the bound.
inline ItemRef GetNextDI(ItemRef item, DIADDR bound = {}) {
  if (item->wNext != 0) {
    item.MoveToSlot(item->wNext);
    if (bound && item.address() > bound) item.Release();
    return item;
  }
  DS& ds = item.ds();
  const uint16_t type = item->wType;
  const DIADDR nextPage(item.address().page() + 1, 1);
  item.Release();
  return FirstOfTypeFrom(ds, type, nextPage, bound);
}

// The previous item of the same type, unless it starts below the offset.
ItemRef GetPreviousDI(ItemRef item, uint32_t lowestOffset = 0);

// The first and the last item of the type inside a recorded object, at any depth.
ItemRef Get1stContainedDI(const ItemRef& container, uint16_t type);
ItemRef GetLastContainedDI(const ItemRef& container, uint16_t type);

}  // namespace nexapi
