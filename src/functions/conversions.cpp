// The conversions that the operand evaluator carries out on the value of their first argument.
#include <algorithm>
#include <cmath>
#include <limits>

#include "functions/arguments.h"
#include "functions/rule_functions.h"
#include "textfn/letter_case.h"
#include "textfn/number_codes.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "textfn/plain_number.h"
#include "textfn/radix_text.h"
#include "textfn/text_dates.h"
#include "textfn/zoned_text.h"

namespace nexapi {
namespace {

// The record of a date or a time is no number, though its bytes might be read as one. The text of a date
// in a card is read by its digits.
bool IsDateRecord(const Operand& value) { return value.isDateTime() && !value.isText(); }

// What becomes of the places of an integer argument: a base must be whole, while a width or a switch
// drops them.
enum class Places : bool { Refused, CutOff };

// An integer argument, or nothing when it is NONE or no binary integer. With places cut off, the value is
// truncated toward zero and held within 32 bits.
std::optional<int64_t> IntegerOf(IS& is, Operand& value, Places places = Places::Refused) {
  if (TreatLikeNone(value) || IsDateRecord(value)) return std::nullopt;
  MakeOperandBinary(is, value, BinaryWanted::Integer);
  if (value.isNone()) return std::nullopt;
  if (places == Places::CutOff && value.form.Has(Form::Float)) {
    const double whole = std::trunc(value.real());
    if (std::isnan(whole)) return 0;
    constexpr double kLargest = std::numeric_limits<uint32_t>::max();
    return static_cast<int64_t>(std::clamp(whole, -kLargest, kLargest));
  }
  if (!value.form.Has(Form::Binary)) return std::nullopt;
  const int64_t magnitude = value.magnitude();
  return value.isNegative() ? -magnitude : magnitude;
}

Value PackNumber(Arguments& args) {
  Value number = args.Next();
  // Nothing at all packs as zero.
  if (number.IsNone()) number->SetInteger(0);
  if (IsDateRecord(*number)) return None(std::move(number));
  Pack(args.is, *number);
  return number;
}

Value BCDInteger(Arguments& args, ByteOrder order) {
  Value bcd = args.Next();
  if (bcd.IsNone()) return None(std::move(bcd));
  const std::optional<int64_t> width = IntegerOf(args.is, *args.Next(), Places::CutOff);
  BCDToInteger(args.is, *bcd, width == 1 || width == 4 ? static_cast<uint16_t>(*width) : 2, order);
  return bcd;
}

// A number and the base of its digits, which must be from 2 to 36.
template <void (*Routine)(IS&, Operand&, uint8_t)>
Value InBase(Arguments& args) {
  Value value = args.Next();
  if (value.IsNone() || IsDateRecord(*value)) return None(std::move(value));
  const std::optional<int64_t> base = IntegerOf(args.is, *args.Next());
  if (!base || *base < kLowestBase || *base > kHighestBase) return None(std::move(value));
  Routine(args.is, *value, static_cast<uint8_t>(*base));
  return value;
}

// Negative values always carry their sign in the last digit; a non-zero switch asks it of positive ones too.
Value Zoned(Arguments& args) {
  Value number = args.Next();
  if (number.IsNone() || IsDateRecord(*number)) return None(std::move(number));
  const std::optional<int64_t> both = IntegerOf(args.is, *args.Next(), Places::CutOff);
  Zone(args.is, *number, CharSet::NATIVE, both.value_or(0) != 0 ? ZoneSigns::Both : ZoneSigns::Negative);
  return number;
}

// A value that a functional map has written already is none to read.
Value TextNumber(Arguments& args) {
  Value text = args.Next();
  if (text.IsNone() || text->form.Has(Form::Built)) return None(std::move(text));
  TextToNumber(args.is, *text);
  return text;
}

// The one-byte text of a code from 0 to 255.
Value Symbol(Arguments& args) {
  Value code = args.Next();
  const std::optional<int64_t> value = IntegerOf(args.is, *code);
  if (!value || *value < 0 || *value > 255) return None(std::move(code));
  const uint8_t byte = static_cast<uint8_t>(*value);
  code->SetInline(ByteView(&byte, 1));
  code->form = Form::Text;
  code->presentation = Presentation::Plain;
  code->flags = {OperandFlag::Inline, OperandFlag::Value};
  return code;
}

template <LetterCase To>
void InCase(IS& is, Operand& text) {
  ConvertCase(is, text, To);
}

// A date or time as the text of its own format; NONE stays as it is.
Value DateText(Arguments& args) {
  Value date = args.Next();
  if (date.IsNone()) return date;
  MakeDateText(args.is, *date);
  return date;
}

// A function of one argument, NONE for NONE, whose routine rewrites it.
template <void (*Routine)(IS&, Operand&)>
Value Rewritten(Arguments& args) {
  Value value = args.Next();
  if (value.IsNone()) return None(std::move(value));
  Routine(args.is, *value);
  return value;
}

}  // namespace

Value ConvertValue(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::TEXTTONUMBER:
      return TextNumber(args);
    case Opcode::UPPERCASE:
      return Rewritten<InCase<LetterCase::Upper>>(args);
    case Opcode::LOWERCASE:
      return Rewritten<InCase<LetterCase::Lower>>(args);
    case Opcode::TEXTTODATE:
      return Rewritten<TextToDate>(args);
    case Opcode::TEXTTOTIME:
      return Rewritten<TextToTime>(args);
    case Opcode::DATETOTEXT:
    case Opcode::TIMETOTEXT:
      return DateText(args);
    case Opcode::PACK:
      return PackNumber(args);
    case Opcode::UNPACK:
      return Rewritten<UnPack>(args);
    case Opcode::ZONE:
      return Zoned(args);
    case Opcode::UNZONE:
      return Rewritten<UnZone>(args);
    case Opcode::BCDTOTEXT:
      return Rewritten<BCDToText>(args);
    case Opcode::TEXTTOBCD:
      return Rewritten<TextToBCD>(args);
    case Opcode::BCDTOINT:
      return BCDInteger(args, ByteOrder::Engine);
    case Opcode::BCDTOHEX:
      return BCDInteger(args, ByteOrder::BigEndian);
    case Opcode::FROMBASETEN:
      return InBase<FromBaseTen>(args);
    case Opcode::TOBASETEN:
      return InBase<ToBaseTen>(args);
    case Opcode::SYMBOL:
      return Symbol(args);
    default:
      return ConvertOther(args);
  }
}

}  // namespace nexapi
