// The set-up of a rule reads its code once, without evaluating anything. Every type path becomes a way down a
// tree of parameters per card, and paths with a common prefix share its parameters, so that a type is
// stepped once per combination however often the rule names it. Each parameter belongs to the innermost
// series function that all its uses lie in, or to the rule itself. At the end every parameter is put on its
// first occurrence.
#include <algorithm>

#include "mapping/rule_parms.h"
#include "storage/navigation.h"
#include "validate/item_info.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

// Reads the words of a path, which need not be aligned.
class PathReader {
 public:
  explicit PathReader(ByteView path) : path_(path) {}
  bool done() const { return path_.size() < 2; }
  uint16_t Peek() const { return done() ? 0 : LoadBE16(path_.data()); }
  uint16_t Next() {
    const uint16_t word = Peek();
    if (!done()) path_ = path_.subspan(2);
    return word;
  }

 private:
  ByteView path_;
};

bool IsSeriesFunction(Opcode op) {
  switch (op) {
    case Opcode::ALL:
    case Opcode::COUNT:
    case Opcode::EXTRACT:
    case Opcode::LOOKUP:
    case Opcode::MAX_OP:
    case Opcode::MIN_OP:
    case Opcode::OR:
    case Opcode::SUM:
    case Opcode::UNIQUE:
    case Opcode::CHOOSE:
    case Opcode::SEARCHUP:
    case Opcode::SEARCHDOWN:
    case Opcode::SERIESTOTEXT:
    case Opcode::SORTUP:
    case Opcode::SORTDOWN:
    case Opcode::CSERIESTOTEXT:
      return true;
    default:
      return false;
  }
}

bool IsRestricted(Opcode op) {
  switch (op) {
    case Opcode::GETFILENAME:
    case Opcode::DDEQUERY:
    case Opcode::EXIT:
    case Opcode::DBQUERY_OP:
    case Opcode::GETANDSET:
    case Opcode::RUN_OP:
    case Opcode::DBLOOKUP_OP:
    case Opcode::GETDIRECTORY:
    case Opcode::GETRESOURCENAME:
    case Opcode::OFFSET_OP:
    case Opcode::GET_OP:
    case Opcode::PUT_OP:
    case Opcode::FAIL:
    case Opcode::VALID:
    case Opcode::HANDLEIN:
    case Opcode::EXTERNAL_FUNC:
    case Opcode::JEXIT:
      return true;
    default:
      return false;
  }
}

// What one step of a path asks for.
struct StepWanted {
  TypeId type = 0;
  bool direct = true;
  bool fixed = false;
  uint16_t index = 0;
  bool floating = false;  // the next step is the floating component that follows this one's object
};

class ParmSetUp {
 public:
  ParmSetUp(IS& is, uint32_t codeLength)
      : is_(is), rules_(is.rules), start_(is.rules.lpRule), end_(start_.head() + codeLength) {}

  void Run() {
    ClearCards();
    rules_.lpSeriesResults.clear();
    rules_.scopePositions.resize(rules_.scopeBase + 1);
    rules_.openScopes.resize(rules_.openBase);
    rules_.currentScope = rules_.scopeBase;
    Walk();
    is_.rules.lpRule = start_;
    if (rootLost_) {
      // The rule is left with nothing to stand on.
      for (size_t r = firstMade_; r < rules_.parms.size(); ++r) rules_.parms[r].flags.Set(RPFlag::Unusable);
      return;
    }
    for (const uint16_t card : cards_) Position(card);
  }

 private:
  void ClearCards() {
    const uint16_t map = is_.output.MapLS.wMap;
    if (map < rules_.lpOutCounts.size()) rules_.lpOutCounts[map] = 0;
    const uint16_t base = map < is_.lpMaps.size() ? is_.lpMaps[map].firstRP : 0;
    rules_.parms.resize(size_t{base} + 1);
    firstMade_ = rules_.parms.size();
    for (const uint16_t card : cards_) {
      CardParms& parms = rules_.cards[card];
      parms.first = parms.top = 0;
      parms.lastRefs.clear();
    }
  }

  void Walk() {
    RuleNode node = start_;
    while (node && node.head() < end_ && !rootLost_) {
      if (std::find(memberLists_.begin(), memberLists_.end(), node) != memberLists_.end())
        PushOpEnt(is_, node);
      Act(node);
      node = node.Inside();
      CloseScopesEndingAt(node);
    }
  }

