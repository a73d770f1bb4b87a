// A break point as a debugger host sets it.
#pragma once

#include <cstdint>
#include <cstring>

#include "nexapi/nexapi.h"

namespace nexapi::test {

// At a rule instance of a card occurrence of the named map; a pass count of 0 stops at every pass.
inline BreakPoint At(const char* map, uint32_t card, uint32_t ruleInstance, uint16_t passCount = 0) {
  BreakPoint breakPoint{};
  std::strncpy(breakPoint.mapName, map, sizeof breakPoint.mapName - 1);
  breakPoint.cardOccurrence = card;
  breakPoint.ruleInstance = ruleInstance;
  breakPoint.passCountOn = passCount != 0;
  breakPoint.passCount = passCount;
  return breakPoint;
}

}  // namespace nexapi::test
