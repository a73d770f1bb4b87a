// What the engine calls but does not have yet. Each of these ends the run with an error.
#include "external/parser_calls.h"
#include "functions/profiler.h"
#include "mapping/interpreter.h"
#include "validate/audit_log.h"
#include "validate/binary_number.h"
#include "validate/card_driver.h"
#include "validate/date_item.h"

namespace nexapi {
namespace {

[[noreturn]] void NotBuilt(IS& is) { is.error.Raise(RunCode::FunctionNotAllowed); }

}  // namespace

RunCode Timing_ValidateAnInputCard(IS& is, uint16_t, DS&, bool) { NotBuilt(is); }

bool ExecuteMap(IS& is, uint32_t) { NotBuilt(is); }

void StartProfiler(IS& is, const PROFOPTS&) { NotBuilt(is); }

bool CallExternalParser(IS& is, uint32_t, uint32_t, const TypeRec&, ParserCommand) { NotBuilt(is); }

RunCode AuditData(IS& is) { NotBuilt(is); }

bool ValidateDateTime(IS& is, const TypeRec&, ByteView, DT&) { NotBuilt(is); }

uint32_t ValidateDateTime(IS& is, PoolId, CharSet, ByteView, LS*, uint8_t) { NotBuilt(is); }

void GetBinaryStuff(IS& is, Operand&, Flags<NumberKind>) { NotBuilt(is); }

}  // namespace nexapi
