// The scopes of a rule's series functions. Each series function steps the parameters used only inside it
// through their combinations while the rule's own parameters stay where they are. The set-up numbers the
// scopes as it meets them; a series function finds its scope again by its node.
#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

// Puts the parameters of one scope on their first occurrences, and lists where each card steps.
class SeriesStart {
 public:
  SeriesStart(IS& is, uint32_t scope) : is_(is), rules_(is.rules), scope_(scope) {}

  SeriesRPs Run() {
    for (const uint16_t card : RuleCards(is_)) {
      if (!is_.DSOf(is_.lpCards[card]) || rules_.cards[card].first == 0) continue;
      card_ = card;
      paired_ = false;
      Walk(rules_.cards[card].first);
    }
    return std::move(pairs_);
  }

 private:
  // Depth first, children before siblings; a parameter of another scope is passed through to its children.
  // A floating component is left where its object's re-finding put it.
  void Walk(uint16_t from) {
    for (uint16_t before = 0, n = from; n != 0; before = n, n = rules_.rp(n).sibling) {
      if (FollowsItsObject(rules_, before)) continue;
      if (rules_.rp(n).scope == scope_) {
        Position(n);
      } else {
        Walk(rules_.rp(n).child);
      }
    }
  }

  void Position(uint16_t n) {
    RP& rp = rules_.rp(n);
    rp.first = {};
    const bool keeps = rp.is(RPFlag::Fixed) && rp.current;
    bool beingBuilt = false;
    if (!(keeps && rp.is(RPFlag::FirstLevel))) {
      if (const std::optional<Container> container = ContainerFor(rp)) {
        std::vector<OpenGroup> groups;
        rp.current = GetContainedDI(StepCardOf(is_, card_, groups), container->item, container->address,
                                    StepOf(is_, rp), WhichOf(rp));
        rules_.typeCursor[rp.type] = rp.current;
      } else if (!keeps) {
        beingBuilt = FromStart(rp);
      }
    }
    if (rp.current || beingBuilt) {
      rp.flags.Clear(RPFlag::Unusable);
      RefindTwin(is_, card_, n);
      ResetDown(is_, card_, n);
      if (!paired_) pairs_.push_back({card_, n});
      paired_ = true;
    } else if (!(rp.is(RPFlag::Fixed) && rp.index > 1)) {
      rp.flags.Set(RPFlag::Unusable);
    }
  }

  // What the parameter's occurrences lie in: none for a group still being built, and for the card that is
  // being validated or built. An input card whose root is not recorded is searched as a whole.
  std::optional<Container> ContainerFor(const RP& rp) {
    const Card& card = is_.lpCards[card_];
    DS& ds = *is_.DSOf(card);
    const DIADDR address = rp.is(RPFlag::FirstLevel) ? card.diRoot : rules_.rp(rp.parent).current;
    if (address) {
      if (const ItemRef item = GethpDI(ds, address)) return Container{*item, address};
    }
    if (rp.is(RPFlag::FirstLevel) && is_.isBuilding() && card.isInput()) return WholeCard(is_, card_);
    return std::nullopt;
  }

  // The first occurrence among those recorded since the card or the current level began; true when there is
  // none yet but it is being built.
  bool FromStart(RP& rp) {
    const Card& card = is_.lpCards[card_];
    DS& ds = *is_.DSOf(card);
    rp.current = {};
    if (is_.isBuilding() && card.isInput()) return false;
    const Operand* whole = card.wOperand.get();
    const uint32_t start =
        is_.isBuilding() ? (whole ? whole->offset : 0) : is_.parser.levels.top().dwStartOffset;
    const uint64_t end = whole && whole->length != 0 ? uint64_t{whole->offset} + whole->length : UINT64_MAX;
    ItemRef item;
    if (rp.is(RPFlag::Fixed) && rp.index == kLastIndex) {
      item = GethpDI(ds, ds.items.lastDI(rp.type));
      if (item && item->dwOffset < start) item.Release();
    } else if (start == 0) {
      item = GethpDI(ds, ds.items.firstDI(rp.type));
    } else {
      item = GethpDI(ds, FirstBuiltSince(is_, ds, rp.type, start).first);
    }
    // The n-th occurrence is n - 1 steps on from the first.
    const uint16_t wanted = rp.is(RPFlag::Fixed) && rp.index > 1 ? rp.index : 1;
    uint16_t found = item ? 1 : 0;
    while (item && found < wanted) {
      item = GetNextDI(std::move(item));
      if (item) ++found;
    }
    if (item) {
      rp.current = item.address();
      rules_.typeCursor[rp.type] = rp.current;
      return false;
    }
    rules_.typeCursor[rp.type] = {};
    // One short: that occurrence may be the one being built.
    return found + 1 == wanted && TypeIsOpen(is_, rp.type, start, end);
  }

  IS& is_;
  RuleState& rules_;
  const uint32_t scope_;
  uint16_t card_ = 0;
  bool paired_ = false;
  SeriesRPs pairs_;
};

}  // namespace

void PushOpEnt(IS& is, RuleNode node) {
  RuleState& rules = is.rules;
  rules.scopePositions.push_back(node);
  const uint32_t number = rules.scopeCount();
  RuleNode end;
  switch (node.opcode()) {
    case Opcode::SEARCHUP:
    case Opcode::SEARCHDOWN:
      end = node.Inside().After(1);
      break;
    case Opcode::CHOOSE:
      end = node.Inside().After();
      break;
    default:
      end = node.After();
      break;
  }
  rules.openScopes.push_back({end, number});
  rules.currentScope = number;
}

SeriesRPs InitializeSeriesRPs(IS& is, RuleNode node) {
  RuleState& rules = is.rules;
  for (uint32_t number = rules.scopeCount(); number > rules.scopeBase; --number) {
    if (rules.scopePositions[number] == node) return SeriesStart(is, number).Run();
  }
  return {};
}

bool UpdateSeriesRPs(IS& is, SeriesRPs& list) {
  RuleState& rules = is.rules;
  for (const SeriesPair& pair : list) {
    if (GetNextRuleParm(is, pair.card, pair.rp)) return true;
    RP& rp = rules.rp(pair.rp);
    if (rp.first) {
      rp.current = rp.first;
      rp.first = {};
      rules.typeCursor[rp.type] = rp.current;
    }
    ResetDown(is, pair.card, pair.rp);
  }
  list.clear();
  return false;
}

}  // namespace nexapi
