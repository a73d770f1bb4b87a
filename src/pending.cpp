// What the engine calls but does not have yet. Each of these ends the run with an error.
#include "external/serializer_calls.h"
#include "textfn/packaging.h"

namespace nexapi {
namespace {

[[noreturn]] void NotBuilt(IS& is) { is.error.Raise(RunCode::FunctionNotAllowed); }

}  // namespace

SerializedItem HandleItemData(IS& is, const TypeRec&, ByteView, uint8_t, bool) { NotBuilt(is); }
MarkupTexts GetXmlSyntax(IS& is, const TypeRec&, const Operand&) { NotBuilt(is); }

void HandleGroup(IS& is, TypeId, SerializerCommand, bool, Buffer&) { NotBuilt(is); }

}  // namespace nexapi
