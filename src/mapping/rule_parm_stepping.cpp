// Stepping rule parameters. The parameters of a card form a tree; each stands on an occurrence of its type
// inside the object that its parent stands on. The walk over a card's tree is an odometer: the first leaf
// moves fastest, a parent moves when all below it have been through their occurrences, and whatever lies
// below a parameter that moved starts again from its first occurrence. The first card of a map moves fastest.
#include <algorithm>

#include "mapping/rule_execution.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"

namespace nexapi {

// Runs are half-open, so a map with firstCard 3 and inputCount 2 gives inputs {3, 5}, cards 3 and
// 4. Outside building, the list is just the card the parser is on. A map number past lpMaps gives
// two empty runs, and callers then have nothing to step.
RuleCardList RuleCards(const IS& is) {
  const size_t cards = is.lpCards.size();
  if (!is.isBuilding()) return {{is.parser.wCurCard, is.parser.wCurCard + 1u}, {}, cards};
  const uint16_t map = is.output.MapLS.wMap;
  if (map >= is.lpMaps.size()) return {{}, {}, cards};
  const MAPREC& record = is.lpMaps[map];
  const uint32_t firstOutput = uint32_t{record.firstCard} + record.inputCount;
  const RuleCardList::Run inputs{record.firstCard, firstOutput};
  // The outputs up to the one being built; none while none is.
  if (map == 0) return {inputs, {firstOutput, firstOutput + is.Status.dwOutCard}, cards};
  // Maps other than 0 add a single output card, their first; with no outputs the inputs stand
  // alone.
  if (record.outputCount == 0) return {inputs, {}, cards};
  return {inputs, {record.firstOutput, record.firstOutput + 1u}, cards};
}

// Clears and refills the caller's `groups`, which stays empty for input cards and outside
// building. The card must have a DS, since it is dereferenced here without a test. Levels of open
// groups count from 1.
StepCard StepCardOf(IS& is, uint16_t index, std::vector<OpenGroup>& groups) {
  const Card& card = is.lpCards[index];
  DS& ds = *is.DSOf(card);
  groups.clear();
  if (is.isBuilding() && !card.isInput()) {
    for (uint32_t level = 1; level <= is.output.wGSDepth && level < is.output.lpGS.size(); ++level)
      groups.push_back({is.output.lpGS[level].type, is.output.lpGS[level].startPos});
  }
  const Operand* whole = card.wOperand.get();
  return {.ds = ds,
          .types = is.map().types,
          .rootType = card.rootType,
          .root = card.diRoot,
          .dataOffset = whole ? whole->offset : 0,
          .dataLength = whole ? whole->length : 0,
          .building = is.isBuilding(),
          .levelStart = is.parser.levels.top().dwStartOffset,
          .openGroups = groups};
}

// For a first-level parameter `parent` holds the card number, not a parameter index, so it must
// not be looked up among the parameters. For the others parentItem is empty while the parent
// stands on no recorded object.
PathStep StepOf(const IS& is, const RP& rp) {
  PathStep step{.type = rp.type};
  if (rp.is(RPFlag::FirstLevel)) step.flags.Set(StepFlag::UnderCard);
  if (rp.is(RPFlag::Direct)) step.flags.Set(StepFlag::Direct);
  if (rp.is(RPFlag::AdmitsInvalid)) step.flags.Set(StepFlag::CountsInvalid);
  if (!rp.is(RPFlag::FirstLevel) && rp.parent != 0) {
    const RP& parent = is.rules.rp(rp.parent);
    step.parentType = parent.type;
    step.parentItem = parent.current;
  }
  return step;
}

// A container with no address, covering the card's data. A length of 0 means that the end is not
// known: with offset 100 the length becomes UINT32_MAX - 100, so that offset plus length reaches
// UINT32_MAX without wrapping.
Container WholeCard(const IS& is, uint16_t index) {
  const Card& card = is.lpCards[index];
  const Operand* whole = card.wOperand.get();
  Container container;
  container.item.byStatus = ObjectStatus({}, StatusBit::Unrecorded);
  container.item.wType = card.rootType;
  container.item.dwOffset = whole ? whole->offset : 0;
  const uint32_t length = whole ? whole->length : 0;
  container.item.dwLength = length != 0 ? length : UINT32_MAX - container.item.dwOffset;
  return container;
}

namespace {

std::optional<Container> RecordedContainer(DS& ds, DIADDR address) {
  const ItemRef item = GethpDI(ds, address);
  if (!item) return std::nullopt;
  return Container{*item, address};
}

}  // namespace

// A first-level parameter falls back to the whole card when the root cannot be fetched. A deeper
// one does so only when its parent stands on nothing; a parent object that cannot be fetched gives
// nullopt, which ends the walk.
std::optional<Container> ContainerOf(IS& is, uint16_t card, const RP& rp) {
  DS& ds = *is.DSOf(is.lpCards[card]);
  if (!rp.is(RPFlag::FirstLevel)) {
    const RP& parent = is.rules.rp(rp.parent);
    if (parent.current) return RecordedContainer(ds, parent.current);
    return WholeCard(is, card);
  }
  const DIADDR root = is.lpCards[card].diRoot;
  if (root) {
    if (std::optional<Container> recorded = RecordedContainer(ds, root)) return recorded;
  }
  return WholeCard(is, card);
}

// A type counts as open when an open group that began in [from, to) is of that type or lies below
// it, so each group's chain of parents is climbed until the type or 0 is met.
bool TypeIsOpen(const IS& is, TypeId type, uint32_t from, uint64_t to) {
  const OutputState& output = is.output;
  for (uint32_t level = 1; level <= output.wGSDepth && level < output.lpGS.size(); ++level) {
    const GS& group = output.lpGS[level];
    if (group.startPos < from || group.startPos >= to) continue;
    for (TypeId at = group.type;; at = is.type(at).parent) {
      if (at == type) return true;
      if (at == 0) break;
    }
  }
  return false;
}

BuiltSince FirstBuiltSince(IS& is, DS& ds, TypeId type, uint32_t start) {
  const DIADDR last = ds.items.lastDI(type);
  const ItemRef item = GethpDI(ds, last);
  // If even the last object of the type begins before `start`, none has been built since, and no
  // walk back is needed.
  if (!item || item->dwOffset < start) return {};
  BuiltSinceCache& cache = is.rules.builtSince;
  const uint64_t revision = ds.items.revision();
  const BuiltSince* known = cache.Find(&ds, revision, type, start);
  if (known && known->last == last) return *known;
  BuiltSince found{.first = last, .last = last, .count = 1};
  for (ItemRef earlier = GetPreviousDI(item.Clone(), start); earlier;
       earlier = GetPreviousDI(std::move(earlier), start)) {
    // The walk back stops where an earlier result ends and takes over its first object and count.
    // If 3 objects were known and 2 have been built since, the count is 2 on reaching the known
    // last one, and becomes 5. Without this each call would go through the whole group again.
    if (known && earlier.address() == known->last) {
      found.first = known->first;
      found.count += known->count;
      break;
    }
    found.first = earlier.address();
    ++found.count;
  }
  cache.Keep({.ds = &ds, .revision = revision, .type = type, .start = start, .found = found});
  return found;
}

// Returns an index, because adding to the vector may move the parameters: a reference to an RP
// taken before this call must not be used after it. Index 0 stands for no parameter in the links.
uint16_t GetRuleParm(IS& is) {
  std::vector<RP>& parms = is.rules.parms;
  // Indices are 16 bits wide. At size 65535 the new one still gets index 65535; at 65536 the next
  // would wrap to 0.
  if (parms.size() > UINT16_MAX)
    throw OutOfMemory(Allocation::RuleParameters, (parms.size() + 32) * sizeof(RP));
  parms.emplace_back();
  return static_cast<uint16_t>(parms.size() - 1);
}

// Must follow whatever moves the object `r`, since its floating component is searched for from
// that object. The empty address makes the search begin afresh; if nothing is found, the twin
// becomes unusable, and what lies below it is left alone.
void RefindTwin(IS& is, uint16_t card, uint16_t r) {
  RP& rp = is.rules.rp(r);
  if (!rp.is(RPFlag::HasTwin) || rp.sibling == 0) return;
  RP& twin = is.rules.rp(rp.sibling);
  DS& ds = *is.DSOf(is.lpCards[card]);
  twin.current = rp.current ? FindComment(is, ds, {}, rp.current, twin.type) : DIADDR{};
  is.rules.typeCursor[twin.type] = twin.current;
  twin.flags.Assign(RPFlag::Unusable, !twin.current);
  if (twin.current) ResetDown(is, card, rp.sibling);
}

namespace {

// The walk of one card's tree, in the scope of the parameter that it starts from.
class ParmWalk {
 public:
  ParmWalk(IS& is, uint16_t card, uint16_t start)
      : is_(is),
        rules_(is.rules),
        card_(card),
        ds_(*is.DSOf(is.lpCards[card])),
        scope_(rules_.rp(start).scope) {}

