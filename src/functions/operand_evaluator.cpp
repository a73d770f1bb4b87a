// The operand evaluator: one value node of rule code, and the structural opcodes that it serves itself.
// Everything else is handed to the rule function of its opcode; an opcode that has none gives NONE.
#include <cstring>

#include "base/heap.h"
#include "functions/evaluator.h"
#include "functions/literal_values.h"
#include "functions/profiler.h"
#include "functions/rule_functions.h"
#include "mapping/debugger_hooks.h"
#include "textfn/number_text.h"
#include "unicode/conversion.h"
#include "validate/card_reader.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

// IF (condition, then, else): only the branch taken is evaluated. A branch that gives no operand at all
// makes IF give none either, so that a rule ends there rather than trying its next occurrence.
Value If(Arguments& args) {
  if (args.Condition()) return args.NextOrNothing();
  args.Skip();
  return args.NextOrNothing();
}

// EITHER (a, b): a, unless it is NONE and was not built by a functional map already.
Value Either(Arguments& args) {
  Value first = args.Next();
  if (!(first.IsNone() && !first->form.Has(Form::Built))) return first;
  first = {};
  return args.NextOrNothing();
}

// VALID (a, b): a, unless a call-out failed while it was evaluated. A failure from before stays known.
Value Valid(Arguments& args) {
  Flags<RuleFlag>& flags = args.is.rules.byRuleFlags;
  const bool failedBefore = flags.Has(RuleFlag::CallFailed);
  flags.Clear(RuleFlag::CallFailed);
  Value result = args.NextOrNothing();
  if (flags.Has(RuleFlag::CallFailed)) {
    result = {};
    result = args.NextOrNothing();
  }
  flags.Assign(RuleFlag::CallFailed, failedBefore);
  return result;
}

// The text of FAIL, in the map's set, in a block that the host frees.
void KeepFailText(IS& is, Operand& text) {
  const ByteView bytes = is.GetDataPtr(text);
  ByteView kept = bytes;
  Buffer converted = is.NewBuffer();
  const CharSet set = text.isInline() ? CharSet::NATIVE : text.charset;
  if (set != CharSet::NATIVE && WeShouldUseICU(set) &&
      ICUConvertCharSetToCharSet(is.icu, set, is.map().mapCharset, bytes, converted)) {
    kept = converted.view();
  }
  HeapPtr<char[]> block = AllocateZeroed<char>(std::max<size_t>(kept.size(), 1), Allocation::Buffer);
  CopyBytes(reinterpret_cast<uint8_t*>(block.get()), kept);
  HeapPtr<char> old(std::exchange(is.Status.lpFailText, block.release()));
  is.Status.dwFailLen = static_cast<uint32_t>(kept.size());
}

// FAIL (text): ends the run with code 30 and the text for the host. Only the first FAIL of a run counts.
Value Fail(Arguments& args) {
  IS& is = args.is;
  if (is.error.wError == RunCode::Fail) return is.NewNone();
  Value text = args.Next();
  if (text.IsNone()) {
    HeapPtr<char> old(std::exchange(is.Status.lpFailText, nullptr));
    is.Status.dwFailLen = 0;
  } else {
    // A number or a date is told as its text, not as its digit values or its record.
    MakeValueText(is, *text);
    KeepFailText(is, *text);
  }
  is.error.Set(RunCode::Fail);
  return None(std::move(text));
}

// DEFAULT (type name): the default value of the type, without evaluating the argument. No operand at all
// when there is none.
Value Default(Arguments& args) {
  IS& is = args.is;
  is.rules.lpRefDS = is.lpCurDS;
  const RuleNode argument = args.Skip();
  if (argument.opcode() != Opcode::TYPE_NAME) return {};
  const TypeId type = TypeOfPath(is, argument.payload());
  if (type == 0 || type >= is.map().types.size()) return {};
  const PoolId id = is.type(type).defaultValue;
  if (id == 0) return {};
  const ByteView entry = is.map().memberValues.Entry(id);
  if (entry.empty()) return {};
  return TextOfLiteral(is, BStr(entry), CharSet::NATIVE);
}

