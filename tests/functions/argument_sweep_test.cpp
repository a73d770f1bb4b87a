// Every text, conversion, value, date, series and update function, given arguments of the wrong kind or of
// extreme size in each position: a NUL-bearing text, NONE, dates, floats, 300-digit numbers, the extreme
// integers and a text of some megabytes. Each must give a value or NONE, or end the run with a run code; none
// may crash, and none may leave a page lock or a pool slot held.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

struct Function {
  Op op;
  const char* name;
  bool condition = false;
};

const Function kFunctions[] = {
    {Op::FIND, "FIND"},
    {Op::INT, "INT"},
    {Op::MID, "MID"},
    {Op::RIGHT_OP, "RIGHT"},
    {Op::ROUND, "ROUND"},
    {Op::SQRT, "SQRT"},
    {Op::LEFT_OP, "LEFT"},
    {Op::MOD, "MOD"},
    {Op::TRUNCATE, "TRUNCATE"},
    {Op::SIZE_OP, "SIZE"},
    {Op::OFFSET_OP, "OFFSET"},
    {Op::CSIZE_OP, "CSIZE"},
    {Op::TEXT_OP, "TEXT"},
    {Op::CTEXT_OP, "CTEXT"},
    {Op::NUMBERTOTEXT, "NUMBERTOTEXT"},
    {Op::UPPERCASE, "UPPERCASE"},
    {Op::LOWERCASE, "LOWERCASE"},
    {Op::PACK, "PACK"},
    {Op::UNPACK, "UNPACK"},
    {Op::ZONE, "ZONE"},
    {Op::UNZONE, "UNZONE"},
    {Op::TEXTTONUMBER, "TEXTTONUMBER"},
    {Op::TEXTTODATE, "TEXTTODATE"},
    {Op::TEXTTOTIME, "TEXTTOTIME"},
    {Op::DATETOTEXT, "DATETOTEXT"},
    {Op::TIMETOTEXT, "TIMETOTEXT"},
    {Op::FROMBASETEN, "FROMBASETEN"},
    {Op::TOBASETEN, "TOBASETEN"},
    {Op::BCDTOINT, "BCDTOINT"},
    {Op::BCDTOTEXT, "BCDTOTEXT"},
    {Op::BCDTOHEX, "BCDTOHEX"},
    {Op::TEXTTOBCD, "TEXTTOBCD"},
    {Op::SYMBOL, "SYMBOL"},
    {Op::GETFILENAME, "GETFILENAME"},
    {Op::GETDIRECTORY, "GETDIRECTORY"},
    {Op::GETRESOURCENAME, "GETRESOURCENAME"},
    {Op::LASTERRORCODE, "LASTERRORCODE"},
    {Op::LASTERRORMSG, "LASTERRORMSG"},
    {Op::ISALPHA, "ISALPHA", true},
    {Op::ISLOWER, "ISLOWER", true},
    {Op::ISUPPER, "ISUPPER", true},
    {Op::ONERROR, "ONERROR", true},
    {Op::SQUEEZE, "SQUEEZE"},
    {Op::SUBSTITUTE, "SUBSTITUTE"},
    {Op::COUNTSTRING, "COUNTSTRING"},
    {Op::LEAVEALPHA, "LEAVEALPHA"},
    {Op::LEAVENUM, "LEAVENUM"},
    {Op::LEAVEALPHANUM, "LEAVEALPHANUM"},
    {Op::LEAVEPRINT, "LEAVEPRINT"},
    {Op::TRIMLEFT, "TRIMLEFT"},
    {Op::TRIMRIGHT, "TRIMRIGHT"},
    {Op::WORD_OP, "WORD"},
    {Op::GETPARTITIONNAME, "GETPARTITIONNAME"},
    {Op::PACKAGE, "PACKAGE"},
    {Op::CPACKAGE, "CPACKAGE"},
    {Op::FILLLEFT, "FILLLEFT"},
    {Op::FILLRIGHT, "FILLRIGHT"},
    {Op::CONVERT_OP, "CONVERT"},
    {Op::NUMBERTODATE, "NUMBERTODATE"},
    {Op::DATETONUMBER, "DATETONUMBER"},
    {Op::HEXTEXTTOSTREAM, "HEXTEXTTOSTREAM"},
    {Op::STREAMTOHEXTEXT, "STREAMTOHEXTEXT"},
    {Op::BASE64TOTEXT, "BASE64TOTEXT"},
    {Op::TEXTTOBASE64, "TEXTTOBASE64"},
    {Op::QUTOEDTOTEXT, "QUTOEDTOTEXT"},
    {Op::TEXTTOQUOTED, "TEXTTOQUOTED"},
    {Op::REFORMAT, "REFORMAT"},
    {Op::FROMDATETIME, "FROMDATETIME"},
    {Op::TODATETIME, "TODATETIME"},
    {Op::FROMNUMBER, "FROMNUMBER"},
    {Op::TONUMBER, "TONUMBER"},
    {Op::PROPERCASE, "PROPERCASE"},
    {Op::SETLOGICALORDER, "SETLOGICALORDER"},
    {Op::SETVISUALORDER, "SETVISUALORDER"},
    {Op::SETORIENTATIONLTR, "SETORIENTATIONLTR"},
    {Op::SETORIENTATIONRTL, "SETORIENTATIONRTL"},
    {Op::SETTEXTSHAPING, "SETTEXTSHAPING"},
    {Op::SETTEXTSHAPINGOFF, "SETTEXTSHAPINGOFF"},
    {Op::NORMWS, "NORMWS"},
    {Op::ADDDAYS, "ADDDAYS"},
    {Op::ADDHOURS, "ADDHOURS"},
    {Op::ADDMINUTES, "ADDMINUTES"},
    {Op::ISNUMBER, "ISNUMBER", true},
    {Op::REVERSEBYTE, "REVERSEBYTE"},
    {Op::TESTON, "TESTON", true},
    {Op::TESTOFF, "TESTOFF", true},
    {Op::MEMBER_OP, "MEMBER", true},
    {Op::PRESENT, "PRESENT", true},
    {Op::INDEX, "INDEX"},
    {Op::INDEXABS, "INDEXABS"},
    {Op::CHOOSE, "CHOOSE"},
    {Op::CLONE, "CLONE"},
    {Op::COUNT, "COUNT"},
    {Op::SUM, "SUM"},
    {Op::MIN_OP, "MIN"},
    {Op::MAX_OP, "MAX"},
    {Op::SERIESTOTEXT, "SERIESTOTEXT"},
    {Op::CSERIESTOTEXT, "CSERIESTOTEXT"},
    {Op::EXTRACT, "EXTRACT"},
    {Op::LOOKUP, "LOOKUP"},
    {Op::UNIQUE, "UNIQUE"},
    {Op::SORTUP, "SORTUP"},
    {Op::SORTDOWN, "SORTDOWN"},
    {Op::REJECT_OP, "REJECT"},
    {Op::SEARCHUP, "SEARCHUP"},
    {Op::SEARCHDOWN, "SEARCHDOWN"},
    {Op::GETANDSET, "GETANDSET"},
    {Op::ECHOIN, "ECHOIN"},
    {Op::HANDLEIN, "HANDLEIN"},
};

