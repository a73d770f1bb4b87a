// ADDDAYS, ADDHOURS and ADDMINUTES: a date, a date and time, or a time moved by a count of units.
#include <optional>

#include "functions/rule_functions.h"
#include "textfn/number_operands.h"
#include "validate/date_item.h"
#include "value/date_arithmetic.h"

namespace nexapi {
namespace {

DateUnit UnitOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::ADDHOURS:
      return DateUnit::Hours;
    case Opcode::ADDMINUTES:
      return DateUnit::Minutes;
    default:
      return DateUnit::Days;
  }
}

// A copy of the date that the operand holds: a text is read by its own date format, a date record is taken
// as it is, and anything else is no date.
std::optional<DT> DateOf(IS& is, Operand& operand) {
  if (operand.isText()) {
    is.values.dt = DT::Blank();
    ValidateDateTime(is, operand.format, operand.charset, is.GetDataPtr(operand), nullptr, operand.language);
    operand.DropLock();
    return is.values.dt;
  }
  if (operand.isMP() || !operand.form.Has(Form::Binary) || !operand.isDateTime()) return std::nullopt;
  if (operand.bytes().size() != sizeof(DT)) return std::nullopt;
  return operand.date();
}

// The count of units, when it is a whole number.
std::optional<DateShift> ShiftOf(IS& is, DateUnit unit, Value count) {
  if (count.IsNone()) return std::nullopt;
  MakeOperandBinary(is, *count, BinaryWanted::Integer);
  if (count->isNone() || count->isMP() || count->form != Flags<Form>(Form::Binary)) return std::nullopt;
  return DateShift{unit, count->magnitude(), count->isNegative()};
}

}  // namespace

Value AddToDateTime(Arguments& args) {
  IS& is = args.is;
  Value date = args.Next();
  if (date.IsNone()) return None(std::move(date));
  std::optional<DT> dt = DateOf(is, *date);
  if (!dt) return None(std::move(date));
  const bool valid = SetDTStuff(*dt, is.centuryRule(), is.values.tbNow, RecordOwner::Instance);
  const DateUnit unit = UnitOf(args.opcode());
  if (!CanShift(*dt, valid, unit)) return None(std::move(date));
  const std::optional<DateShift> shift = ShiftOf(is, unit, args.Next());
  if (!shift || !ShiftDate(*dt, *shift)) return None(std::move(date));
  date->SetDate(*dt, is.pool);
  date->itemClass = ItemClass::DateTime;
  date->diaddr = {};
  date->literal = {};
  date->offset = 0;
  return date;
}

}  // namespace nexapi