// A reference to an object: from the card being validated, or through the rule parameters.
Value TypeName(Arguments& args) {
  IS& is = args.is;
  is.rules.lpRefDS = is.lpCurDS;
  const ByteView path = args.payload();
  Value value = is.isBuilding() || is.rules.byRuleFlags.Has(RuleFlag::Bound)
                    ? SetUpOperand(is, path)
                    : GetTypeData(is, *is.lpCurDS, path);
  return value ? std::move(value) : is.NewNone();
}

// Inlined into both of its callers: as a call of its own it would cost every evaluation of an unwatched
// run more than the test of the flag.
[[gnu::always_inline]] inline Value Dispatch(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::TYPE_NAME:
      return TypeName(args);
    case Opcode::STRING_LITERAL:
      return StringLiteral(args.is, args.payload());
    case Opcode::CONSTANT:
      return Constant(args.is, args.payload());
    case Opcode::FLOAT_CONSTANT:
      return FloatConstant(args.is, args.payload());
    case Opcode::IF:
      return If(args);
    case Opcode::EITHER:
      return Either(args);
    case Opcode::FAIL:
      return Fail(args);
    case Opcode::VALID:
      return Valid(args);
    case Opcode::DEFAULT:
      return Default(args);
    case Opcode::BINDABS:
      return args.NextOrNothing();

    case Opcode::NEGATE_OP:
    case Opcode::ADD_OP:
    case Opcode::SUB_OP:
    case Opcode::MULT_OP:
    case Opcode::DIV_OP:
    case Opcode::ABS:
      return Calculate(args);
    case Opcode::FIND:
    case Opcode::INT:
    case Opcode::MID:
    case Opcode::RIGHT_OP:
    case Opcode::ROUND:
    case Opcode::SQRT:
    case Opcode::LEFT_OP:
    case Opcode::MOD:
    case Opcode::TRUNCATE:
    case Opcode::SIZE_OP:
    case Opcode::OFFSET_OP:
    case Opcode::CSIZE_OP:
      return EvaluateValueFunc(args);
    case Opcode::DATETOTEXT:
    case Opcode::NUMBERTOTEXT:
    case Opcode::TIMETOTEXT:
    case Opcode::TEXTTODATE:
    case Opcode::TEXTTONUMBER:
    case Opcode::TEXTTOTIME:
    case Opcode::FROMBASETEN:
    case Opcode::TOBASETEN:
    case Opcode::PACK:
    case Opcode::UNPACK:
    case Opcode::ZONE:
    case Opcode::UNZONE:
    case Opcode::UPPERCASE:
    case Opcode::LOWERCASE:
    case Opcode::SYMBOL:
    case Opcode::TEXT_OP:
    case Opcode::BCDTOINT:
    case Opcode::BCDTOTEXT:
    case Opcode::BCDTOHEX:
    case Opcode::TEXTTOBCD:
    case Opcode::CTEXT_OP:
      return ConvertValue(args);
    case Opcode::GETFILENAME:
    case Opcode::CURRENTDATE:
    case Opcode::CURRENTTIME:
    case Opcode::DOLLARNAME:
    case Opcode::GETDIRECTORY:
    case Opcode::GETRESOURCENAME:
    case Opcode::LASTERRORCODE:
    case Opcode::LASTERRORMSG:
    case Opcode::CURRENTDATETIME:
      return QueryEnvironment(args);
    case Opcode::COUNT:
    case Opcode::MAX_OP:
    case Opcode::MIN_OP:
    case Opcode::SUM:
    case Opcode::SERIESTOTEXT:
    case Opcode::COUNTABS:
    case Opcode::CSERIESTOTEXT:
      return EvaluateSeriesFunc(args);
    case Opcode::EXTRACT:
    case Opcode::LOOKUP:
    case Opcode::UNIQUE:
    case Opcode::REJECT_OP:
    case Opcode::SORTUP:
    case Opcode::SORTDOWN:
      return SPF1(args);
    case Opcode::DDEQUERY:
    case Opcode::EXIT:
    case Opcode::DBQUERY_OP:
    case Opcode::RUN_OP:
    case Opcode::DBLOOKUP_OP:
    case Opcode::GET_OP:
    case Opcode::PUT_OP:
      return CallExitProc(args);
    case Opcode::MAP_NAME:
      return CallSubMap(args);
    case Opcode::EXTERNAL_FUNC:
      return CallExternalFuncProc(args);
    case Opcode::JEXIT:
      return CallJExitProc(args);
    case Opcode::GETXMLCARDERROR:
      return GetXmlCardError(args);
    case Opcode::SEARCHUP:
    case Opcode::SEARCHDOWN:
      return Search(args);
    case Opcode::INDEX:
    case Opcode::INDEXABS:
      return GetIndex(args);
    case Opcode::ADDDAYS:
    case Opcode::ADDHOURS:
    case Opcode::ADDMINUTES:
      return AddToDateTime(args);
    case Opcode::REVERSEBYTE:
    case Opcode::SETOFF:
    case Opcode::SETON:
    case Opcode::CHOOSE:
    case Opcode::GETANDSET:
    case Opcode::CLONE:
    case Opcode::ECHOIN:
    case Opcode::HANDLEIN:
      return SmallFunction(args);
    case Opcode::DATETONUMBER:
    case Opcode::NUMBERTODATE:
    case Opcode::CONVERT_OP:
    case Opcode::WORD_OP:
    case Opcode::GETPARTITIONNAME:
    case Opcode::COUNTSTRING:
    case Opcode::PACKAGE:
    case Opcode::HEXTEXTTOSTREAM:
    case Opcode::FILLRIGHT:
    case Opcode::FILLLEFT:
    case Opcode::FROMDATETIME:
    case Opcode::FROMNUMBER:
    case Opcode::TODATETIME:
    case Opcode::TONUMBER:
    case Opcode::REFORMAT:
    case Opcode::STREAMTOHEXTEXT:
    case Opcode::CPACKAGE:
    case Opcode::BASE64TOTEXT:
    case Opcode::TEXTTOBASE64:
    case Opcode::QUTOEDTOTEXT:
    case Opcode::TEXTTOQUOTED:
    case Opcode::SQUEEZE:
    case Opcode::SUBSTITUTE:
    case Opcode::LEAVEALPHA:
    case Opcode::LEAVENUM:
    case Opcode::LEAVEALPHANUM:
    case Opcode::LEAVEPRINT:
    case Opcode::TRIMLEFT:
    case Opcode::TRIMRIGHT:
      return TextFunction(args);
    case Opcode::PROPERCASE:
      return ProperCase(args);
    case Opcode::SETLOGICALORDER:
    case Opcode::SETVISUALORDER:
    case Opcode::SETORIENTATIONLTR:
    case Opcode::SETORIENTATIONRTL:
    case Opcode::SETTEXTSHAPING:
    case Opcode::SETTEXTSHAPINGOFF:
    case Opcode::NORMWS:
      return BidiFunction(args);

    // LITERAL_SERIES is read only by the functions that take a list; conditions have no value.
    default:
      return args.is.NewNone();
  }
}

