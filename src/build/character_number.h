// A number written as text by its number format: default and zero texts, signs chosen by the value, group
// and decimal separators, implied places, digits in the item's set, fitted to the digit limits and, for a
// padded item, to its width.
#pragma once

#include "build/number_layout.h"

namespace nexapi {

// The operand is an MP, or becomes one.
NumberLayout BuildACSNumber(IS& is, const TypeRec& type, Operand& operand, const NumberPlace& place);

}  // namespace nexapi
