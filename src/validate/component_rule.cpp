#include "validate/component_rule.h"

#include "functions/evaluator.h"
#include "functions/rule_functions.h"

namespace nexapi {

// The entry of a component rule is one START_OF_RULE node whose payload is the condition; an entry framed
// otherwise is a rule that does not hold.
bool ExecuteCompRule(IS& is, const COMP& component) {
  if (component.ruleId == 0) return true;
  const ByteView code = is.map().rules.Entry(component.ruleId);
  if (code.size() < RuleNode::kHeadSize) return false;
  const RuleNode frame(code.data());
  if (frame.opcode() != Opcode::START_OF_RULE) return false;
  if (frame.payload().size() + RuleNode::kHeadSize != code.size()) return false;
  if (frame.payload().empty()) return true;

  const RuleNode condition(frame.payload().data());
  is.rules.lpRule = condition;
  if (condition.opcode() != Opcode::BINDABS) return Evaluate(is);

  // While a RESTART step has recorded nothing yet there are no occurrences to range over.
  if (is.trace.byTraceFlags.Has(TraceFlag::InRestart) && is.lpCurDS->diNext() == is.parser.diRestart)
    return Evaluate(is);
  return EvaluateOverRuleParms(is, condition);
}

}  // namespace nexapi
