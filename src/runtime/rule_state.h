// What the evaluation of rules keeps.
#pragma once

#include <cstdint>

#include "base/flags.h"
#include "mapfile/compiled_map.h"
#include "mapfile/rule_code.h"
#include "storage/data_source.h"

namespace nexapi {

enum class RuleFlag : uint8_t {
  CallFailed = 0x01,     // an exit or an external function, as VALID wants to know
  Bound = 0x02,          // the component rule ranges over rule parameters
  NumbersAsText = 0x08,  // for the argument of NUMBERTOTEXT
};

struct RuleState {
  // Before and after a run.
  void Reset(const CompiledMap&) {
    lpRule = {};
    byRuleFlags = {};
    lpRefDS = nullptr;
  }
  void BeginOutputCard() {}
  void EndPass() {}

  RuleNode lpRule;  // the node to be evaluated next
  Flags<RuleFlag> byRuleFlags;
  DS* lpRefDS = nullptr;  // of the object that a rule last referred to
};

}  // namespace nexapi
