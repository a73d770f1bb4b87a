// EXTERNAL_FUNC: a function of the host's, called with up to four arguments as texts of the map's set. The
// host says what its result text is: a date or a number, each read by a format that the host may give, or a
// text.
#include <array>
#include <optional>

#include "external/exit_call.h"
#include "functions/rule_functions.h"
#include "textfn/format_arguments.h"
#include "textfn/number_operands.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"
#include "validate/date_item.h"
#include "validate/text_number.h"
#include "value/date_format.h"
#include "value/date_format_compiler.h"
#include "value/number_format_compiler.h"

namespace nexapi {
namespace {

constexpr size_t kMaxArguments = 4;

bool IsDateRecord(const Operand& value) { return value.isDateTime() && !value.isText() && !value.isMP(); }

// Numbers and dates become text of the map's set; a date without a format of its own is written as
// CCYYMMDDHH24MMSS.
void MakeArgumentText(IS& is, Operand& value) {
  if (value.isMP()) return MPNumberToText(is, value);
  if (value.form.Has(Form::Binary) && !IsDateRecord(value)) {
    if (value.isNumeric()) BNumberToText(is, value);
    return;
  }
  if (value.form.Has(Form::Float)) return FNumberToText(is, value);
  if (!value.isDateTime()) return;
  const ByteView before = is.values.currentES;
  if (value.format == 0) is.values.currentES = CurrentDTES.bytes();
  MakeDateText(is, value);
  is.values.currentES = before;
}

// The arguments on their way to the host, each a NUL-terminated text.
class FunctionArguments {
 public:
  explicit FunctionArguments(IS& is) : is_(is) {}

  // Reads the arguments at the rule pointer: a MAP_PARAMETER, a chain of MAP_PARAMETER_LIST heads before
  // their MAP_PARAMETERs, or a constant for none. False when the call is not to be made; Stopped() then
  // holds its result.
  bool Read(ExitArgs& args) {
    RuleNode at = is_.rules.lpRule;
    while (at.opcode() == Opcode::MAP_PARAMETER_LIST) at = at.Inside();
    is_.rules.lpRule = at;
    for (size_t index = 0; index < kMaxArguments && is_.rules.lpRule.opcode() == Opcode::MAP_PARAMETER;
         ++index) {
      is_.rules.lpRule = is_.rules.lpRule.Inside();
      Value value = FindOperand(is_);
      if (!value) value = is_.NewNone();
      MakeArgumentText(is_, *value);
      if (TreatLikeNone(*value)) {
        if (value->length == 0) value->MakeNone();
        stopper_ = std::move(value);
        return false;
      }
      if (!Prepare(*value)) return false;
      args.lpArg[index] = reinterpret_cast<char*>(texts_[index].data());
      args.dwArgLen[index] = static_cast<uint32_t>(texts_[index].size() - 1);
      values_[index] = std::move(value);
      last_ = index + 1;
    }
    return true;
  }

  Value Stopped() { return std::move(stopper_); }

  // The record that carries the result: that of the last argument, which gives it its form and set, or a new
  // one. Every argument is let go.
  Value ResultRecord() {
    Value result = last_ != 0 ? std::move(values_[last_ - 1]) : is_.GetOperand();
    for (Value& value : values_) value = Value();
    return result;
  }

 private:
  // The value's text in the map's set, with a NUL behind it. False when its bytes are out of reach.
  bool Prepare(Operand& value) {
    const ByteView held = is_.GetDataPtr(value);
    if (held.data() == nullptr) return false;
    const size_t index = last_;
    texts_[index] = is_.NewBuffer(held);
    const CharSet set = value.isInline() ? is_.map().mapCharset : is_.map().Resolve(value.charset);
    if (!held.empty() && set != is_.map().mapCharset && !value.isNumeric() && !value.isMP()) {
      Buffer converted = is_.NewBuffer();
      if (ICUConvertCharSetToCharSet(is_.icu, set, is_.map().mapCharset, held, converted)) {
        texts_[index] = std::move(converted);
        value.Own(is_.NewBuffer(texts_[index].view()));
        value.charset = is_.map().mapCharset;
      }
    }
    texts_[index].Append(uint8_t{0});
    return true;
  }