// The same, told to the debugger before and after, and timed for the profile.
Value FindWatchedOperand(IS& is) {
  StopAtFunctionStart(is);
  Value result;
  {
    Arguments args(is, is.rules.lpRule);
    const ProfileEntry entry(is, args.opcode());
    result = Dispatch(args);
  }
  StopAtFunctionEnd(is, result);
  return result;
}

}  // namespace

TypeId TypeOfPath(IS& is, ByteView path) {
  const size_t words = path.size() / 2;
  const auto word = [&](size_t index) { return LoadBE16(&path[2 * index]); };
  if (words == 0) return 0;
  if (words == 1) {
    if (!is.isBuilding() && !is.rules.byRuleFlags.Has(RuleFlag::Bound)) return word(0);
    const uint16_t card = word(0);
    return card < is.lpCards.size() ? is.lpCards[card].rootType : TypeId{0};
  }
  size_t last = words - 1;
  const uint16_t end = word(last);
  if (end == WordOf(PathMarker::AnyOccurrence) || end == WordOf(PathMarker::FirstValid) ||
      end == WordOf(PathMarker::PreviousValid)) {
    last -= 1;
  } else if (words >= 3 && word(last - 1) == WordOf(PathMarker::NthOccurrence)) {
    last -= 2;
  }
  return word(last);
}

Value FindOperand(IS& is) {
  is.stack.Check(Allocation::OperandTable);
  if (is.watched) [[unlikely]]
    return FindWatchedOperand(is);
  Arguments args(is, is.rules.lpRule);
  return Dispatch(args);
}

}  // namespace nexapi
