// Rule parameters for one series function of a component rule that is not bound to any.
#pragma once

#include <utility>

#include "mapping/rule_parms.h"
#include "runtime/instance.h"

namespace nexapi {

// A series function finds its members through the rule parameters of its scope. A component rule that is not
// bound to rule parameters has none, so the function would see no member at all: for as long as this lives,
// the parameters of the function's own code are set up and the rule reads its paths through them. Where rule
// parameters already drive the evaluation nothing changes.
class OwnRuleParms {
 public:
  OwnRuleParms(IS& is, RuleNode function) : is_(is) {
    Flags<RuleFlag>& flags = is.rules.byRuleFlags;
    active_ = !is.isBuilding() && !flags.Has(RuleFlag::Bound);
    if (!active_) return;
    const RuleNode at = std::exchange(is.rules.lpRule, function);
    SetUpRuleParms(is, static_cast<uint32_t>(function.After().head() - function.head()));
    is.rules.lpRule = at;
    flags.Set(RuleFlag::Bound);
  }
  OwnRuleParms(const OwnRuleParms&) = delete;
  OwnRuleParms& operator=(const OwnRuleParms&) = delete;
  ~OwnRuleParms() {
    if (active_) is_.rules.byRuleFlags.Clear(RuleFlag::Bound);
  }

 private:
  IS& is_;
  bool active_;
};

}  // namespace nexapi
