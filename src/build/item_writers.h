// The writers of items with a value: they lay the value out (build/text_layout.h, number_layout.h,
// date_layout.h), reserve it at the output position, record its data item and, where the bytes are not the
// value, its actual content.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// Each returns true when the item was written and is valid. A null operand writes empty text.
bool WriteTextItem(IS& is, TypeId type, Operand* operand);
bool WriteNumberItem(IS& is, TypeId type, Operand& operand);
bool WriteDateItem(IS& is, TypeId type, Operand& operand);

}  // namespace nexapi