  // Returns true as soon as one parameter has moved. `descending` means that n is reached from
  // above or from the side; when it is false, the parameters below n have run out and n itself
  // must move. With leaves B of 2 occurrences and C of 3 under one parent, the order is B1C1,
  // B2C1, B1C2, B2C2, B1C3, B2C3, and then the parent moves.
  bool Run(uint16_t start) {
    uint16_t n = start;
    std::optional<Container> container = ContainerOf(is_, card_, rules_.rp(n));
    if (!container) return false;
    bool descending = true;
    for (;;) {
      RP& rp = rules_.rp(n);
      if (descending) {
        if (rp.scope == scope_) {
          if (!rp.usable()) {
            // An unusable parameter is not descended into. If it has an object it may still move
            // off it, unless fixed; if it has none, it can only pick up an invalid object.
            if (rp.current ? !rp.is(RPFlag::Fixed) && Move(n, *container) : TakeInvalid(n, *container))
              return true;
          } else if (rp.child != 0) {
            if (rp.current) {
              std::optional<Container> inner = RecordedContainer(ds_, rp.current);
              if (!inner) return false;
              container = inner;
            }
            n = rp.child;
            continue;
          } else if (rp.is(RPFlag::HasTwin) ? StepTwin(n, *container) : Move(n, *container)) {
            return true;
          }
        }
      } else if (rp.is(RPFlag::HasTwin) ? StepTwin(n, *container) : Move(n, *container)) {
        return true;
      }
      // On to the sibling, or up to the parent. A floating component moves only with its object.
      if (rules_.rp(n).is(RPFlag::HasTwin) && rules_.rp(n).sibling != 0) n = rules_.rp(n).sibling;
      const RP& at = rules_.rp(n);
      if (at.sibling != 0) {
        n = at.sibling;
        descending = true;
        continue;
      }
      // A parent of another scope is not this walk's to move.
      if (at.is(RPFlag::FirstLevel) || rules_.rp(at.parent).scope != scope_) return false;
      n = at.parent;
      // Going up, the container must again be the one that n lies in, not n's own object, in which
      // its children were searched.
      container = ContainerOf(is_, card_, rules_.rp(n));
      if (!container) return false;
      descending = false;
    }
  }

