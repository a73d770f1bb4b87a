#include "storage/navigation.h"

#include <algorithm>

namespace nexapi {
namespace {

ItemRef FirstInPage(DS& ds, uint16_t page) { return GethpDI(ds, DIADDR(page, 1)); }

// Moves to a slot of the same page, where slot 0 is none.
ItemRef AtSlot(ItemRef item, uint16_t slot) {
  slot != 0 ? item.MoveToSlot(slot) : item.Release();
  return item;
}

ItemRef FirstOfTypeInPage(DS& ds, uint16_t type, DIADDR mark) {
  ItemRef item = FirstInPage(ds, mark.page());
  if (!item) return {};
  const WFPage page = item.page();
  const uint16_t before = page.LastBefore(type, mark.slot());
  return AtSlot(std::move(item), before != 0 ? page[before].wNext : page.directory(type).wFirst);
}

ItemRef LastOfTypeInPage(DS& ds, uint16_t type, DIADDR mark) {
  ItemRef item = FirstInPage(ds, mark.page());
  if (!item) return {};
  const uint16_t slot = item.page().LastBefore(type, mark.slot());
  return AtSlot(std::move(item), slot);
}

// Goes back from a slot within the page while the test holds, to the slot where it stops.
template <typename Test>
uint16_t BackUpWhile(const WFPage& page, uint16_t slot, Test passes) {
  const uint16_t first = page.directory(page[slot].wType).wFirst;
  if (passes(page[first])) return first;
  while (page[slot].wPrev != 0 && passes(page[page[slot].wPrev])) slot = page[slot].wPrev;
  return slot;
}
template <typename Test>
void BackUpWhile(ItemRef& item, Test passes) {
  item.MoveToSlot(BackUpWhile(item.page(), item.address().slot(), passes));
}

// The earliest item of a type for which the test holds, given one for which it does and that it holds for all
// in between. Earlier pages are probed in growing strides, then by halves.
template <typename Test>
ItemRef FirstThatPasses(ItemRef item, Test passes) {
  BackUpWhile(item, passes);
  if (item->wPrev != 0) return item;

  DS& ds = item.ds();
  const uint16_t type = item->wType;
  DIADDR best = item.address();
  uint32_t low = ds.items.firstDI(type).page();  // nothing passes in the pages below
  for (uint32_t stride = 1; low < best.page(); stride = std::min<uint32_t>(2 * stride, UINT16_MAX)) {
    const uint16_t probe = best.page() - std::min(stride, (best.page() - low + 1) / 2);
    item.Release();
    item = LastOfTypeBefore(ds, type, DIADDR(probe + 1, 1));
    if (!item || !passes(*item)) {
      low = probe + 1;
      continue;
    }
    BackUpWhile(item, passes);
    if (item->wPrev != 0) return item;
    best = item.address();
  }
  item.Release();
  return GethpDI(ds, best);
}

// A partition with actual content may start before the object that it is a partition of.
bool SharesSpanWith(const DI& item, const DI& container) {
  return item.hasActualContent() && item.byLevel == container.byLevel && item.end() > container.dwOffset;
}

bool LiesWithin(const DI& item, const DI& container) {
  return item.end() <= container.end() &&
         (item.dwOffset >= container.dwOffset || SharesSpanWith(item, container));
}

// The last item of the type recorded before the container's page, unless that is plainly outside it.
ItemRef LastCandidateInEarlierPages(const ItemRef& container, uint16_t type) {
  // When the page begins with an object that lies before the container, no earlier page has any of its items.
  if (container.page()[1].end() < container->dwOffset) return {};
  return LastOfTypeBefore(container.ds(), type, DIADDR(container.address().page(), 1));
}

// The last item of the type recorded before the container, unless that is plainly outside it.
ItemRef LastCandidate(const ItemRef& container, uint16_t type) {
  if (!container.ds().items.firstDI(type)) return {};
  if (const uint16_t slot = container.page().LastBefore(type, container.address().slot())) {
    return AtSlot(container.Clone(), slot);
  }
  return LastCandidateInEarlierPages(container, type);
}

// An empty item where the container starts may as well be the end of the container's predecessor.
ItemRef SkipPredecessor(ItemRef first, const ItemRef& container) {
  DS& ds = container.ds();
  const uint16_t type = first->wType;
  const DIADDR firstAddress = first.address();
  first.Release();
  ItemRef predecessor = GetPreviousDI(container.Clone());
  while (predecessor && predecessor.address() > firstAddress &&
         predecessor->dwOffset >= container->dwOffset) {
    predecessor = GetPreviousDI(std::move(predecessor));
  }
  const DIADDR from = std::max(firstAddress, predecessor.address());
  predecessor.Release();
  return FirstOfTypeFrom(ds, type, from, ds.items.Before(container.address()));
}

}  // namespace

ItemRef FirstOfTypeFrom(DS& ds, uint16_t type, DIADDR mark, DIADDR bound) {
  const DIADDR last = bound ? std::min(bound, ds.items.lastDI(type)) : ds.items.lastDI(type);
  for (mark = std::max(mark, kFirstDI); mark <= last;) {
    const std::optional<uint16_t> page = ds.items.typePages().Lowest(type, mark.page(), last.page());
    if (!page) break;
    if (ItemRef item = FirstOfTypeInPage(ds, type, std::max(mark, DIADDR(*page, 1)))) {
      return item.address() <= last ? std::move(item) : ItemRef();
    }
    mark = DIADDR(*page + 1, 1);
  }
  return {};
}

ItemRef LastOfTypeBefore(DS& ds, uint16_t type, DIADDR mark) {
  const DIADDR first = ds.items.firstDI(type);
  for (mark = std::min(mark, ds.diNext()); first && first < mark;) {
    const uint16_t highest = ds.items.Before(mark).page();
    const std::optional<uint16_t> page = ds.items.typePages().Highest(type, first.page(), highest);
    if (!page) break;
    if (ItemRef item = LastOfTypeInPage(ds, type, std::min(mark, DIADDR(*page, UINT16_MAX)))) return item;
    mark = DIADDR(*page, 1);
  }
  return {};
}

ItemRef FirstOfTypeAtOffset(DS& ds, uint16_t type, uint32_t offset) {
  const auto startsThere = [offset](const DI& item) { return item.dwOffset >= offset; };
  if (offset == 0) return GethpDI(ds, ds.items.firstDI(type));
  ItemRef last = GethpDI(ds, ds.items.lastDI(type));
  return last && startsThere(*last) ? FirstThatPasses(std::move(last), startsThere) : ItemRef();
}

ItemRef LastOfTypeBeforeOffset(DS& ds, uint16_t type, uint32_t offset) {
  ItemRef first = FirstOfTypeAtOffset(ds, type, offset);
  return first ? GetPreviousDI(std::move(first)) : GethpDI(ds, ds.items.lastDI(type));
}

ItemRef GetPreviousDI(ItemRef item, uint32_t lowestOffset) {
  if (item->wPrev != 0) {
    item.MoveToSlot(item->wPrev);
  } else {
    DS& ds = item.ds();
    const uint16_t type = item->wType;
    const DIADDR pageStart(item.address().page(), 1);
    item.Release();
    item = LastOfTypeBefore(ds, type, pageStart);
  }
  if (item && item->dwOffset < lowestOffset) item.Release();
  return item;
}

namespace {

// Most often the items of the type that reach into the container begin in the container's own page, and are
// gone through there by slot, without pinning each.
ItemRef FindFirstContained(const ItemRef& container, uint16_t type) {
  const DI outer = *container;
  const auto reachesIn = [&outer](const DI& item) {
    return item.dwOffset >= outer.dwOffset || SharesSpanWith(item, outer);
  };
  if (!container.ds().items.firstDI(type)) return {};
  ItemRef item;
  const WFPage page = container.page();
  if (const uint16_t last = page.LastBefore(type, container.address().slot())) {
    if (!reachesIn(page[last])) return {};
    const uint16_t first = BackUpWhile(page, last, reachesIn);
    item = container.Clone();
    item.MoveToSlot(first);
    if (item->wPrev != 0 && item->end() != outer.dwOffset) {
      if (!LiesWithin(*item, outer)) item.Release();
      return item;
    }
  } else {
    item = LastCandidateInEarlierPages(container, type);
    if (!item || !reachesIn(*item)) return {};
  }
  item = FirstThatPasses(std::move(item), reachesIn);
  if (item && item->end() == outer.dwOffset) item = SkipPredecessor(std::move(item), container);
  if (item && !LiesWithin(*item, outer)) item.Release();
  return item;
}

}  // namespace

ItemRef Get1stContainedDI(const ItemRef& container, uint16_t type) {
  DS& ds = container.ds();
  const DIADDR address = container.address();
  FirstContained& known = ds.firstContained[(address.page() * 31u + address.slot() + type * 7u) % 64];
  const uint64_t revision = ds.items.revision();
  if (known.revision == revision && known.container == address && known.type == type) {
    return known.found ? MoveTo(container.Clone(), known.found) : ItemRef();
  }
  ItemRef found = FindFirstContained(container, type);
  known = {address, type, found.address(), revision};
  return found;
}

ItemRef GetLastContainedDI(const ItemRef& container, uint16_t type) {
  ItemRef item = LastCandidate(container, type);
  if (item && item->dwOffset < container->dwOffset) item.Release();
  return item;
}

}  // namespace nexapi