// The number of arguments that the opcode takes.
size_t ArgumentsOf(Op op) {
  for (size_t count = 0; count <= 4; ++count) {
    try {
      CallWith(op, std::vector<Expr>(count, Int(1)));
      return count;
    } catch (const std::invalid_argument&) {
    }
  }
  ADD_FAILURE() << "opcode " << static_cast<int>(op) << " takes no count of arguments";
  return 0;
}

struct Odd {
  const char* name;
  Expr value;
};

// The arguments that no function expects, some of them items of the input.
// The items of the input card, whose values come from windows on its data.
struct InputItems {
  Expr number, packed, integer, date, big;
};

std::vector<Odd> OddArguments(const InputItems& items) {
  const std::string nines(300, '9');
  return {
      {"NONE", None()},
      {"empty text", Text("")},
      {"NUL text", Text(std::string("a\0b", 3))},
      {"0", Int(0)},
      {"-1", Int(-1)},
      {"INT32_MAX", Int(INT32_MAX)},
      {"INT32_MIN", Int(INT32_MIN)},
      {"-0.5", Decimal("-0.5")},
      {"300 digits", Decimal(nines)},
      {"-300.300 digits", Decimal("-" + nines + "." + nines)},
      {"300-digit text", Text(nines)},
      {"float", Sqrt(Int(2))},
      {"huge float", Sqrt(Decimal(nines)) * Sqrt(Decimal(nines))},
      {"date", Call(Op::CURRENTDATE)},
      {"date and time", Call(Op::CURRENTDATETIME, Omitted())},
      {"UTF-8 text", Text(Encoded("\u00e9\u20ac\u05d0x", Charset::Utf8), Charset::Utf8)},
      {"UCS-2 text", Text(Encoded("\u00e9\u20ac", Charset::Ucs2Le), Charset::Ucs2Le)},
      {"half a UCS-2 unit", Text(std::string("\x41", 1), Charset::Ucs2Be)},
      {"broken Shift_JIS", Text("\x81", Charset::Sjis)},
      {"ICU text", Text(Encoded("\u00e9x", Charset::Utf8), Charset::IcuUtf8)},
      {"formats", Text("=?%#*{}[]ZZ9.99-")},
      {"300-digit number item", items.number},
      {"packed item", items.packed},
      {"integer item", items.integer},
      {"date item", items.date},
      {"megabytes", items.big},
  };
}