 private:
  // Takes the next occurrence of the parameter's type in the container.
  bool Move(uint16_t n, const Container& container) {
    RP& rp = rules_.rp(n);
    if (rp.is(RPFlag::Fixed)) return false;
    if (rp.current) {
      ItemRef item = GethpDI(ds_, rp.current);
      if (!item) return false;
      // A direct component must stay on the nesting level of the present occurrence; objects of
      // the same type at other levels are passed over.
      const uint8_t level = item->byLevel;
      const DIADDR bound = container.recorded() ? container.address : DIADDR{};
      for (item = GetNextDI(std::move(item), bound); item; item = GetNextDI(std::move(item), bound)) {
        if (item->dwOffset >= container.end()) break;
        if (rp.is(RPFlag::Direct) && item->byLevel != level) continue;
        if (item->isInvalid() && !rp.is(RPFlag::AdmitsInvalid)) continue;
        // Remembers that the parameter has left its first occurrence, which is what tells the end
        // of the series to rewind it.
        if (!rp.first) rp.first = rp.current;
        rp.current = item.address();
        item.Release();
        Placed(n);
        return true;
      }
    }
    // The occurrences have run out, so the parameter goes back to the first and still returns
    // false: like a carry, this lets the walk move the next parameter. One that never moved has an
    // empty `first` and is already in place.
    if (rp.first && rp.first != rp.current) {
      std::vector<OpenGroup> groups;
      rp.current = GetContainedDI(StepCardOf(is_, card_, groups), container.item, container.address,
                                  StepOf(is_, rp), kFirstOccurrence);
      rp.first = {};
      Placed(n);
    }
    return false;
  }

  // An unusable parameter that admits invalid objects takes the first of its type, if there is one now.
  bool TakeInvalid(uint16_t n, const Container& container) {
    RP& rp = rules_.rp(n);
    if (!rp.is(RPFlag::AdmitsInvalid)) return false;
    const DIADDR found = G1CDI(is_, container, rp, card_);
    if (!found) return false;
    rp.current = found;
    rp.flags.Clear(RPFlag::Unusable);
    Placed(n);
    return true;
  }

