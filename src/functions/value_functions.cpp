// The functions that measure, cut or round a value: INT, ROUND, TRUNCATE, MOD, SQRT, SIZE and OFFSET here,
// and those that count characters of a text.
#include <cmath>
#include <cstdint>
#include <limits>

#include "functions/rule_functions.h"
#include "numfn/decimal_places.h"
#include "storage/storage.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// A count argument: a whole number of things, or negative. A fraction is cut off, a count past 32 bits is
// the largest there is, and NONE is 0.
struct Count {
  uint32_t value = 0;
  bool negative = false;
};

Count CountOf(IS& is, Value argument) {
  if (argument.IsNone()) return {};
  MakeOperandMP(is, *argument);
  if (!argument->isMP() || argument->mp.isError()) return {};
  MP number = argument->mp;
  number.Truncate(0);
  const ByteView digits = WithoutLeadingZeros(number.integerDigits());
  constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
  const uint64_t value = digits.size() > kMaxWordDigits ? kMax : std::min(DigitsToWord(digits), kMax);
  return {static_cast<uint32_t>(value), number.isNegative() && !number.isZero()};
}

// Places to round or cut to. Negative places are none.
size_t PlacesOf(IS& is, Value argument) {
  const Count places = CountOf(is, std::move(argument));
  return places.negative ? 0 : std::min<size_t>(places.value, kMaxPlaces);
}

// A binary integer that stands for no object.
Value BinaryResult(Value value, uint32_t magnitude) {
  value->SetInteger(magnitude);
  value->diaddr = {};
  value->wf = nullptr;
  value->literal = {};
  return value;
}

Value MakeMP(IS& is, Value number) {
  if (number->isText() && !number->isMP()) {
    MakeNumberMP(is, *number);
  } else {
    MakeOperandMP(is, *number);
  }
  return number;
}

Value IntegerOf(Arguments& args) {
  Value number = args.Next();
  if (number->isNone()) return number;
  if (number->isText() || number->form.Has(Form::Float)) number = MakeMP(args.is, std::move(number));
  if (!number->isMP()) return number;
  IntegerPart(number->mp);
  number->BecomeMP();
  return number;
}

Value Rounded(Arguments& args) {
  Value number = args.NextOrNothing();
  if (number.IsNone()) {
    args.Skip();
    return number ? None(std::move(number)) : args.is.NewNone();
  }
  const size_t places = PlacesOf(args.is, args.Next());
  if (number->isNumeric() && !number->isMP()) MakeOperandMP(args.is, *number);
  if (!number->isMP()) return number;
  RoundToPlaces(number->mp, places);
  number->BecomeMP();
  return number;
}

Value Truncated(Arguments& args) {
  Value number = args.NextOrNothing();
  if (number.IsNone()) {
    if (!number) number = args.is.GetOperand();
    number->Clear();
    number->mp = MP();
    number->BecomeMP();
  }
  const size_t places = PlacesOf(args.is, args.Next());
  number = MakeMP(args.is, std::move(number));
  if (!number->isMP()) return number;
  TruncateToPlaces(number->mp, places);
  number->BecomeMP();
  return number;
}

Value Remainder(Arguments& args) {
  Value number = args.Next();
  if (number->isNone()) {
    args.Skip();
    return number;
  }
  Value divisor = args.Next();
  MakeOperandMP(args.is, *number);
  const MP dividend = number->isMP() ? number->mp : MP();
  MP by;
  if (!divisor.IsNone()) {
    MakeOperandMP(args.is, *divisor);
    if (divisor->isMP()) by = divisor->mp;
  }
  const std::optional<MP> remainder = RemainderWithDivisorSign(dividend, by);
  if (!remainder) return None(std::move(number));
  number->mp = *remainder;
  number->BecomeMP();
  number->diaddr = {};
  return number;
}

Value SquareRoot(Arguments& args) {
  Value number = args.Next();
  if (number.IsNone()) return None(std::move(number));
  MakeOperandBinary(args.is, *number, BinaryWanted::Double);
  double value = 0;
  if (number->form.Has(Form::Float)) {
    value = number->real();
  } else if (number->form.Has(Form::Binary)) {
    value = static_cast<double>(number->magnitude());
    if (number->isNegative()) value = -value;
  } else {
    return None(std::move(number));
  }
  if (value < 0) return {};
  number->SetDouble(std::sqrt(value));
  number->diaddr = {};
  return number;
}

// The length in bytes of a value, for an object not fetched yet that of its content where that is kept apart.
Value SizeOf(Arguments& args) {
  Value value = args.Next();
  if (value->isNone()) return value;
  uint32_t size = value->length;
  if (!value->ownsBuffer() && !value->isMP() && !value->hasData() && value->wf && value->diaddr) {
    if (const std::optional<CardBytes> content = Storage::ActualContentOf(*value->wf, value->diaddr)) {
      size = static_cast<uint32_t>(content->bytes.size());
    }
  }
  return BinaryResult(std::move(value), size);
}

Value OffsetOf(Arguments& args) {
  Value object = args.Next();
  if (object.IsNone()) return None(std::move(object));
  const uint32_t offset = object->offset;
  return BinaryResult(std::move(object), offset);
}

}  // namespace

Value EvaluateValueFunc(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::INT:
      return IntegerOf(args);
    case Opcode::ROUND:
      return Rounded(args);
    case Opcode::TRUNCATE:
      return Truncated(args);
    case Opcode::MOD:
      return Remainder(args);
    case Opcode::SQRT:
      return SquareRoot(args);
    case Opcode::SIZE_OP:
      return SizeOf(args);
    case Opcode::OFFSET_OP:
      return OffsetOf(args);
    case Opcode::FIND:
    case Opcode::LEFT_OP:
    case Opcode::RIGHT_OP:
    case Opcode::MID:
    case Opcode::CSIZE_OP:
      return MeasureOrCutText(args);
    default:
      return {};
  }
}

}  // namespace nexapi