  void Act(RuleNode node) {
    const Opcode op = node.opcode();
    if (IsRestricted(op)) {
      if (is_.map().Has(MapFlag::Strict)) is_.error.Raise(RunCode::FunctionNotAllowed);
      return;
    }
    if (IsSeriesFunction(op)) return PushOpEnt(is_, node);
    switch (op) {
      case Opcode::TYPE_NAME:
        return EnterPath(node.payload());
      case Opcode::REJECT_OP:
      case Opcode::COUNTABS:
        PushOpEnt(is_, node);
        invalidPending_ = true;
        return;
      case Opcode::ISERROR:
        invalidPending_ = true;
        return;
      case Opcode::MEMBER_OP:
        memberLists_.push_back(node.Inside().After());
        return;
      default:
        return;
    }
  }

  void CloseScopesEndingAt(RuleNode position) {
    auto& open = rules_.openScopes;
    while (open.size() > rules_.openBase && open.back().end == position) {
      open.pop_back();
      rules_.currentScope = open.size() > rules_.openBase ? open.back().position : rules_.scopeBase;
    }
  }

  uint32_t CurrentScope() const { return rules_.currentScope == rules_.scopeBase ? 0 : rules_.currentScope; }

  // The scope that encloses both the parameter's uses and the current one.
  uint32_t EnclosingScope(uint32_t scope) const {
    const auto& open = rules_.openScopes;
    for (size_t i = open.size(); i > rules_.openBase; --i) {
      if (open[i - 1].position <= scope)
        return open[i - 1].position == rules_.scopeBase ? 0 : open[i - 1].position;
    }
    return 0;
  }

  void EnterPath(ByteView path) {
    PathReader words(path);
    const bool mapRule = is_.isBuilding();
    const uint16_t card = mapRule ? words.Next() : is_.parser.wCurCard;
    if (card >= is_.lpCards.size() || !cards_.Contains(card)) {
      invalidPending_ = false;
      return;
    }
    if (!PrepareCardOperand(card, !words.done())) {
      rootLost_ = true;
      return;
    }
    if (words.done()) return;
    if (words.Peek() == WordOf(PathMarker::AnyOccurrence)) {
      words.Next();
      FloatingFromRoot(card, words);
      return;
    }

    uint16_t parent = 0;
    uint16_t list = rules_.cards[card].first;
    uint16_t floatingFrom = 0;  // the parameter whose step named a floating component
    uint16_t last = 0;
    while (!words.done()) {
      const StepWanted wanted = ReadStep(words);
      if (wanted.type == 0) break;
      uint16_t match = Find(list, wanted, floatingFrom != 0);
      if (match != 0) {
        RP& rp = rules_.rp(match);
        rp.flags.Set(RPFlag::Shared);
        if (rp.scope != CurrentScope()) rp.scope = EnclosingScope(rp.scope);
      } else {
        match = Add(card, parent, floatingFrom, wanted);
      }
      if (wanted.floating) rules_.rp(match).flags.Set(RPFlag::HasTwin);
      last = match;
      if (wanted.floating) {
        // The floating component is the sibling of the object, under the same parent.
        floatingFrom = match;
        list = match;
      } else {
        floatingFrom = 0;
        parent = match;
        list = rules_.rp(match).child;
      }
    }
    if (invalidPending_ && last != 0) rules_.rp(last).flags.Set(RPFlag::AdmitsInvalid);
    invalidPending_ = false;
  }

  StepWanted ReadStep(PathReader& words) const {
    StepWanted wanted;
    uint16_t word = words.Next();
    if (word == WordOf(PathMarker::AnyLevel)) {
      wanted.direct = false;
      word = words.Next();
    }
    if (!IsTypeNumber(word) || word >= types_) return {};
    wanted.type = word;
    switch (static_cast<PathMarker>(words.Peek())) {
      case PathMarker::NthOccurrence:
        words.Next();
        wanted.fixed = true;
        wanted.index = words.Next();
        break;
      case PathMarker::FirstValid:
        words.Next();
        wanted.fixed = true;
        wanted.index = 1;
        break;
      case PathMarker::PreviousValid:
        words.Next();
        wanted.fixed = true;
        wanted.index = kLastIndex;
        break;
      case PathMarker::AnyOccurrence:
        words.Next();
        wanted.floating = true;
        break;
      default:
        break;
    }
    return wanted;
  }

