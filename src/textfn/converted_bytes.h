// The result of a conversion that writes new bytes: a value of its own, no longer of a card or a literal.
#pragma once

#include "runtime/operand.h"

namespace nexapi {

inline void TakeConverted(Operand& operand, Buffer bytes, Presentation presentation, CharSet set) {
  operand.Own(std::move(bytes));
  operand.form = Form::Text;
  operand.flags = {OperandFlag::RightJustified, OperandFlag::OwnsBuffer, OperandFlag::Value};
  operand.presentation = presentation;
  operand.charset = set;
  operand.itemClass = ItemClass::Text;
  operand.format = 0;
  operand.offset = 0;
  operand.literal = {};
  operand.diaddr = {};
}

}  // namespace nexapi
