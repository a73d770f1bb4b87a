/*
 * Walks each audited path through a card's recorded items like nested loops that pause at each
 * hit: the last step moves on inside the current item of the step before it, and when it runs out,
 * the outer step moves and the inner one starts again. GetAuditInstance makes an entry's steps on
 * its first call and resumes them on later ones. The steps of all paths of a card share one
 * vector, which BeginCard empties, so entries whose steps were made before it can no longer be
 * used.
 */
#include "validate/audit_search.h"

#include "storage/navigation.h"

namespace nexapi {
namespace {

// Warnings is tested first and decides alone if both bits are set; a kind with neither bit lets
// the item through.
bool PassesFilter(const AUDITENT& entry, const DI& item) {
  if (entry.byKind & static_cast<uint8_t>(AuditKind::Warnings)) return item.hasWarning();
  if (entry.byKind & static_cast<uint8_t>(AuditKind::Errors)) return item.isInvalid();
  return true;
}

void Position(AUDITENT& entry, const DI& item) {
  entry.dwOffset = item.dwOffset;
  entry.dwLength = item.dwLength;
}

}  // namespace

bool AuditSearch::IsAppropriate(const AUDITENT& entry, const AUDITSTEP* step, const DI& item) {
  if (step && step->byLevel != 0 && step->byLevel != item.byLevel) return false;
  return PassesFilter(entry, item);
}

const AUDITSTEP* AuditSearch::LastStep(const AUDITENT& entry) const {
  if (entry.wFirstStep == 0) return nullptr;
  // With wFirstStep 4 and a path of three steps, the steps lie at indexes 3 to 5 and this gives 4
  // - 1 + 3 - 1 = 5. The pointer holds only until steps are added or cleared.
  return &steps_[entry.wFirstStep - 1 + entry.lpPath->steps.size() - 1];
}

void AuditSearch::GetAuditInstance(AUDITENT& entry) {
  Card& card = is_.lpCards[entry.lpPath->card];
  DS* ds = is_.DSOf(card);
  if (!ds || !ds->hData().isOpen()) return entry.Exhaust();
  if (entry.wFirstStep == 0 && !entry.lpPath->isRoot()) MakeSteps(card, entry);
  if (!GetAppropriateInstance(*ds, entry, entry.wFirstStep)) entry.Exhaust();
}

// A type is not its own ancestor here, since the walk starts at its parent.
bool AuditSearch::IsAncestor(TypeId ancestor, TypeId type) const {
  while (type != 0) {
    type = is_.type(type).parent;
    if (type == ancestor) return true;
  }
  return false;
}

// Levels are counted from 1 at the first step, on an input whose path does not begin at a partition of the
// card's type. A partition expects the level of the type that it partitions.
void AuditSearch::MakeSteps(const Card& card, AUDITENT& entry) {
  const std::vector<AuditPathStep>& path = entry.lpPath->steps;
  Reserve(steps_, steps_.size() + path.size(), Allocation::AuditSteps);
  bool counting = card.isInput() && !IsAncestor(card.rootType, path.front().type);
  uint32_t count = 1;
  entry.wFirstStep = static_cast<uint16_t>(steps_.size() + 1);
  for (const AuditPathStep& pathStep : path) {
    AUDITSTEP step{.wType = pathStep.type, .wIndex = pathStep.index};
    step.byFlags.Set(pathStep.hasIndex ? AuditStepFlag::Numbered : AuditStepFlag::AllOccurrences);
    const bool first = &pathStep == &path.front();
    if (first) step.byFlags.Set(AuditStepFlag::FirstOfPath);
    if (&pathStep == &path.back()) step.byFlags.Set(AuditStepFlag::LastOfPath);
    switch (pathStep.kind) {
      case AuditPathStep::Kind::AnyDepth:
        // This step and those after it keep level 0, so the instances may lie at any level.
        counting = false;
        break;
      case AuditPathStep::Kind::Marker:
        break;
      case AuditPathStep::Kind::Plain:
        if (counting) {
          const AUDITSTEP* before = first ? nullptr : &steps_.back();
          // Three plain steps get levels 1, 2 and 3; if the second is a partition of the first,
          // they get 1, 1 and 2.
          const bool partition = before && IsAncestor(before->wType, step.wType);
          step.byLevel = static_cast<uint8_t>(partition ? before->byLevel : count);
          count = step.byLevel + 1u;
        }
        break;
    }
    steps_.push_back(step);
  }
}

DIADDR AuditSearch::BoundOf(uint16_t step) const {
  const AUDITSTEP& current = steps_[step - 1];
  return current.byFlags.Has(AuditStepFlag::FirstOfPath) ? DIADDR() : steps_[step - 2].diCur;
}

// On success the entry holds the instance's position. On failure the step's diCur is empty, which
// makes the next call search from the first item inside whatever the outer step has moved to.
bool AuditSearch::GetAppropriateInstance(DS& ds, AUDITENT& entry, uint16_t step) {
  if (step == 0) {
    // The last object of the card's type is the one that spans the card.
    Card& card = is_.lpCards[entry.lpPath->card];
    const ItemRef root = GethpDI(ds, ds.items.lastDI(card.rootType));
    card.diRoot = root.address();
    // A root path finds the same record on each call, so the caller has to exhaust the entry after
    // listing it.
    if (!root || !PassesFilter(entry, *root)) return false;
    Position(entry, *root);
    return true;
  }
  AUDITSTEP& current = steps_[step - 1];
  const bool last = current.byFlags.Has(AuditStepFlag::LastOfPath);
  const DIADDR bound = BoundOf(step);
  if (current.diCur) {
    if (last) return Advance(entry, current, GethpDI(ds, current.diCur), bound);
    return Descend(ds, entry, step, bound);
  }
  ItemRef item = bound ? Get1stContainedDI(GethpDI(ds, bound), current.wType)
                       : GethpDI(ds, ds.items.firstDI(current.wType));
  if (!item) return false;
  current.diCur = item.address();
  current.dwCount = 1;
  if (!last) {
    // The address in diCur is enough to fetch the item again, so the reference is not held while
    // the inner steps search.
    item.Release();
    return Descend(ds, entry, step, bound);
  }
  if (IsAppropriate(entry, &current, *item)) {
    Position(entry, *item);
    return true;
  }
  return Advance(entry, current, std::move(item), bound);
}

// Items that fail the test are counted too: if only the third of three items passes, it is listed
// with the number 3.
bool AuditSearch::Advance(AUDITENT& entry, AUDITSTEP& step, ItemRef item, DIADDR bound) {
  while ((item = GetNextDI(std::move(item), bound))) {
    ++step.dwCount;
    if (IsAppropriate(entry, &step, *item)) {
      step.diCur = item.address();
      Position(entry, *item);
      return true;
    }
  }
  step.diCur = {};
  return false;
}

// Moves this step on until the steps below it find an instance, each time restarting their counts
// inside the new item.
bool AuditSearch::Descend(DS& ds, AUDITENT& entry, uint16_t step, DIADDR bound) {
  AUDITSTEP& current = steps_[step - 1];
  while (!GetAppropriateInstance(ds, entry, step + 1)) {
    ItemRef next = GetNextDI(GethpDI(ds, current.diCur), bound);
    if (!next) {
      current.diCur = {};
      return false;
    }
    ++current.dwCount;
    current.diCur = next.address();
  }
  return true;
}

// Looks for a next item without the filter or the level test. The entry must hold a current
// instance, as the card's DS is used unchecked.
bool AuditSearch::TestCountLast(const AUDITENT& entry) {
  const AUDITSTEP* step = LastStep(entry);
  if (!step) return true;
  DS* ds = is_.DSOf(is_.lpCards[entry.lpPath->card]);
  const uint16_t number = static_cast<uint16_t>(step - steps_.data() + 1);
  return !GetNextDI(GethpDI(*ds, step->diCur), BoundOf(number));
}

}  // namespace nexapi