  // Among the list, or after a floating marker among the siblings that follow the marked parameter.
  uint16_t Find(uint16_t list, const StepWanted& wanted, bool afterFloating) {
    for (uint16_t at = afterFloating ? rules_.rp(list).sibling : list; at != 0; at = rules_.rp(at).sibling) {
      const RP& rp = rules_.rp(at);
      if (rp.type != wanted.type || rp.is(RPFlag::Direct) != wanted.direct) continue;
      if (rp.is(RPFlag::Fixed) != wanted.fixed || (wanted.fixed && rp.index != wanted.index)) continue;
      return at;
    }
    return 0;
  }

  uint16_t Add(uint16_t card, uint16_t parent, uint16_t floatingFrom, const StepWanted& wanted) {
    const uint16_t added = GetRuleParm(is_);
    RP& rp = rules_.rp(added);
    rp.type = wanted.type;
    rp.scope = CurrentScope();
    if (wanted.direct) rp.flags.Set(RPFlag::Direct);
    if (wanted.fixed) {
      rp.flags.Set(RPFlag::Fixed);
      rp.index = wanted.index;
    }
    if (floatingFrom != 0) {
      const RP& origin = rules_.rp(floatingFrom);
      rp.parent = origin.parent;
      if (origin.is(RPFlag::FirstLevel)) {
        rp.flags.Set(RPFlag::FirstLevel);
        rp.twinOrigin = floatingFrom;
      }
      rp.sibling = origin.sibling;
      rules_.rp(floatingFrom).sibling = added;
    } else if (parent == 0) {
      rp.flags.Set(RPFlag::FirstLevel);
      rp.parent = card;
      AppendSibling(rules_.cards[card].first, added);
    } else {
      rp.parent = parent;
      AppendSibling(rules_.rp(parent).child, added);
    }
    // ISERROR and its kin look at invalid objects from the top of the path down.
    if (rp.is(RPFlag::FirstLevel) && invalidPending_) rp.flags.Set(RPFlag::AdmitsInvalid);
    if (wanted.fixed && wanted.index == kLastIndex && !is_.lpCards[card].isInput())
      rules_.cards[card].lastRefs.push_back(added);
    return added;
  }

  void AppendSibling(uint16_t& head, uint16_t added) {
    uint16_t* link = &head;
    while (*link != 0) link = &rules_.rp(*link).sibling;
    *link = added;
  }

  // A path that begins with a floating component: a parameter for the card's root object, and beside it one
  // for the floating component that follows it.
  void FloatingFromRoot(uint16_t card, PathReader& words) {
    StepWanted wanted = ReadStep(words);
    if (wanted.type == 0) return;
    const Card& record = is_.lpCards[card];
    const uint16_t root = GetRuleParm(is_);
    {
      RP& rp = rules_.rp(root);
      rp.type = record.rootType;
      rp.flags = {RPFlag::FirstLevel, RPFlag::HasTwin, RPFlag::Fixed};
      rp.index = 1;
      rp.parent = card;
      rp.current = record.diRoot;
      rp.twinOrigin = root;
      rp.scope = CurrentScope();
      AppendSibling(rules_.cards[card].first, root);
    }
    wanted.fixed = false;
    wanted.floating = false;
    Add(card, 0, root, wanted);
    invalidPending_ = false;
  }

  // The operand of the card's whole data, which the stepping searches in. False when the card's recorded
  // root object cannot be fetched.
  bool PrepareCardOperand(uint16_t index, bool hasSteps) {
    Card& card = is_.lpCards[index];
    if (card.wOperand) return true;
    DS* ds = is_.DSOf(card);
    if (!ds) return true;
    Operand& operand = BindCardOperand(is_, card, *ds);
    if (card.flags.Has(CardFlag::RootIsItem)) {
      operand.flags.Set(OperandFlag::Value);
      SetItemInfo(is_, &is_.type(card.rootType), operand);
    } else {
      operand.form = Form::Text;
    }
    if (hasSteps && card.diRoot) {
      const ItemRef root = GethpDI(*ds, card.diRoot);
      if (!root) return false;
      operand.offset = root->dwOffset;
      operand.length = root->dwLength;
    }
    return true;
  }