  // Moves the floating component beside `n` on to the next one that follows n's object. Once they give out,
  // n itself moves on, and its floating components start again after its new object.
  bool StepTwin(uint16_t n, const Container& container) {
    // With object O1 followed by floating components F1 and F2, and O2 followed by F3, the steps
    // are O1 F1, O1 F2, O2 F3. The component found last is passed to FindComment so that the
    // search goes on from there.
    const uint16_t t = rules_.rp(n).sibling;
    if (t != 0 && rules_.rp(t).usable()) {
      RP& twin = rules_.rp(t);
      twin.current = FindComment(is_, ds_, twin.current, rules_.rp(n).current, twin.type);
      rules_.typeCursor[twin.type] = twin.current;
      if (twin.current) {
        ResetDown(is_, card_, t);
        return true;
      }
      // It stays unusable until n is placed again, when RefindTwin searches after n's new object.
      twin.flags.Set(RPFlag::Unusable);
    }
    return Move(n, container);
  }

  // What hangs on n refers to its old object until this has run, so each change of position in the
  // walk ends here: children are reset first, then the floating component is found again.
  void Placed(uint16_t n) {
    RP& rp = rules_.rp(n);
    rules_.typeCursor[rp.type] = rp.current;
    rp.flags.Assign(RPFlag::Unusable, !rp.current);
    ResetDown(is_, card_, n);
    RefindTwin(is_, card_, n);
  }

  IS& is_;
  RuleState& rules_;
  const uint16_t card_;
  DS& ds_;
  const uint32_t scope_;
};

// Positions the children of a parameter that stands on an output group still being built, against the
// objects of their types built since the group began.
class OpenGroupPositioning {
 public:
  OpenGroupPositioning(IS& is, uint16_t card)
      : is_(is), rules_(is.rules), card_(card), ds_(*is.DSOf(is.lpCards[card])) {}

  uint32_t Run(uint16_t r) {
    const RP& rp = rules_.rp(r);
    const std::optional<uint32_t> start = GroupStart(rp.type);
    // With no open group to go by, what lies beside the parameter is taken from the start of the output,
    // the parameter itself with it.
    if (!start && !rp.is(RPFlag::FirstLevel)) return SiblingsUpTo(r);
    uint32_t missing = 0;
    for (uint16_t before = 0, c = rp.child; c != 0; before = c, c = rules_.rp(c).sibling) {
      // Children of another scope are stepped by their own series function, and a floating
      // component is placed by RefindTwin along with its object.
      if (rules_.rp(c).scope == rules_.rp(r).scope && !FollowsItsObject(rules_, before))
        missing += Position(c, start.value_or(0));
    }
    return missing;
  }

 private:
  // Where the first open group of the type, or of a type below it, began, from the outermost in.
  std::optional<uint32_t> GroupStart(TypeId type) const {
    const OutputState& output = is_.output;
    for (uint32_t level = 1; level <= output.wGSDepth && level < output.lpGS.size(); ++level) {
      if (output.lpGS[level].type == type) return output.lpGS[level].startPos;
    }
    // Tried only when no open group is of the type itself, so an exact match wins even over a
    // group further out that lies below the type.
    for (uint32_t level = 1; level <= output.wGSDepth && level < output.lpGS.size(); ++level) {
      for (TypeId at = output.lpGS[level].type; at != 0;) {
        at = is_.type(at).parent;
        if (at == type) return output.lpGS[level].startPos;
      }
    }
    return std::nullopt;
  }

  uint32_t SiblingsUpTo(uint16_t r) {
    const uint32_t scope = rules_.rp(r).scope;
    uint32_t missing = 0;
    for (uint16_t before = 0, s = rules_.rp(rules_.rp(r).parent).child; s != 0;
         before = s, s = rules_.rp(s).sibling) {
      if (rules_.rp(s).scope == scope && !FollowsItsObject(rules_, before)) missing += Position(s, 0);
      if (s == r) break;
    }
    return missing;
  }

  uint32_t Position(uint16_t c, uint32_t start) {
    RP& rp = rules_.rp(c);
    rp.first = {};
    rp.current = {};
    const bool open = TypeIsOpen(is_, rp.type);
    ItemRef item = GethpDI(ds_, ds_.items.lastDI(rp.type));
    if (!item || item->dwOffset < start) return Done(c, open);
    // For LAST the item fetched above is already the answer.
    if (!(rp.is(RPFlag::Fixed) && rp.index == kLastIndex)) {
      // Back to the first built inside the group, counting them.
      const BuiltSince since = FirstBuiltSince(is_, ds_, rp.type, start);
      const uint32_t built = since.count;
      item = GethpDI(ds_, since.first);
      if (rp.is(RPFlag::Fixed)) {
        // The object being built is not recorded yet but counts as the next one. With 2 built and
        // the type open, index 3 is usable without a current object, while index 4 is missing.
        if (rp.index > built) return Done(c, open && rp.index == built + 1);
        for (uint16_t k = 1; k < rp.index && item; ++k) item = GetNextDI(std::move(item));
      }
    }
    rp.current = item ? item.address() : DIADDR{};
    return Done(c, false);
  }

