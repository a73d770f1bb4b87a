// The value of a binary number item.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Makes the operand, whose data are the bytes of a binary number, hold the number's value as the number kind
// describes it.
void GetBinaryStuff(IS& is, Operand& operand, Flags<NumberKind> kind);

}  // namespace nexapi
