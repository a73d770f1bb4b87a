#include "validate/series.h"

#include <algorithm>
#include <utility>

#include "base/heap.h"
#include "storage/navigation.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

// The payload of a node of rule code, as far as the bytes given go.
ByteView PayloadOf(ByteView node) {
  if (node.size() < RuleNode::kHeadSize) return {};
  const size_t length = LoadBE16(node.data() + 2);
  return node.subspan(RuleNode::kHeadSize, std::min(length, node.size() - RuleNode::kHeadSize));
}

void MovePast(IS& is, ByteView node) {
  RuleNode& position = is.rules.lpRule;
  if (position && position.head() == node.data()) position = position.Inside();
}

// The type of the component that the top level is trying, or 0.
TypeId CurrentComponentType(const IS& is) {
  const LS& top = is.parser.levels.top();
  return top.wCurComp < top.wCompCount ? is.lpComps[top.wFirstComp + top.wCurComp].type : 0;
}

// Moves a series like an odometer: the innermost step goes on to the next occurrence inside the step before
// it, and when it has none, the step before moves on and the steps inside it begin again.
class SeriesWalk {
 public:
  explicit SeriesWalk(SERIES& series) : series_(series), steps_(series.steps), ds_(*series.ds) {}

  // Puts the outermost step on its first occurrence and finds the first whole path from there.
  bool Begin(TypeId component) {
    const TypeId outermost = steps_[0].type;
    ItemRef item = GethpDI(ds_, ds_.items.lastDI(outermost));
    if (!item || item->dwOffset < series_.dwStartOffset) return false;
    // For the component being validated, only the object just recorded for it counts.
    DIADDR earliest = item.address();
    if (outermost != component) {
      for (item = GetPreviousDI(std::move(item), series_.dwStartOffset); item;
           item = GetPreviousDI(std::move(item), series_.dwStartOffset)) {
        earliest = item.address();
      }
    }
    steps_[0].item = earliest;
    return Complete(1);
  }

  bool Advance() { return MoveOnFrom(steps_.size() - 1); }

 private:
  // The steps before `inner` stand on occurrences; gives the others theirs.
  bool Complete(size_t inner) {
    inner = Descend(inner);
    return inner == steps_.size() || MoveOnFrom(inner - 1);
  }

  // The first step from `step` outwards that has a further occurrence moves on, and those inside it begin
  // again. False when the outermost has none.
  bool MoveOnFrom(size_t step) {
    for (;;) {
      while (!MoveOn(step)) {
        if (step == 0) return false;
        --step;
      }
      const size_t empty = Descend(step + 1);
      if (empty == steps_.size()) return true;
      // The occurrence before has nothing of that step's type.
      step = empty - 1;
    }
  }

  // Puts the steps from `inner` on their first occurrences inside the step before. Returns the first that has
  // none, or the number of steps.
  size_t Descend(size_t inner) {
    while (inner < steps_.size() && FirstInside(inner)) ++inner;
    return inner;
  }

  bool MoveOn(size_t step) {
    ItemRef item = GethpDI(ds_, steps_[step].item);
    if (!item) return false;
    item = GetNextDI(std::move(item), step > 0 ? steps_[step - 1].item : DIADDR());
    if (!item) return false;
    steps_[step].item = item.address();
    return true;
  }

  bool FirstInside(size_t step) {
    const ItemRef container = GethpDI(ds_, steps_[step - 1].item);
    const ItemRef first = container ? Get1stContainedDI(container, steps_[step].type) : ItemRef();
    steps_[step].item = first.address();
    return bool(first);
  }

  SERIES& series_;
  std::vector<SeriesStep>& steps_;
  DS& ds_;
};

// The valid occurrences of the type recorded since `start`, and the last one, in recording order. The list
// made last is taken up where it holds, and only the occurrences recorded since are walked.
const std::vector<DIADDR>& OccurrencesSince(DS& ds, ItemRef last, TypeId type, uint32_t start) {
  ComponentOccurrences& known = ds.componentOccurrences;
  const DIADDR address = last.address();
  const bool holds =
      known.last && known.revision == ds.items.revision() && known.type == type && known.start == start;
  if (holds && known.last == address) return known.items;

  const bool lastInvalid = last->isInvalid();
  std::vector<DIADDR> later;  // latest first
  Push(later, address, Allocation::ItemList);
  bool joined = false;
  for (ItemRef item = GetPreviousDI(std::move(last), start); item;
       item = GetPreviousDI(std::move(item), start)) {
    if (holds && item.address() == known.last) {
      joined = true;
      break;
    }
    if (!item->isInvalid()) Push(later, item.address(), Allocation::ItemList);
  }
  if (!joined) {
    known.items.clear();
  } else if (known.lastInvalid) {
    known.items.pop_back();
  }
  Reserve(known.items, known.items.size() + later.size(), Allocation::ItemList);
  known.items.insert(known.items.end(), later.rbegin(), later.rend());
  known.type = type;
  known.start = start;
  known.last = address;
  known.lastInvalid = lastInvalid;
  known.revision = ds.items.revision();
  return known.items;
}

}  // namespace

std::optional<DILIST> InComp(IS& is, ByteView node) {
  MovePast(is, node);
  const ByteView payload = PayloadOf(node);
  if (payload.size() < sizeof(TypeId) || !is.lpCurDS) return std::nullopt;
  DS& ds = *is.lpCurDS;
  const TypeId type = LoadBE16(payload.data());
  const uint32_t start = is.parser.levels.top().dwStartOffset;

  ItemRef last = GethpDI(ds, ds.items.lastDI(type));
  if (!last || last->dwOffset < start) return std::nullopt;
  DILIST list{.wCard = is.parser.wCurCard, .wType = type};
  const std::vector<DIADDR>& items = OccurrencesSince(ds, std::move(last), type, start);
  Reserve(list.items, items.size(), Allocation::ItemList);
  list.items.assign(items.begin(), items.end());
  return list;
}

SERIES SetUpSeries(IS& is, ByteView node) {
  SERIES series{
      .wCard = is.parser.wCurCard, .ds = is.lpCurDS, .dwStartOffset = is.parser.levels.top().dwStartOffset};
  for (PathWords words(PayloadOf(node)); !words.done();) {
    const uint16_t word = words.Next();
    if (word == WordOf(PathMarker::NthOccurrence)) words.Next();
    if (!IsTypeNumber(word)) continue;
    Push(series.steps, SeriesStep{.type = word}, Allocation::SeriesCursor);
  }
  GetNextOccurrence(is, series, true);
  return series;
}

DIADDR GetNextInSeries(IS& is, SERIES& series) { return GetNextOccurrence(is, series, false); }

DIADDR GetNextOccurrence(IS& is, SERIES& series, bool first) {
  if (is.failed()) return {};
  if (first) {
    series.delivered = false;
    series.ended = !series.ds || series.steps.empty() || !SeriesWalk(series).Begin(CurrentComponentType(is));
    return series.ended ? DIADDR() : series.steps.back().item;
  }
  if (series.ended) return {};
  if (!series.delivered) {
    series.delivered = true;
  } else if (!SeriesWalk(series).Advance()) {
    series.ended = true;
    return {};
  }
  return series.steps.back().item;
}

}  // namespace nexapi
