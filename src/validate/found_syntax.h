// The values of syntax items that have been found.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Keeps the value of a syntax item that the parser has found, for the delimiters, initiators, terminators and
// release characters that take their value from it. The bytes need only last the call.
void KeepFoundSyntax(IS& is, const TypeRec& item, ByteView value);

}  // namespace nexapi