  IS& is_;
  std::array<Value, kMaxArguments> values_;
  std::array<Buffer, kMaxArguments> texts_;
  size_t last_ = 0;
  Value stopper_;
};

// The host's format, copied out of its memory: it need not end in a NUL.
ByteView FormatOf(const void* text, uint32_t length) {
  return text != nullptr ? ByteView(static_cast<const uint8_t*>(text), length) : ByteView();
}

// The result text read as a date by the host's format, or by CCYYMMDDHH24MMSS.
void ReadDate(IS& is, Operand& result, ByteView format) {
  Buffer compiled = is.NewBuffer();
  const bool own = !format.empty() && ExtToDTString(format, compiled);
  result.format = InternEditString(is, own ? compiled.view() : CurrentDTES.bytes());
  is.values.currentES = is.editStrings.Entry(result.format);
  const ByteView text = result.bytes();
  const uint32_t matched = ValidateDateTime(is, 0, result.charset, text, nullptr, result.language);
  // Only CurrentDTES outlives the call as the current edit string.
  if (own) is.values.currentES = {};
  if (matched != text.size()) return result.MakeNone();
  result.SetDate(is.values.dt, is.pool);
  result.flags = {OperandFlag::Value, OperandFlag::OwnsBuffer};
  result.itemClass = ItemClass::DateTime;
  result.presentation = Presentation::Plain;
}

// The result text read as a number by the host's format, or by the plain notation of its set.
void ReadNumber(IS& is, Operand& result, ByteView format) {
  const CharSet set = result.charset >= CharSet::ASCII && result.charset <= CharSet::LATIN1
                          ? result.charset
                          : is.map().mapCharset;
  Buffer compiled = is.NewBuffer();
  const std::optional<FormatLimits> limits = format.empty() ? std::nullopt : ExtToNString(format, compiled);
  NEStr numberFormat = ToNumberStrings(set).value_or(ToNumberESA);
  if (limits) numberFormat = is.AsNumberFormat(compiled.view());
  result.format = 0;
  const TextNumber verdict = ValidateNumber(is, &numberFormat, result.bytes(), UntypedNumber{.charset = set});
  switch (verdict.verdict) {
    case TextNumber::Verdict::DefaultOrZeroText:
      result.SetInteger(0);
      result.flags.Set(OperandFlag::Value);
      MakeNumberMP(is, result);
      return;
    case TextNumber::Verdict::Invalid:
      return result.MakeNone();
    case TextNumber::Verdict::Valid:
    case TextNumber::Verdict::ValidWithoutPlaces:
      break;
  }
  if (limits && !WithinLimits(verdict, *limits)) return result.MakeNone();
  ReadNumberText(is, result, is.EncodingOf(set), numberFormat);
}

}  // namespace

Value CallExternalFuncProc(Arguments& args) {
  IS& is = args.is;
  if (!ExitAvailable(is)) return is.NewNone();
  ExitCall call(NEX_EXIT_EXTERNAL_FUNC);
  FunctionArguments arguments(is);
  if (!arguments.Read(call.args)) return arguments.Stopped();
  call.parms.lpCommand = &call.args;
  const ByteView reference = args.payload();
  call.Call(is, reinterpret_cast<const char*>(reference.data()), nullptr);

  Value result = arguments.ResultRecord();
  const Form form = result->form.Has(Form::Built) ? Form::Built : Form::Text;
  if (!call.TakeResult(is, *result)) return None(std::move(result));
  switch (call.parms.wResultType) {
    case NEX_RESULT_DATE:
    case NEX_RESULT_DATETIME:
      if (form == Form::Built) return None(std::move(result));
      result->form = Form::Text;
      ReadDate(is, *result, FormatOf(call.args.lpDateFormat, call.args.dwFormatLen));
      break;
    case NEX_RESULT_NUMBER:
      if (form == Form::Built) return None(std::move(result));
      result->form = Form::Text;
      ReadNumber(is, *result, FormatOf(call.parms.lpBuffer, call.args.dwFormatLen));
      break;
    case NEX_RESULT_TEXT:
    case NEX_RESULT_STRING:
      result->form = Form::Text;
      break;
    default:
      break;
  }
  return result;
}

}  // namespace nexapi
