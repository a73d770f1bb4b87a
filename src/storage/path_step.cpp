#include "storage/path_step.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "storage/navigation.h"

namespace nexapi {
namespace {

// How far a walk forward through the items of a type may go: up to a container's handle, and to the first
// item that starts at or past an offset.
struct Reach {
  static Reach Before(uint32_t hi) { return {.stopAt = hi != 0 ? hi : kUnlimited}; }
  static Reach UpTo(uint64_t end) { return {.stopAt = end + 1}; }

  bool StopsAt(const DI& item) const { return item.dwOffset >= stopAt; }

  static constexpr uint64_t kUnlimited = UINT64_MAX;
  DIADDR bound;
  uint64_t stopAt = kUnlimited;
};

// One object encloses another when it starts before it and reaches past its start, or starts with it and is
// longer.
bool Encloses(const DI& outer, const DI& inner) {
  if (outer.dwOffset == inner.dwOffset) return outer.dwLength > inner.dwLength;
  return outer.dwOffset < inner.dwOffset && outer.end() > inner.dwOffset;
}

class StepSearch {
 public:
  StepSearch(const StepCard& card, const PathStep& step) : card_(card), step_(step), ds_(card.ds) {}

  DIADDR InCard(uint32_t lo, uint32_t hi, uint16_t which) {
    if (card_.root) return InItem(GethpDI(ds_, card_.root), Reach::Before(hi), which);
    return which == kLastOccurrence ? LastInRange(lo, hi) : FirstInRange(lo, hi, which);
  }

  DIADDR InContainer(const DI& container, DIADDR address, uint16_t which) {
    if (!container.byStatus.Has(StatusBit::Unrecorded)) {
      ItemRef held = GethpDI(ds_, address);
      if (!held) return {};
      if (which == kLastOccurrence) return LastInHeld(held);
      return InItem(std::move(held), Reach::UpTo(container.end()), which);
    }
    return InUnrecorded(container, which);
  }

  bool IsDirect(const ItemRef& item) {
    if (!step_.flags.Has(StepFlag::Direct)) return HasValidContainers(item);
    if (item->byLevel < 2) return true;
    if (heldContainer_ && heldContainer_->address() == ParentItem())
      return LiesDirectlyIn(*item, **heldContainer_);
    if (const ItemRef parent = GethpDI(ds_, ParentItem())) return LiesDirectlyIn(*item, *parent);
    return NothingLaterEncloses(item);
  }

  bool HasValidContainers(const ItemRef& item) {
    if (!card_.isInput()) return true;
    int target = item->byLevel - 1;
    int lowest = 1;
    if (const ItemRef parent = GethpDI(ds_, ParentItem())) {
      if (parent->byLevel == target) return true;
      if (parent->dwOffset == item->dwOffset && parent->byLevel == item->byLevel) return true;
      lowest = parent->byLevel;
    }
    if (target < lowest) return true;
    // The first item on each level above the candidate that was recorded after it is what contains it.
    for (ItemRef container = NextOnLevel(item.Clone(), target, lowest); container;
         container = NextOnLevel(std::move(container), --target, lowest)) {
      if (container->isInvalid()) return false;
      if (target == lowest) return true;
    }
    return true;
  }

 private:
  DIADDR ParentItem() const { return step_.flags.Has(StepFlag::UnderCard) ? card_.root : step_.parentItem; }
  TypeId ParentType() const {
    return step_.flags.Has(StepFlag::UnderCard) ? card_.rootType : step_.parentType;
  }

  // The first item on the level recorded after the given one; none when the items end, or one below the
  // lowest level comes first.
  ItemRef NextOnLevel(ItemRef from, int level, int lowest) {
    LevelReach& reach = ds_.levelReaches[level];
    const uint64_t revision = ds_.items.revision();
    if (reach.revision == revision && reach.from <= from.address() && from.address() < reach.found &&
        reach.lowestBetween >= lowest) {
      return MoveTo(std::move(from), reach.found);
    }
    const DIADDR start = from.address();
    int lowestBetween = UINT8_MAX;
    for (ItemRef later = ItemAfter(std::move(from)); later && later->byLevel >= lowest;
         later = ItemAfter(std::move(later))) {
      if (later->byLevel == level) {
        reach = {start, later.address(), static_cast<uint8_t>(lowestBetween), revision};
        return later;
      }
      lowestBetween = std::min<int>(lowestBetween, later->byLevel);
    }
    return {};
  }

  bool Counts(const DI& item) const { return !item.isInvalid() || step_.flags.Has(StepFlag::CountsInvalid); }
  bool IsAcceptable(const ItemRef& item) { return Counts(*item) && IsDirect(item); }

  // The first or the n-th occurrence inside a recorded item, or the last inside the card's root.
  DIADDR InItem(ItemRef container, Reach reach, uint16_t which) {
    if (!container) return {};
    if (which == kLastOccurrence) {
      const uint32_t lowest = container->dwOffset;
      return BackToAcceptable(GetLastContainedDI(container, step_.type), lowest).address();
    }
    reach.bound = container.address();
    heldContainer_ = &container;
    ItemRef first = ForwardToAcceptable(Get1stContainedDI(container, step_.type), {.bound = reach.bound});
    heldContainer_ = nullptr;
    container.Release();
    return CountFrom(std::move(first), which, reach);
  }

  // Going back from an unacceptable last occurrence stops at the container's start: an earlier occurrence
  // lies in another object.
  DIADDR LastInHeld(const ItemRef& container) {
    const uint32_t lowest = std::max(card_.building ? 0 : card_.levelStart, container->dwOffset);
    ItemRef found = BackToAcceptable(GetLastContainedDI(container, step_.type), lowest);
    if (!found) return {};
    if (!card_.building && step_.flags.Has(StepFlag::Previous)) {
      const DIADDR at = found.address();
      ItemRef before = GetPreviousDI(std::move(found), lowest);
      return before ? before.address() : at;
    }
    return found.address();
  }

