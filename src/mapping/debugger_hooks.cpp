#include "mapping/debugger_hooks.h"

#include <atomic>

namespace nexapi {
namespace {

// The card that break points name: the output being built, or 1 inside a functional map.
uint32_t CardOccurrence(const IS& is) { return is.output.MapLS.wMap == 0 ? is.Status.dwOutCard : 1; }

// Instances of one map share its break points and may count passes side by side, so a count is raised
// atomically. It stops at its largest value rather than start again from 0.
uint16_t CountPass(BreakPoint& breakPoint) {
  std::atomic_ref<uint16_t> hits(breakPoint.hits);
  uint16_t seen = hits.load(std::memory_order_relaxed);
  while (seen != UINT16_MAX && !hits.compare_exchange_weak(seen, seen + 1, std::memory_order_relaxed))
    continue;
  return seen == UINT16_MAX ? seen : static_cast<uint16_t>(seen + 1);
}

}  // namespace

int16_t IsBreakPointPresent(IS& is, uint32_t ruleInstance) {
  std::vector<BreakPoint>& breakPoints = is.map().breakPoints;
  if (breakPoints.empty()) return -1;
  // A break point was given its map's number from the name, so the current map is found the same way: of
  // two maps with one name, the first takes the break points of both.
  const uint32_t map = is.map().GetMapNumber(is.map().MapName(is.output.MapLS.wMap));
  const uint32_t card = CardOccurrence(is);
  for (size_t index = 0; index < breakPoints.size(); ++index) {
    BreakPoint& breakPoint = breakPoints[index];
    if (breakPoint.mapNumber != map || breakPoint.cardOccurrence != card ||
        breakPoint.ruleInstance != ruleInstance) {
      continue;
    }
    if (breakPoint.passCountOn == 0 || CountPass(breakPoint) >= breakPoint.passCount)
      return static_cast<int16_t>(index);
  }
  return -1;
}

void StopAtRuleStart(IS& is, uint32_t ruleInstance) {
  const HOSTIO& host = *is.lpHost;
  if (!host.lpfnRuleStart || !host.lpfnRuleEnd) return;
  host.lpfnRuleStart(host.lpArg, IsBreakPointPresent(is, ruleInstance), HandleOf(is), ruleInstance);
}

void StopAtRuleEnd(IS& is, const Value& result, uint32_t ruleInstance) {
  const HOSTIO& host = *is.lpHost;
  if (!host.lpfnRuleEnd) return;
  host.lpfnRuleEnd(host.lpArg, result.index(), IsBreakPointPresent(is, ruleInstance), HandleOf(is));
}

void StopAtFunctionStart(IS& is) {
  const HOSTIO& host = *is.lpHost;
  if (host.lpfnFuncStart) host.lpfnFuncStart(host.lpArg, -1, HandleOf(is));
}

void StopAtFunctionEnd(IS& is, const Value& result) {
  const HOSTIO& host = *is.lpHost;
  if (host.lpfnFuncEnd) host.lpfnFuncEnd(host.lpArg, result.index(), -1, HandleOf(is));
}

void UpdateParamData(IS& is, Operand& operand) {
  const HOSTIO& host = *is.lpHost;
  if (!host.lpfnParamData || !host.lpfnRuleEnd) return;
  const int16_t breakPoint = IsBreakPointPresent(is, 0);
  if (breakPoint == -1) return;
  // The debugger shows the bytes, so they are fetched now.
  if (!operand.hasData()) is.GetDataPtr(operand);
  host.lpfnParamData(host.lpArg, &operand, breakPoint, HandleOf(is));
}

}  // namespace nexapi
