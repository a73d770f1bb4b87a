#pragma once

#include <cstdint>
#include <string>

#include "base/flags.h"
#include "nexapi/settings.h"

namespace nexapi {

enum class TraceSwitch : uint8_t {
  Validation = NEX_TRACE_VALIDATION,
  Mapping = NEX_TRACE_MAPPING,
  Summary = NEX_TRACE_SUMMARY,
};

// The faults of items that are reported as warnings.
enum class Ignore : uint8_t {
  RestrictionFaults = NEX_IGNORE_RESTRICTION_FAULTS,
  SizeFaults = NEX_IGNORE_SIZE_FAULTS,
  PresentationFaults = NEX_IGNORE_PRESENTATION_FAULTS,
  Restrictions = NEX_IGNORE_RESTRICTIONS,
};

// Which cards and objects are traced. A card of 0 is no choice.
struct TraceScope {
  uint32_t firstObject = 0;
  uint32_t lastObject = UINT32_MAX;
  uint16_t inputCard = 0;
  uint16_t outputCard = 0;
  bool fromStart = false;   // validation is traced when the run begins
  bool everyInput = false;  // and switched on again for each input
};

// The options of a run: those that the map was loaded with, or the run's own.
struct RunOptions {
  // What MapParms says in the same way to a load and to a run.
  static RunOptions From(const MapParms& parms);

  std::string szTraceFile;
  std::string szTempFile;
  Flags<TraceSwitch> byTrace;
  TraceScope traceScope;
  Flags<Ignore> byIgnore;
  uint8_t wAudit = 0;
  uint8_t byIcuSubst = 0;
  uint8_t baseCentury = 0;   // of two-digit years; 0 takes the clock's
  uint8_t centuryPivot = 0;  // years below it lie in the century after
  uint32_t pageSize = 0;
  uint16_t workPages = 0;
  uint16_t dataPages = 0;
};

}  // namespace nexapi