  // An object that no page holds is searched for by its offsets, also once the card's root is known: the
  // root would give occurrences outside the object.
  DIADDR InUnrecorded(const DI& container, uint16_t which) {
    if (!ds_.items.lastDI(step_.type)) return {};
    const uint64_t end = container.end();
    const auto hi = static_cast<uint32_t>(std::min<uint64_t>(end, UINT32_MAX));
    const uint32_t lo = container.dwOffset;
    ItemRef found =
        GethpDI(ds_, which == kLastOccurrence ? LastInRange(lo, hi) : FirstInRange(lo, hi, kFirstOccurrence));
    if (!found) return {};
    if (which == kLastOccurrence) return BackToAcceptable(std::move(found), 0).address();
    return CountFrom(ForwardToAcceptable(std::move(found), {}), which, Reach::UpTo(end));
  }

  DIADDR FirstInRange(uint32_t lo, uint32_t hi, uint16_t which) {
    const Reach reach = Reach::Before(hi);
    ItemRef first = FirstOfTypeAtOffset(ds_, step_.type, lo);
    if (!first || reach.StopsAt(*first)) return {};
    return CountFrom(ForwardToAcceptable(std::move(first), reach), which, reach);
  }

  // The last acceptable occurrence that starts within [lo, hi).
  DIADDR LastInRange(uint32_t lo, uint32_t hi) {
    ItemRef last =
        hi != 0 ? LastOfTypeBeforeOffset(ds_, step_.type, hi) : GethpDI(ds_, ds_.items.lastDI(step_.type));
    if (!last || last->dwOffset < lo) return {};
    return BackToAcceptable(std::move(last), lo).address();
  }

  ItemRef ForwardToAcceptable(ItemRef item, const Reach& reach) {
    while (item && !reach.StopsAt(*item) && !IsAcceptable(item))
      item = GetNextDI(std::move(item), reach.bound);
    if (item && reach.StopsAt(*item)) item.Release();
    return item;
  }

  ItemRef BackToAcceptable(ItemRef item, uint32_t lowestOffset) {
    while (item && !IsAcceptable(item)) item = GetPreviousDI(std::move(item), lowestOffset);
    return item;
  }

  // From the first acceptable occurrence, the (which - 1)-th: later items are counted as they come, without
  // the test of where they lie, except that a direct step counts only those on the level of the first.
  DIADDR CountFrom(ItemRef item, uint16_t which, const Reach& reach) {
    if (!item) return {};
    const uint8_t level = item->byLevel;
    for (uint32_t left = which > 2 ? which - 2u : 0; left > 0;) {
      item = GetNextDI(std::move(item), reach.bound);
      if (!item || reach.StopsAt(*item)) return {};
      if (Counts(*item) && (!step_.flags.Has(StepFlag::Direct) || item->byLevel == level)) --left;
    }
    return item.address();
  }

  bool LiesDirectlyIn(const DI& item, const DI& parent) const {
    const TypeRec& parentType = card_.types[parent.wType];
    if (card_.types[item.wType].parent == parent.wType && parentType.isPartitioned()) {
      return item.byLevel == parent.byLevel && (item.hasActualContent() || item.dwOffset == parent.dwOffset);
    }
    return item.byLevel == parent.byLevel + 1;
  }

  // Without the parent's item, what was recorded after the candidate tells: an object that encloses it is
  // recorded after it. In an output, nothing recorded after the newest item encloses it yet: the groups still
  // open around it do.
  bool NothingLaterEncloses(const ItemRef& item) {
    const DI candidate = *item;
    ItemRef later = ItemAfter(item.Clone());
    if (!later) return card_.isInput() || InOpenGroupOfParent(candidate);
    for (; later; later = ItemAfter(std::move(later))) {
      if (card_.isInput()) {
        const bool atCardStart = later->dwOffset == card_.dataOffset;
        if ((atCardStart && later->dwOffset < candidate.dwOffset) || Encloses(*later, candidate)) {
          return atCardStart && later->dwLength == card_.dataLength;
        }
      } else if (later->dwOffset < candidate.dwOffset || Encloses(*later, candidate)) {
        return false;
      }
    }
    return true;
  }

  // Nothing is recorded after the candidate yet: the innermost group open around it must be the parent's.
  bool InOpenGroupOfParent(const DI& candidate) const {
    for (auto group = card_.openGroups.rbegin(); group != card_.openGroups.rend(); ++group) {
      if (group->offset <= candidate.dwOffset) return group->type == ParentType();
    }
    return true;
  }

  const StepCard& card_;
  const PathStep& step_;
  DS& ds_;
  const ItemRef* heldContainer_ = nullptr;  // while the items inside it are tested
};

}  // namespace

DIADDR GetFirstDI(const StepCard& card, uint32_t lo, uint32_t hi, uint16_t which, const PathStep& step) {
  return StepSearch(card, step).InCard(lo, hi, which);
}

DIADDR GetContainedDI(const StepCard& card, const DI& container, DIADDR address, const PathStep& step,
                      uint16_t which) {
  return StepSearch(card, step).InContainer(container, address, which);
}

bool TestDirect(const StepCard& card, const PathStep& step, DIADDR candidate) {
  const ItemRef item = GethpDI(card.ds, candidate);
  return item && StepSearch(card, step).IsDirect(item);
}

bool TestContainingTypes(const StepCard& card, const PathStep& step, DIADDR candidate) {
  const ItemRef item = GethpDI(card.ds, candidate);
  return item && StepSearch(card, step).HasValidContainers(item);
}

}  // namespace nexapi