  // Puts every parameter of the card on its first occurrence.
  void Position(uint16_t card) {
    CardParms& parms = rules_.cards[card];
    if (parms.first == 0) return;
    if (!is_.DSOf(is_.lpCards[card])) {
      for (uint16_t r = parms.first; r != 0; r = rules_.rp(r).sibling)
        rules_.rp(r).flags.Set(RPFlag::Unusable);
      return;
    }
    std::vector<OpenGroup> groups;
    const StepCard stepCard = StepCardOf(is_, card, groups);
    for (uint16_t r = parms.first; r != 0; r = rules_.rp(r).sibling) PositionFirstLevel(stepCard, card, r);
    uint32_t missing = 0;
    for (uint16_t r = parms.first; r != 0; r = rules_.rp(r).sibling) missing += ResetDown(is_, card, r);
    if (missing != 0 && is_.lpCards[card].isInput()) {
      if (DS* ds = is_.DSOf(is_.lpCards[card])) Prune(*ds, parms.first);
    }
    parms.top = FirstOfScope0(parms.first);
  }

  // Takes out of the tree the parameters of types that the card holds nothing of, and the groups that are
  // left with nothing to step below them, so that the stepping does not go through their combinations in
  // vain. False once a first-level parameter has no objects: then the rule finds none anyway.
  bool Prune(DS& ds, uint16_t& head) {
    for (uint16_t* link = &head; *link != 0;) {
      RP& rp = rules_.rp(*link);
      const bool noObjects = !ds.items.firstDI(rp.type);
      if (rp.is(RPFlag::FirstLevel) && noObjects) return false;
      if (!rp.usable() && noObjects) {
        *link = rp.sibling;
        continue;
      }
      if (rp.child != 0) {
        if (!Prune(ds, rp.child)) return false;
        if (rp.child == 0 && !rp.is(RPFlag::Shared) && !rp.is(RPFlag::FirstLevel)) {
          *link = rp.sibling;
          continue;
        }
      }
      link = &rp.sibling;
    }
    return true;
  }

  void PositionFirstLevel(const StepCard& stepCard, uint16_t card, uint16_t r) {
    RP& rp = rules_.rp(r);
    if (!rp.is(RPFlag::FirstLevel)) return;
    const Card& record = is_.lpCards[card];
    DS* ds = is_.DSOf(record);
    if (!ds) {
      rp.flags.Set(RPFlag::Unusable);
      return;
    }
    if (rp.twinOrigin != 0 && rp.twinOrigin != r && !rp.is(RPFlag::HasTwin)) {
      rp.current = FindComment(is_, *ds, {}, rules_.rp(rp.twinOrigin).current, rp.type);
    } else if (rp.twinOrigin == r) {
      return;  // the root object of a floating component, which stays where it is
    } else {
      const Operand* whole = record.wOperand.get();
      const uint32_t lo = whole ? whole->offset : 0;
      const uint32_t length = whole ? whole->length : 0;
      const uint32_t hi = length != 0 ? lo + length : 0;
      if (is_.isBuilding() || rp.is(RPFlag::Fixed)) {
        rp.current = GetFirstDI(stepCard, lo, hi, WhichOf(rp), StepOf(is_, rp));
      } else {
        rp.current =
            GetFirstDI(stepCard, is_.parser.levels.top().dwStartOffset, 0, kLastOccurrence, StepOf(is_, rp));
      }
    }
    rp.first = {};
    rules_.typeCursor[rp.type] = rp.current;
    if (rp.current) {
      rp.flags.Clear(RPFlag::Unusable);
      return;
    }
    const Operand* whole = record.wOperand.get();
    const uint32_t lo = whole ? whole->offset : 0;
    const uint64_t hi = whole && whole->length != 0 ? uint64_t{lo} + whole->length : UINT64_MAX;
    const bool beingBuilt = !record.isInput() && is_.isBuilding() && TypeIsOpen(is_, rp.type, lo, hi);
    rp.flags.Assign(RPFlag::Unusable, !beingBuilt);
  }

  uint16_t FirstOfScope0(uint16_t from) const {
    for (uint16_t at = from; at != 0; at = rules_.rp(at).sibling) {
      if (rules_.rp(at).scope == 0) return at;
      if (const uint16_t below = FirstOfScope0(rules_.rp(at).child)) return below;
    }
    return 0;
  }

  IS& is_;
  RuleState& rules_;
  const RuleNode start_;
  const uint8_t* const end_;
  const size_t types_ = is_.map().types.size();
  RuleCardList cards_ = RuleCards(is_);
  std::vector<RuleNode> memberLists_;
  bool invalidPending_ = false;
  size_t firstMade_ = 1;   // the first parameter of this rule
  bool rootLost_ = false;  // a card's root object could not be fetched: the set-up ends there
};

}  // namespace

void SetUpRuleParms(IS& is, uint32_t codeLength) { ParmSetUp(is, codeLength).Run(); }

}  // namespace nexapi
