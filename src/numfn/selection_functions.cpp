// EXTRACT, LOOKUP, UNIQUE, REJECT, SORTUP and SORTDOWN: a series made once, at the first evaluation of the
// function, and handed out one object per evaluation. LOOKUP makes its series again at every evaluation and
// hands out its first object.
#include <algorithm>

#include "base/heap.h"
#include "functions/rule_functions.h"
#include "numfn/selection.h"

namespace nexapi {
namespace {

Value HandOut(IS& is, const Selection& selection, DIADDR object, const KeptBytes& kept, size_t place) {
  StandOn(is, selection, object);
  Value value = ValueOf(is, selection, object, &kept, place);
  return value ? std::move(value) : is.NewNone();
}

}  // namespace

Value SPF1(Arguments& args) {
  IS& is = args.is;
  const RuleNode node = args.node();
  std::vector<SeriesResult>& results = is.rules.lpSeriesResults;
  auto held = std::find_if(results.begin(), results.end(),
                           [node](const SeriesResult& result) { return result.origin == node; });
  if (held == results.end()) {
    std::optional<Selection> selection = Select(is, node);
    if (!selection || is.failed()) return is.NewNone();
    if (node.opcode() == Opcode::LOOKUP) {
      if (selection->objects.empty()) return is.NewNone();
      return HandOut(is, *selection, selection->objects.front(), selection->kept, 0);
    }
    Reserve(results, results.size() + 1, Allocation::ItemList);
    SeriesResult& result = results.emplace_back();
    result.origin = node;
    result.card = selection->card;
    result.rp = selection->rp;
    result.count = static_cast<uint32_t>(selection->objects.size());
    result.objects = std::move(selection->objects);
    result.kept = std::move(selection->kept);
    result.lastVisited = selection->lastVisited;
    held = results.end() - 1;
  }
  const Selection where{.card = held->card, .rp = held->rp, .lastVisited = held->lastVisited};
  if (held->exhausted()) {
    StandAtEnd(is, where);
    return is.NewNone();
  }
  const size_t place = held->nextIndex++;
  return HandOut(is, where, held->objects[place], held->kept, place);
}

}  // namespace nexapi
