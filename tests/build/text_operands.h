// Text operands over bytes that a test rig keeps for as long as it lives.
#pragma once

#include <deque>
#include <string>

#include "runtime/instance.h"

namespace nexapi {

class TextOperands {
 public:
  Value Make(IS& is, std::string bytes, CharSet set) {
    Value operand = is.GetOperand();
    operand->Borrow(AsBytes(kept_.emplace_back(std::move(bytes))));
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->charset = set;
    return operand;
  }

 private:
  std::deque<std::string> kept_;
};

}  // namespace nexapi
