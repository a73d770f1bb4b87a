#include "numfn/series_search.h"

#include <vector>

#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
#include "numfn/held_values.h"
#include "storage/navigation.h"
#include "textfn/comparison.h"

namespace nexapi {
namespace {

class SeriesSearch {
 public:
  SeriesSearch(IS& is, RuleNode node, bool ascending)
      : is_(is),
        rules_(is.rules),
        result_(node.Inside()),
        key_(result_.After()),
        value_(key_.After()),
        ascending_(ascending) {}

  // None for no operand.
  Value Run(uint32_t scope) {
    scope_ = scope;
    const ByteView path = key_.payload();
    card_ = is_.isBuilding() ? (path.size() >= 2 ? LoadBE16(path.data()) : UINT16_MAX) : is_.parser.wCurCard;
    ds_ = card_ < is_.lpCards.size() ? is_.DSOf(is_.lpCards[card_]) : nullptr;
    const uint16_t last = key_.opcode() == Opcode::TYPE_NAME ? GetParmData(is_, path, false) : 0;
    if (!ds_ || last == 0) return is_.NewNone();
    // The key's parameters from the top of its path down.
    std::vector<uint16_t> chain;
    for (uint16_t at = last; at != 0; at = rules_.rp(at).is(RPFlag::FirstLevel) ? 0 : rules_.rp(at).parent)
      chain.insert(chain.begin(), at);
    size_t level = 0;
    while (level < chain.size() && rules_.rp(chain[level]).scope != scope_) ++level;
    if (level == chain.size()) return CompareOnce();
    for (; level < chain.size(); ++level) {
      if (rules_.rp(chain[level]).scope != scope_) continue;
      const std::optional<DIADDR> found = SearchLevel(chain[level]);
      if (is_.failed()) return is_.NewNone();
      if (found) return ResultAt(chain[level], *found);
      if (!chosen_) break;
      StandOn(chain[level], chosen_);
    }
    return is_.NewNone();
  }

 private:
  struct Member {
    DIADDR object;
    uint32_t key;  // in keys_
  };

  // A key that belongs to an outer series is compared once.
  Value CompareOnce() {
    Value key = Evaluate(key_);
    if (!key || TreatLikeNone(*key)) return is_.NewNone();
    Value value = Evaluate(value_);
    if (!value) value = is_.NewNone();
    if (DoCompare(is_, *key, *value) != Order::Equal) return is_.NewNone();
    return Evaluate(result_);
  }

  Value Evaluate(RuleNode node) {
    rules_.lpRule = node;
    return FindOperand(is_);
  }

  void StandOn(uint16_t r, DIADDR object) {
    RP& rp = rules_.rp(r);
    rp.current = object;
    rules_.typeCursor[rp.type] = object;
    rp.flags.Clear(RPFlag::Unusable);
    ResetDown(is_, card_, r);
  }

  // The members of the level inside its container, each with its key; those whose key is NONE are left out.
  std::vector<Member> Members(uint16_t r) {
    std::vector<Member> members;
    const std::optional<Container> container = ContainerOf(is_, card_, rules_.rp(r));
    if (!container) return members;
    const DIADDR first = G1CDI(is_, *container, rules_.rp(r), card_);
    for (ItemRef item = GethpDI(*ds_, first); item; item = GetNextDI(std::move(item), container->address)) {
      const DIADDR object = item.address();
      item.Release();
      StandOn(r, object);
      Value key = Evaluate(key_);
      if (is_.failed()) break;
      if (!key || TreatLikeNone(*key)) {
        item = GethpDI(*ds_, object);
        continue;
      }
      members.push_back({object, keys_.Hold(is_, *key)});
      item = GethpDI(*ds_, object);
    }
    return members;
  }

  // The member whose key equals the value; none when there is none, `chosen_` then naming the member to
  // go on in one level down.
  std::optional<DIADDR> SearchLevel(uint16_t r) {
    chosen_ = {};
    const std::vector<Member> members = Members(r);
    if (members.empty()) return std::nullopt;
    const size_t lastIndex = members.size() - 1;
    size_t step = 1;
    while (step * 2 <= members.size()) step *= 2;
    size_t index = step - 1;
    Value key = is_.GetOperand();
    for (;;) {
      keys_.Restore(members[index].key, *key);
      StandOn(r, members[index].object);
      Value value = Evaluate(value_);
      if (!value) value = is_.NewNone();
      const Order order = DoCompare(is_, *key, *value);
      if (is_.failed()) return std::nullopt;
      if (order == Order::Equal) return members[index].object;
      const bool up = ascending_ ? order == Order::Less : order == Order::Greater;
      step /= 2;
      if (up) {
        while (step != 0 && index + step > lastIndex) step /= 2;
      }
      if (step == 0) {
        // One level down, in the last member probed after a move up, else in the one before it.
        chosen_ = members[up || index == 0 ? index : index - 1].object;
        return std::nullopt;
      }
      index = up ? index + step : index - step;
    }
  }

  Value ResultAt(uint16_t r, DIADDR object) {
    StandOn(r, object);
    Value result = Evaluate(result_);
    return result ? std::move(result) : is_.NewNone();
  }

  IS& is_;
  RuleState& rules_;
  const RuleNode result_;
  const RuleNode key_;
  const RuleNode value_;
  const bool ascending_;
  uint32_t scope_ = 0;
  uint16_t card_ = 0;
  DS* ds_ = nullptr;
  HeldValues keys_;
  DIADDR chosen_;
};

}  // namespace

Value SearchSeries(IS& is, RuleNode node, bool ascending) {
  RuleState& rules = is.rules;
  uint32_t scope = 0;
  for (uint32_t number = rules.scopeCount(); number > rules.scopeBase && scope == 0; --number) {
    if (rules.scopePositions[number] == node) scope = number;
  }
  Value result;
  if (scope != 0) {
    // Only the positions count: the series puts its parameters on their first occurrences.
    const SeriesRPs positioned = InitializeSeriesRPs(is, node);
    result = SeriesSearch(is, node, ascending).Run(scope);
  }
  rules.lpRule = node.After();
  return result;
}

}  // namespace nexapi
