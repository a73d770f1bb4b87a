// EXTERNAL_FUNC through the C interface: the arguments that the host gets, and how its result is read.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/exit_host.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

const std::string kReference("lib.fn\0", 7);

// A map whose output is the value of the rule.
RunResult RunRule(const Expr& rule, ExitHost& host) {
  Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  map.Input("In", map.TextItem("In"));
  map.Output("Out", map.TextItem("Out"), rule);
  return RunMap(map, {"x"}, {.onExit = host.Proc()});
}

Expr Function(const std::vector<Expr>& arguments) { return ExternalCall(kReference, arguments); }

TEST(ExternalFunctions, ArgumentsReachTheHostAsTexts) {
  const struct {
    const char* name;
    std::vector<Expr> arguments;
    std::array<std::optional<std::string>, 4> texts;
    std::array<uint32_t, 4> lengths;
  } cases[] = {
      {"none", {}, {}, {0, 0, 0, 0}},
      // Numbers in decimal digits; a UTF-16 text in the map's set, with the converted length.
      {"numbers and sets",
       {Int(-42), Decimal("2.25"), Text(Utf16Le("hi"), Charset::IcuUtf16Le),
        Text(Ebcdic("AB"), Charset::Ebcdic)},
       {"-42", "2.25", "hi", "AB"},
       {3, 4, 2, 2}},
      // A date in the text of its format.
      {"date",
       {Call(Op::TEXTTODATE, Text("20240131"))},
       {"20240131", std::nullopt, std::nullopt, std::nullopt},
       {8, 0, 0, 0}},
      // No more than four are passed.
      {"five", {Text("1"), Text("2"), Text("3"), Text("4"), Text("5")}, {"1", "2", "3", "4"}, {1, 1, 1, 1}},
      {"two", {Text("one"), Text("two")}, {"one", "two", std::nullopt, std::nullopt}, {3, 3, 0, 0}},
  };
  for (const auto& c : cases) {
    ExitHost host;
    // What follows the call is read where the call ends.
    const RunResult result = RunRule(Function(c.arguments) + Text("!"), host);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), "ok!") << c.name;
    ASSERT_EQ(host.calls.size(), 1u) << c.name;
    const ExitSeen& seen = host.calls[0];
    EXPECT_EQ(seen.kind, NEX_EXIT_EXTERNAL_FUNC) << c.name;
    EXPECT_EQ(seen.text1, "lib.fn") << c.name;
    EXPECT_EQ(seen.text2, std::nullopt) << c.name;
    EXPECT_EQ(seen.args, c.texts) << c.name;
    EXPECT_EQ(seen.argLengths, c.lengths) << c.name;
  }
}

// The result type says how the host's text is read; a text that its format refuses is NONE.
TEST(ExternalFunctions, ResultIsReadByItsType) {
  const Expr asDate = FromDateTime(Function({Text("a")}), Text("{CCYY-MM-DD HH24:MM:SS}"));
  const struct {
    const char* name;
    Expr rule;
    ExitAnswer answer;
    std::string output;
  } cases[] = {
      {"number", Function({}), {.result = "3.25", .resultType = NEX_RESULT_NUMBER}, "3.25"},
      {"number with sign", Function({}), {.result = "-17", .resultType = NEX_RESULT_NUMBER}, "-17"},
      {"not a number", Function({}), {.result = "abc", .resultType = NEX_RESULT_NUMBER}, ""},
      // At least two integer digits.
      {"too few digits",
       Function({}),
       {.result = "5", .resultType = NEX_RESULT_NUMBER, .numberFormat = "2"},
       ""},
      {"enough digits",
       Function({}),
       {.result = "12", .resultType = NEX_RESULT_NUMBER, .numberFormat = "2"},
       "12"},
      // A number result is a number: it adds.
      {"sum", Function({}) + Int(1), {.result = "41", .resultType = NEX_RESULT_NUMBER}, "42"},
      {"date",
       asDate,
       {.result = "20240131123456", .resultType = NEX_RESULT_DATETIME},
       "2024-01-31 12:34:56"},
      {"short date", asDate, {.result = "2024", .resultType = NEX_RESULT_DATETIME}, ""},
      {"date by format",
       FromDateTime(Function({}), Text("{CCYY-MM-DD}")),
       {.result = "01/31/2024", .resultType = NEX_RESULT_DATE, .dateFormat = "{MM/DD/CCYY}"},
       "2024-01-31"},
      // A text stays a text, even when the last argument was a number.
      {"text", Function({Int(5)}), {.result = "007", .resultType = NEX_RESULT_STRING}, "007"},
      {"text type 11", Function({Int(5)}), {.result = "0x", .resultType = NEX_RESULT_TEXT}, "0x"},
      // A type of no meaning hands on the bytes as they came.
      {"other type", Function({Text("a")}), {.result = "as is", .resultType = 99}, "as is"},
      {"no result", Either(Function({}), Text("none")), {.resultType = NEX_RESULT_TEXT}, "none"},
      {"failed", Valid(Function({}), Text("failed")), {.success = 0, .result = "1", .code = 3}, "failed"},
  };
  for (const auto& c : cases) {
    ExitHost host;
    host.answer = [&](const ExitSeen&) { return c.answer; };
    const RunResult result = RunRule(c.rule, host);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.output) << c.name;
    EXPECT_EQ(host.calls.size(), 1u) << c.name;
  }
}

}  // namespace
}  // namespace nexapi::test