  uint32_t Done(uint16_t c, bool beingBuilt) {
    RP& rp = rules_.rp(c);
    rules_.typeCursor[rp.type] = rp.current;
    // A parameter may be usable with no current object. ResetDown then comes back to this class
    // for its children, and so works down through the open groups.
    const bool usable = rp.current || beingBuilt;
    rp.flags.Assign(RPFlag::Unusable, !usable);
    if (!usable) return 1;
    const uint32_t missing = rp.child != 0 ? ResetDown(is_, card_, c) : 0;
    RefindTwin(is_, card_, c);
    return missing;
  }

  IS& is_;
  RuleState& rules_;
  const uint16_t card_;
  DS& ds_;
};

}  // namespace

// Moves parameters of the same scope as `rp` only. False means that their combinations on this
// card have run out.
bool GetNextRuleParm(IS& is, uint16_t card, uint16_t rp) {
  if (rp == 0 || !is.DSOf(is.lpCards[card])) return false;
  return ParmWalk(is, card, rp).Run(rp);
}

bool GetNextRuleParms(IS& is) {
  for (const uint16_t card : RuleCards(is)) {
    Card& record = is.lpCards[card];
    DS* ds = is.DSOf(record);
    const CardParms& parms = is.rules.cards[card];
    if (!ds || parms.first == 0) continue;
    const uint16_t top = parms.top != 0 ? parms.top : parms.first;
    // No parameter here belongs to the rule itself, so the card's parameters are left to the
    // series functions.
    if (is.rules.rp(top).scope != 0) continue;
    // A recorded root that no longer matches the operand's range is dropped, so that ContainerOf
    // searches the whole card instead.
    if (record.diRoot && record.wOperand) {
      const ItemRef root = GethpDI(*ds, record.diRoot);
      if (!root || root->dwOffset != record.wOperand->offset || root->dwLength != record.wOperand->length)
        record.diRoot = {};
    }
    // A card that returns false has gone back to its first occurrences, and the next card moves.
    // Cards with 2 and 3 combinations thus give 6.
    if (GetNextRuleParm(is, card, top)) {
      // LAST references are fixed and Move leaves them alone, so they are brought up to date after
      // the step.
      if (is.isBuilding()) FixOutputLASTs(is);
      return true;
    }
  }
  return false;
}

// Returns how many parameters found no object; a missing one counts once, without those below it.
// The set-up prunes an input card's tree when the sum is not 0.
uint32_t ResetDown(IS& is, uint16_t card, uint16_t r) {
  RuleState& rules = is.rules;
  if (!rules.rp(r).usable()) return 1;
  if (rules.rp(r).current && rules.rp(r).child == 0) return 0;
  const Card& record = is.lpCards[card];
  if (!is.DSOf(record)) return 0;
  DS& ds = *is.DSOf(record);
  // Usable without an object: on an output card this is a group still being built, whose children
  // are placed by what has been built since it began.
  if (!rules.rp(r).current) {
    if (record.isInput() || !is.isBuilding()) return 0;
    return OpenGroupPositioning(is, card).Run(r);
  }
  if (rules.rp(r).child == 0) return 0;
  const ItemRef object = GethpDI(ds, rules.rp(r).current);
  if (!object) return 0;
  const DI container = *object;
  const DIADDR address = object.address();
  std::vector<OpenGroup> groups;
  const StepCard stepCard = StepCardOf(is, card, groups);
  uint32_t missing = 0;
  for (uint16_t before = 0, c = rules.rp(r).child; c != 0; before = c, c = rules.rp(c).sibling) {
    RP& child = rules.rp(c);
    if (child.scope != rules.rp(r).scope || FollowsItsObject(rules, before)) continue;
    // The mark belongs to the previous container; left in place, it would make Move rewind a
    // parameter that has not moved in this one.
    child.first = {};
    child.current = GetContainedDI(stepCard, container, address, StepOf(is, child), WhichOf(child));
    rules.typeCursor[child.type] = child.current;
    child.flags.Assign(RPFlag::Unusable, !child.current);
    if (!child.current) {
      ++missing;
    } else if (child.child != 0) {
      missing += ResetDown(is, card, c);
    }
    RefindTwin(is, card, c);
  }
  return missing;
}

}  // namespace nexapi
