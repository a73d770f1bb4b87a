// The arithmetic operators: - (negation), +, -, *, / and ABS. Numbers are exact decimals; + of anything that
// is not two numbers joins texts.
#include "functions/rule_functions.h"
#include "textfn/concatenation.h"
#include "textfn/number_operands.h"
#include "value/mp_arithmetic.h"

namespace nexapi {
namespace {

MPOperation OperationOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::ADD_OP:
      return MPOperation::Add;
    case Opcode::SUB_OP:
      return MPOperation::Subtract;
    case Opcode::MULT_OP:
      return MPOperation::Multiply;
    default:
      return MPOperation::Divide;
  }
}

void Apply(MPOperation operation, MP& a, const MP& b) {
  switch (operation) {
    case MPOperation::Add:
      return MPAdd(a, b);
    case MPOperation::Subtract:
      return MPSub(a, b);
    case MPOperation::Multiply:
      return MPMult(a, b);
    case MPOperation::Divide:
      return MPDiv(a, b, kDefaultDivPrecision);
  }
}

// x becomes x op y, computed exactly; a NONE side counts as missing.
void Compute(IS& is, MPOperation operation, Operand& x, Operand& y) {
  MakeOperandMP(is, x);
  MakeOperandMP(is, y);
  const MP* a = x.isMP() ? &x.mp : nullptr;
  const MP* b = y.isMP() ? &y.mp : nullptr;
  if (a && b) {
    Apply(operation, x.mp, y.mp);
    return x.BecomeMP();
  }
  const std::optional<MP> result = MPWithMissing(operation, a, b);
  if (!result) return x.MakeNone();
  x.mp = *result;
  x.BecomeMP();
}

}  // namespace

Value Calculate(Arguments& args) {
  IS& is = args.is;
  const Opcode opcode = args.opcode();
  Value x = args.NextOrNothing();
  if (!x) return x;
  // What a functional map has written to the output already has no value left to compute with.
  if (x->form.Has(Form::Built)) x->MakeNone();

  if (opcode == Opcode::NEGATE_OP || opcode == Opcode::ABS) {
    if (x->isNone()) return x;
    MakeOperandMP(is, *x);
    if (!x->isMP()) return x;
    if (opcode == Opcode::ABS) {
      MPAbs(x->mp);
    } else if (!x->mp.isZero()) {
      x->mp.SetNegative(!x->mp.isNegative());
    }
    x->BecomeMP();
    x->diaddr = {};
    return x;
  }

  Value y = args.NextOrNothing();
  if (!y) return x;
  if (opcode == Opcode::ADD_OP && !(x->isNumeric() && y->isNumeric())) {
    Concatenate(is, *x, *y);
  } else {
    Compute(is, OperationOf(opcode), *x, *y);
  }
  y = {};
  x->diaddr = {};
  return x;
}

}  // namespace nexapi