// Some megabytes of letters, digits, blanks, "=" and "%".
std::string BigText() {
  std::string text;
  const std::string piece = "12 ab=C9%x\t";
  while (text.size() < (2u << 20)) text += piece;
  return text;
}

// The data of the two input cards: a number of 300 digits, packed 123456, the integer 2^31 - 1 and a date;
// then the big text.
std::vector<std::string> InputData() {
  return {std::string(300, '9') + ";" + Hex("01 23 45 6C") + ";" + Hex("7F FF FF FF") + ";2024-02-29",
          BigText()};
}

InputItems ReadInput(Map& map) {
  const Item number = map.NumberItem("Number");
  const Item packed = map.PackedItem("Packed", 4);
  const Item integer = map.IntegerItem("Integer", 4);
  const Item date = map.DateItem("Date", {date::CCYY, "-", date::MM, "-", date::DD});
  // Open for update, so that GETANDSET writes into them.
  const Card row =
      map.Input("Row", map.Delimited("Row", ";", {number, packed, integer, date})).OpenForUpdate();
  const Item big = map.TextItem("Big");
  const Card text = map.Input("Text", map.Sequence("Text", {big})).OpenForUpdate();
  return {row[number], row[packed], row[integer], row[date], text[big]};
}

// The calls of each odd argument in this position (`count` for all), made for the map they go into.
std::vector<Expr> Calls(const Function& function, size_t count, size_t position, const InputItems& items) {
  std::vector<Expr> calls;
  for (const Odd& odd : OddArguments(items)) {
    std::vector<Expr> arguments(count, Text("123"));
    for (size_t at = 0; at < count; ++at) {
      if (at == position || position == count) arguments[at] = odd.value;
    }
    const Expr call = CallWith(function.op, arguments);
    // The outputs take only the head of a result: a fill of the big text runs to hundreds of megabytes.
    calls.push_back(function.condition ? If(call, Text("yes"), Text("no")) : Left(call, Int(4096)));
  }
  return calls;
}

// Literals carry their sets; the map's own set is single-byte, or Shift_JIS.
using Flags = std::vector<mapbuilder::MapFlag>;
const Flags kSingleByteMap = {mapbuilder::MapFlag::LiteralsCarryCharset};
const Flags kShiftJisMap = {mapbuilder::MapFlag::LiteralsCarryCharset, mapbuilder::MapFlag::DoubleByte};

