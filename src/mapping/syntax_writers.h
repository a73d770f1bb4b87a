// The initiator, terminator and delimiter of an object, written at the output position: the literal or the
// current value of a syntax item, held or written as the output state says.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

void CopyInitiator(IS& is, const TypeRec& type);
void CopyTerminator(IS& is, const TypeRec& type);
void CopyDelimiter(IS& is, const TypeRec& type);

}  // namespace nexapi
