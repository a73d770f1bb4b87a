/*
 * Turns a caller's MapParms into RunOptions: texts are copied, bits become flags, and the century
 * and the page count are each split in two.
 */
#include "runtime/run_options.h"

#include "base/bytes.h"

namespace nexapi {
namespace {

TraceScope ScopeOf(const MapParms& parms) {
  TraceScope scope{.inputCard = parms.wTraceInCard, .outputCard = parms.wTraceOutCard};
  // With an input card chosen, the object range is not read and keeps its defaults, 0 to
  // UINT32_MAX.
  if (scope.inputCard != 0) return scope;
  scope.firstObject = parms.dwTraceFirst;
  if (parms.dwTraceLast != 0) scope.lastObject = parms.dwTraceLast;
  scope.fromStart = scope.firstObject == 0 && (parms.byTrace & NEX_TRACE_VALIDATION);
  return scope;
}

}  // namespace

RunOptions RunOptions::From(const MapParms& parms) {
  // An odd page goes to the work pages: 7 pages give 3 data pages and 4 work pages.
  const uint16_t dataPages = parms.wPages / 2;
  return {
      .szTraceFile = std::string(TextOrEmpty(parms.szTraceFile)),
      .szTempFile = std::string(TextOrEmpty(parms.szTempFile)),
      .byTrace = Flags<TraceSwitch>::FromBits(parms.byTrace),
      .traceScope = ScopeOf(parms),
      .byIgnore = Flags<Ignore>::FromBits(parms.byIgnore),
      .wAudit = parms.byAudit,
      .byIcuSubst = parms.byIcuSubst,
      .baseCentury = static_cast<uint8_t>(parms.wCentury / 100),
      .centuryPivot = static_cast<uint8_t>(parms.wCentury % 100),
      .pageSize = parms.dwPageSize,
      .workPages = static_cast<uint16_t>(parms.wPages - dataPages),
      .dataPages = dataPages,
  };
}

}  // namespace nexapi
