// What the engine calls but does not have yet. Each of these ends the run with an error.
#include "build/emitter.h"
#include "build/item_syntax.h"
#include "build/item_writers.h"
#include "build/white_space.h"
#include "external/parser_calls.h"
#include "external/serializer_calls.h"
#include "functions/profiler.h"
#include "functions/rule_functions.h"
#include "mapping/copy.h"
#include "mapping/debugger_hooks.h"
#include "mapping/group_stack.h"
#include "mapping/interpreter.h"
#include "mapping/output_position.h"
#include "mapping/rule_execution.h"
#include "mapping/syntax_instructions.h"
#include "mapping/syntax_writers.h"
#include "textfn/number_text.h"
#include "textfn/packaging.h"
#include "textfn/text_functions.h"
#include "validate/binary_number.h"

namespace nexapi {
namespace {

// Marked noreturn, so the stubs below that have a result type, such as HandleItemData, need no
// return statement and no made-up value. This rests on Raise leaving by itself: if control came
// back out of this function, the behaviour would be undefined.
[[noreturn]] void NotBuilt(IS& is) { is.error.Raise(RunCode::FunctionNotAllowed); }

}  // namespace

void StopAtFunctionStart(IS& is) { NotBuilt(is); }
void StopAtFunctionEnd(IS& is, const Value&) { NotBuilt(is); }

// Parameters other than the instance stay unnamed because a stub reads none of them. The instance
// is needed to reach the error object, and the signature still has to match the one that callers
// use.
SerializedItem HandleItemData(IS& is, const TypeRec&, ByteView, uint8_t, bool) { NotBuilt(is); }
void StartProfiler(IS& is, const PROFOPTS&) { NotBuilt(is); }
MarkupTexts GetXmlSyntax(IS& is, const TypeRec&, const Operand&) { NotBuilt(is); }

void HandleGroup(IS& is, TypeId, SerializerCommand, bool, Buffer&) { NotBuilt(is); }

void StopAtRuleEnd(IS& is, const Value&, uint32_t) { NotBuilt(is); }
void StopAtRuleStart(IS& is, uint32_t) { NotBuilt(is); }
void UpdateParamData(IS& is, Operand&) { NotBuilt(is); }

}  // namespace nexapi
