// An object of a card as text together with its own initiator and terminator.
#pragma once

#include "base/buffer.h"
#include "runtime/instance.h"

namespace nexapi {

// The start and end markup that an external serializer gives an object of the type.
struct MarkupTexts {
  Buffer start;
  Buffer end;
};
MarkupTexts GetXmlSyntax(IS& is, const TypeRec& type, const Operand& object);

}  // namespace nexapi
