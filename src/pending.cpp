// What the engine calls but does not have yet. Each of these ends the run with an error.
#include "external/parser_calls.h"
#include "functions/profiler.h"
#include "mapping/interpreter.h"
#include "validate/audit_log.h"
#include "validate/binary_number.h"
#include "validate/component_rule.h"

namespace nexapi {
namespace {

[[noreturn]] void NotBuilt(IS& is) { is.error.Raise(RunCode::FunctionNotAllowed); }

}  // namespace

bool ExecuteCompRule(IS& is, const COMP&) { NotBuilt(is); }

bool ExecuteMap(IS& is, uint32_t) { NotBuilt(is); }

void StartProfiler(IS& is, const PROFOPTS&) { NotBuilt(is); }

bool CallExternalParser(IS& is, uint32_t, uint32_t, const TypeRec&, ParserCommand) { NotBuilt(is); }

RunCode AuditData(IS& is) { NotBuilt(is); }

void GetBinaryStuff(IS& is, Operand&, Flags<NumberKind>) { NotBuilt(is); }

}  // namespace nexapi
