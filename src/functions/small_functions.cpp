// The small functions that the operand evaluator hands on together, each to its own handler.
#include "functions/rule_functions.h"

namespace nexapi {

Value SmallFunction(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::REVERSEBYTE:
      return ReverseByte(args);
    case Opcode::SETOFF:
    case Opcode::SETON:
      return SetBit(args);
    case Opcode::CHOOSE:
      return Choose(args);
    case Opcode::GETANDSET:
      return GetAndSet(args);
    case Opcode::CLONE:
      return Clone(args);
    case Opcode::ECHOIN:
      return EchoIn(args);
    case Opcode::HANDLEIN:
      return HandleIn(args);
    default:
      return args.is.NewNone();
  }
}

}  // namespace nexapi