// Builds one output of each call, or only the one at `only`.
RunResult RunCalls(const Flags& flags, const Function& function, size_t count, size_t position,
                   const std::vector<std::string>& input, size_t only = SIZE_MAX) {
  Map map;
  for (const mapbuilder::MapFlag flag : flags) map.Flag(flag);
  const InputItems items = ReadInput(map);
  const Item value = map.TextItem("Value");
  const std::vector<Expr> calls = Calls(function, count, position, items);
  for (size_t index = 0; index < calls.size(); ++index) {
    if (only == SIZE_MAX || only == index) map.Output("Out" + std::to_string(index), value, calls[index]);
  }
  return RunMap(map, input);
}

void ExpectSound(const RunResult& result, const std::string& what) {
  EXPECT_NE(result.code, NEX_RESOURCES_HELD) << what;
  // A function ends the run only for want of memory or through a failing rule.
  EXPECT_TRUE(result.code == NEX_OK || result.code == NEX_OUT_OF_MEMORY || result.code == NEX_FAIL)
      << what << ": run code " << result.code;
}

TEST(ArgumentSweep, NoFunctionCrashesOrKeepsWhatItTook) {
  const std::vector<std::string> input = InputData();
  {
    // The rules do see every item, and the whole of the big text.
    Map map;
    const InputItems items = ReadInput(map);
    map.Output("Out", map.TextItem("Items"),
               Size(items.big) + Text(",") + AsText(items.packed) + Text(",") + AsText(items.integer) +
                   Text(",") + Call(Op::DATETOTEXT, items.date));
    const RunResult result = RunMap(map, input);
    ASSERT_EQ(result.code, NEX_OK);
    ASSERT_EQ(result.output(), std::to_string(BigText().size()) + ",123456,2147483647,2024-02-29");
  }
  const std::vector<Odd> odds = OddArguments({None(), None(), None(), None(), None()});
  for (const Flags& flags : {kSingleByteMap, kShiftJisMap}) {
    for (const Function& function : kFunctions) {
      const size_t count = ArgumentsOf(function.op);
      // Each position in turn with the others ordinary, then every argument the same odd value.
      for (size_t position = 0; position <= count; ++position) {
        const std::string where = std::string(flags.size() == 1 ? "" : "Shift_JIS map: ") + function.name +
                                  " argument " + (position == count ? "all" : std::to_string(position + 1));
        if (RunCalls(flags, function, count, position, input).code == NEX_OK) continue;
        // Find which of them gave the code.
        for (size_t index = 0; index < odds.size(); ++index) {
          ExpectSound(RunCalls(flags, function, count, position, input, index),
                      where + " " + odds[index].name);
        }
      }
    }
  }
}

// A fill past the largest text there can be ends the run for want of memory, before any of it is made.
TEST(ArgumentSweep, FillPastTheLargestText) {
  for (const Op op : {Op::FILLLEFT, Op::FILLRIGHT}) {
    for (const Expr& count : {Int(INT32_MAX), Int(INT32_MIN), Decimal("4294967296")}) {
      Map map;
      map.Output("Out", map.TextItem("Filled"), Call(op, Text("123"), Text("123"), count));
      EXPECT_EQ(RunMap(map).code, NEX_OUT_OF_MEMORY) << static_cast<int>(op);
    }
  }
}

class OverflowedNumber : public RuleRig {};

// A number of more digits than any can hold is the overflow text, not the bytes behind its digits.
TEST_F(OverflowedNumber, BecomesTheOverflowText) {
  const std::string nines(300, '9');
  EXPECT_RULES({
      {AsText(Decimal(nines)), "##########"},
      {AsText(Decimal("-" + nines + "." + nines)), "##########"},
      {Left(AsText(Decimal("-1." + nines)), Int(4096)), "##########"},
      {NumberToText(Decimal(nines)), "##########"},
  });
}

}  // namespace
}  // namespace nexapi::test
