// The rule of an output object, evaluated over the combinations of its parameters' occurrences until one
// gives a value. A further value of the same object continues from the combination that gave the last one.
// Series functions that hand out one member per evaluation (EXTRACT, LOOKUP, UNIQUE and their kin) keep a
// block each on the instance's list of series results, and move before the parameters do.
#include "mapping/rule_execution.h"

#include <algorithm>
#include <numeric>

#include "functions/evaluator.h"
#include "mapping/debugger_hooks.h"
#include "mapping/rule_parms.h"
#include "mapping/series_results.h"
#include "storage/navigation.h"

namespace nexapi {
namespace {

class RuleRun {
 public:
  // `end` is where the rule's code ends: the node after `start` and its arguments.
  RuleRun(IS& is, RuleNode start, RuleNode end) : is_(is), rules_(is.rules), start_(start), end_(end) {}

  Value Run() {
    bool stepPending = false;
    for (;;) {
      if (!rules_.lpSeriesResults.empty()) {
        if (ChooseNextMember(RuleBlocks(), stepPending) == NextMember::Step && !FreeAndStep()) return {};
      }
      const uint64_t handedOut = MembersHandedOut();
      rules_.lpRule = start_;
      Value result = FindOperand(is_);
      // No operand at all ends the rule at once.
      if (!result) return {};
      if (!result->isNone()) {
        const uint16_t map = is_.output.MapLS.wMap;
        if (map < rules_.lpOutCounts.size()) ++rules_.lpOutCounts[map];
        return result;
      }
      result = {};
      if (is_.failed()) return {};
      rules_.lpRule = start_;
      if (rules_.lpSeriesResults.empty()) {
        if (!GetNextRuleParms(is_)) return {};
      } else if (MembersHandedOut() == handedOut) {
        // No series function was reached, so none of them can move on: the parameters must.
        if (!FreeAndStep()) return {};
      }
      is_.CountForStatus();  // the host hears of the search every so many NONE results
    }
  }

 private:
  // The blocks of this rule's series functions at the head of the list.
  std::span<SeriesResult> RuleBlocks() {
    auto& blocks = rules_.lpSeriesResults;
    size_t count = 0;
    for (size_t i = blocks.size(); i > 0; --i) {
      const RuleNode origin = blocks[i - 1].origin;
      if (origin < start_ || !(origin < end_)) break;
      ++count;
    }
    return std::span(blocks).last(count);
  }

  uint64_t MembersHandedOut() const {
    return std::accumulate(rules_.lpSeriesResults.begin(), rules_.lpSeriesResults.end(), uint64_t{0},
                           [](uint64_t sum, const SeriesResult& block) { return sum + block.nextIndex; });
  }

  bool FreeAndStep() {
    rules_.lpSeriesResults.clear();
    return GetNextRuleParms(is_);
  }

  IS& is_;
  RuleState& rules_;
  const RuleNode start_;
  const RuleNode end_;
};

// Where the last object of the type built so far lies: inside the container when it is recorded, else
// since the innermost open group of the parent's type began.
DIADDR LastBuilt(IS& is, DS& ds, uint16_t card, const RP& rp) {
  const DIADDR container =
      rp.is(RPFlag::FirstLevel) ? is.lpCards[card].diRoot : is.rules.rp(rp.parent).current;
  if (container) {
    const ItemRef item = GethpDI(ds, container);
    if (!item) return {};
    const ItemRef last = GetLastContainedDI(item, rp.type);
    return last ? last.address() : DIADDR{};
  }
  uint32_t start = 0;
  if (!rp.is(RPFlag::FirstLevel)) {
    const TypeId parent = is.rules.rp(rp.parent).type;
    const OutputState& output = is.output;
    bool open = false;
    for (uint32_t level = output.wGSDepth; level >= 1 && level < output.lpGS.size(); --level) {
      if (output.lpGS[level].type == parent) {
        start = output.lpGS[level].startPos;
        open = true;
        break;
      }
    }
    if (!open) return {};
  }
  const ItemRef last = GethpDI(ds, ds.items.lastDI(rp.type));
  return last && last->dwOffset >= start ? last.address() : DIADDR{};
}

}  // namespace

Value ExecuteMapRule(IS& is, uint32_t ruleOffset, bool again, uint32_t ruleInstance) {
  const ByteView code = is.map().rules.Entry(ruleOffset + 1);
  if (code.size() < RuleNode::kHeadSize) return {};
  RuleNode start(code.data());
  uint32_t length = static_cast<uint32_t>(code.size());
  // A rule framed as a component rule is taken for its expression, which begins right after the frame's
  // head whether the frame counts it as its payload or not.
  if (start.opcode() == Opcode::START_OF_RULE) {
    start = RuleNode(start.head() + RuleNode::kHeadSize);
    length -= RuleNode::kHeadSize;
    if (length < RuleNode::kHeadSize) return {};
  }
  // Bytes of the entry past the expression are no part of the rule, and were never checked.
  const RuleNode end = start.After();
  length = std::min(length, static_cast<uint32_t>(end.head() - start.head()));
  is.rules.lpRule = start;
  Flags<SyntaxBit>& syntax = is.output.MapLS.bySyntax;
  if (!again) {
    syntax.Clear(SyntaxBit::SYN_INRULE);
    SetUpRuleParms(is, length);
  } else {
    syntax.Set(SyntaxBit::SYN_INRULE);
    if (!is.rules.lpSeriesResults.empty()) {
      FixOutputLASTs(is);
    } else if (!GetNextRuleParms(is)) {
      return {};
    }
  }
  if (is.watched) [[unlikely]]
    StopAtRuleStart(is, ruleInstance);
  return RuleRun(is, start, end).Run();
}

void FixOutputLASTs(IS& is) {
  RuleState& rules = is.rules;
  for (const uint16_t card : RuleCards(is)) {
    if (is.lpCards[card].isInput()) continue;
    DS* ds = is.DSOf(is.lpCards[card]);
    if (!ds) continue;
    const std::vector<uint16_t>& refs = rules.cards[card].lastRefs;
    for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
      RP& rp = rules.rp(*it);
      const DIADDR last = LastBuilt(is, *ds, card, rp);
      // What lies in an object that is still the last one keeps its place: starting it again would give the
      // same values for ever.
      if (last && last == rp.current && rp.usable()) continue;
      rp.current = last;
      rp.flags.Assign(RPFlag::Unusable, !rp.current);
      if (!rp.current) continue;
      rules.typeCursor[rp.type] = rp.current;
      if (rp.child != 0) ResetDown(is, card, *it);
    }
  }
}

}  // namespace nexapi
