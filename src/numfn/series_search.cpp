#include "numfn/series_search.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/heap.h"
#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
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
    // The key's own parameter may stand on nothing yet, as when the first member has no key: the members
    // are positioned one by one below.
    const uint16_t last = key_.opcode() == Opcode::TYPE_NAME ? FindParmOfPath(is_, path) : 0;
    if (!ds_ || last == 0) return is_.NewNone();
    // The key's parameters from the top of its path down.
    std::vector<uint16_t> chain;
    for (uint16_t at = last; at != 0; at = rules_.rp(at).is(RPFlag::FirstLevel) ? 0 : rules_.rp(at).parent)
      chain.insert(chain.begin(), at);
    size_t level = 0;
    // The levels that hold the series are those of outer series: the search needs them placed.
    for (; level < chain.size() && rules_.rp(chain[level]).scope != scope_; ++level) {
      if (!rules_.rp(chain[level]).usable()) return is_.NewNone();
    }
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
  // A list made by an earlier search of the same level and container is taken as it is, unless the card's
  // items have changed or the container has gained objects of the level since: recordings only ever add to
  // the end, and so the first member stays. An empty container is looked at again.
  SearchList* Members(uint16_t r) {
    const std::optional<Container> container = ContainerOf(is_, card_, rules_.rp(r));
    if (!container) return nullptr;
    const ByteView path = key_.payload();
    // The card being validated or built may yet change the objects listed, not only add to them.
    const bool settled = ds_ != is_.lpCurDS;
    const SearchListPlace place{.card = card_,
                                .level = rules_.rp(r).type,
                                .container = settled ? container->address : DIADDR(),
                                .keyPath = path};
    auto found = rules_.lpSearchCache.find(place);
    if (found == rules_.lpSearchCache.end()) {
      SearchListKey key{.card = place.card,
                        .level = place.level,
                        .container = place.container,
                        .keyPath = std::vector<uint8_t>(path.begin(), path.end())};
      found = rules_.lpSearchCache.emplace(std::move(key), nullptr).first;
    }
    std::unique_ptr<SearchList>& kept = found->second;
    SearchList* list = kept.get();
    if (list && list->busy) {
      // A search in the value of a search over the same level: it makes a list of its own.
      own_ = std::make_unique<SearchList>();
      list = own_.get();
    } else if (list) {
      if (settled && list->ds == ds_ && list->revision == ds_->items.revision() &&
          list->container == container->address && list->last && !NextAfter(list->last, *container)) {
        return list;
      }
    } else {
      kept = std::make_unique<SearchList>();
      list = kept.get();
    }
    *list = SearchList{.ds = ds_, .revision = ds_->items.revision()};
    return Fill(*list, *container, G1CDI(is_, *container, rules_.rp(r), card_), r);
  }

  DIADDR NextAfter(DIADDR object, const Container& container) {
    if (!object) return {};
    ItemRef item = GethpDI(*ds_, object);
    if (!item) return {};
    item = GetNextDI(std::move(item), container.address);
    return item ? item.address() : DIADDR();
  }

  // Keeps the key of the member just listed, or, when there is no room for it, none at all.
  void HoldKey(SearchList& list, Operand& key) {
    try {
      const ByteView bytes = key.isMP() ? ByteView() : is_.GetDataPtr(key);
      const std::optional<CharSet> bytewise = ByteOrderedSet(is_, key, bytes);
      list.keys.Hold(key, bytes, bytewise);
      Push(list.heads, HeadOf(bytes, bytewise), Allocation::Buffer);
    } catch (const OutOfMemory&) {
      list.keys = HeldValues();
      list.heads = {};
      list.keysHeld = false;
    }
  }

  static SearchList::Head HeadOf(ByteView bytes, std::optional<CharSet> bytewise) {
    if (!bytewise) return {};
    return {.head = nexapi::HeadOf(bytes, *bytewise),
            .size = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 9)),
            .bytewise = true,
            .set = *bytewise};
  }

  SearchList* Fill(SearchList& list, const Container& container, DIADDR first, uint16_t r) {
    const Busy busy(list);
    list.container = container.address;
    list.first = first;
    for (ItemRef item = GethpDI(*ds_, first); item; item = GetNextDI(std::move(item), container.address)) {
      const DIADDR object = item.address();
      item.Release();
      list.last = object;
      StandOn(r, object);
      Value key = Evaluate(key_);
      if (is_.failed()) return nullptr;
      if (key && !TreatLikeNone(*key)) {
        Push(list.members, object, Allocation::ItemList);
        if (list.keysHeld) HoldKey(list, *key);
      }
      item = GethpDI(*ds_, object);
    }
    return &list;
  }

  // The member whose key equals the value; none when there is none, `chosen_` then naming the member to
  // go on in one level down.
  std::optional<DIADDR> SearchLevel(uint16_t r) {
    chosen_ = {};
    SearchList* list = Members(r);
    if (!list) return std::nullopt;
    if (list->members.empty()) {
      // No member of the level has a key of its own, as a group that holds the series does when the
      // series' first member has none: the search goes on inside the first of them.
      chosen_ = list->first;
      return std::nullopt;
    }
    const Busy busy(*list);
    const std::vector<DIADDR>& members = list->members;
    const size_t lastIndex = members.size() - 1;
    size_t step = 1;
    while (step * 2 <= members.size()) step *= 2;
    size_t index = step - 1;
    Value key = is_.GetOperand();
    // With the keys at hand, a probe needs no member to stand on unless the value might read it.
    const bool apart = list->keysHeld && ReadsAnotherCard(value_);
    Value value;
    std::optional<BytewiseValue> bytewise;
    if (apart) {
      value = EvaluateValue();
      bytewise = BytewiseOf(*value);
    }
    for (;;) {
      std::optional<Order> order = bytewise ? BytewiseOrder(*list, index, *bytewise) : std::nullopt;
      if (!order) {
        if (!apart) StandOn(r, members[index]);
        if (list->keysHeld) {
          list->keys.Restore(static_cast<uint32_t>(index), *key);
        } else {
          key = Evaluate(key_);
          if (!key) return std::nullopt;
        }
        // A comparison may change either side: each probe meets the value as it was read.
        Value probed = apart ? CopyOf(*value) : EvaluateValue();
        order = DoCompare(is_, *key, *probed);
        if (is_.failed()) return std::nullopt;
      }
      if (order == Order::Equal) return members[index];
      const bool up = ascending_ ? order == Order::Less : order == Order::Greater;
      step /= 2;
      if (up) {
        while (step != 0 && index + step > lastIndex) step /= 2;
      }
      if (step == 0) {
        // One level down, in the last member probed after a move up, else in the one before it.
        chosen_ = members[up || index == 0 ? index : index - 1];
        return std::nullopt;
      }
      index = up ? index + step : index - step;
    }
  }

  // A value that orders by its bytes alone against keys of its set, as read once for the probes of a level,
  // and its head.
  struct BytewiseValue {
    Value copy;  // holds the bytes
    ByteView bytes;
    SearchList::Head head;
  };

  std::optional<BytewiseValue> BytewiseOf(const Operand& value) {
    BytewiseValue read{.copy = CopyOf(value)};
    read.bytes = read.copy->isMP() ? ByteView() : is_.GetDataPtr(*read.copy);
    read.head = HeadOf(read.bytes, ByteOrderedSet(is_, *read.copy, read.bytes));
    if (!read.head.bytewise) return std::nullopt;
    return read;
  }

  // The order of a key against such a value, as DoCompare gives it, where their bytes tell it: mostly by the
  // heads alone. Nothing for a key of another set, or where a byte of the value might be a pattern code.
  std::optional<Order> BytewiseOrder(const SearchList& list, size_t index, const BytewiseValue& value) const {
    const SearchList::Head& key = list.heads[index];
    if (!key.bytewise || key.set != value.head.set) return std::nullopt;
    const CompareMode mode = is_.values.match.byCompareMode;
    if (const std::optional<Order> order =
            CompareHeads(key.head, key.size, value.head.head, value.head.size, key.set, mode))
      return order;
    return CompareByteOrdered(list.keys.BytesOf(static_cast<uint32_t>(index)), value.bytes, key.set, mode);
  }

  // Whether the node reads an object of another card than the one searched, which no probe moves; reading it
  // has no effect of its own, and so it is read once for all the probes of a level.
  bool ReadsAnotherCard(RuleNode node) const {
    const ByteView path = node.payload();
    return node.opcode() == Opcode::TYPE_NAME && is_.isBuilding() && path.size() >= 2 &&
           LoadBE16(path.data()) != card_;
  }

  Value EvaluateValue() {
    Value value = Evaluate(value_);
    return value ? std::move(value) : is_.NewNone();
  }

  Value CopyOf(const Operand& value) {
    Value copy = is_.GetOperand();
    copy->CopyFrom(value, is_.pool);
    return copy;
  }

  Value ResultAt(uint16_t r, DIADDR object) {
    StandOn(r, object);
    Value result = Evaluate(result_);
    return result ? std::move(result) : is_.NewNone();
  }

  // Marks a list as searched for as long as it lives.
  class Busy {
   public:
    explicit Busy(SearchList& list) : list_(list) { list_.busy = true; }
    ~Busy() { list_.busy = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

   private:
    SearchList& list_;
  };

  IS& is_;
  RuleState& rules_;
  const RuleNode result_;
  const RuleNode key_;
  const RuleNode value_;
  const bool ascending_;
  uint32_t scope_ = 0;
  uint16_t card_ = 0;
  DS* ds_ = nullptr;
  DIADDR chosen_;
  std::unique_ptr<SearchList> own_;  // a list that a search around this one is using is not touched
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
