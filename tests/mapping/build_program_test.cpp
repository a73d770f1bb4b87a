// Output cards built by their programs from rules: the syntax between components, choices and loops.
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

struct Case {
  std::string name;
  std::string amount;
  std::string city;
  std::string expected;
};

// Absent optional components keep their place with an empty field, and no delimiter trails the last
// component that has a value.
TEST(BuildProgram, DelimitedOutputDropsTrailingDelimiters) {
  const Case cases[] = {
      {"a", "1", "x", "a,1,x\n"},
      {"a", "", "x", "a,,x\n"},
      {"a", "1", "", "a,1\n"},
      {"a", "", "", "a\n"},
  };
  for (const Case& c : cases) {
    Map map;
    const Type name = map.TextItem("Name");
    const Type amount = map.NumberItem("Amount");
    const Type city = map.TextItem("City");
    const Type row = map.Delimited("Row", ",", {name, Optional(amount), Optional(city)}).Terminator("\n");
    const auto value = [](const std::string& text) { return text.empty() ? None() : Text(text); };
    map.Output("Out", row, {{name, value(c.name)}, {amount, value(c.amount)}, {city, value(c.city)}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// Items of a fixed group are padded to their width; an absent one is all pads.
TEST(BuildProgram, FixedOutputPadsEveryComponent) {
  Map map;
  const Type code = map.TextItem("Code").PadRight(4);
  const Type amount = map.NumberItem("Amount").PadLeft(6, "0");
  const Type note = map.TextItem("Note").PadRight(3);
  const Type record = map.Fixed("Record", {code, Optional(amount), Optional(note)}).Terminator("\n");
  map.Output("Out", record, {{code, Text("AB")}, {amount, Text("42")}});
  const RunResult result = RunMap(map);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "AB  000042   \n");
}

// Each row of the input becomes a row of the output; the rows' values step through the input's rows.
TEST(BuildProgram, OpenAndCountedLoopsTakeEveryValue) {
  struct LoopCase {
    uint32_t max;  // 0 for any number
    std::string expected;
  } const cases[] = {{0, "a;b;c;d"}, {3, "a;b;c"}, {1, "a"}, {9, "a;b;c;d"}};
  for (const LoopCase& c : cases) {
    Map map;
    const Type name = map.TextItem("Name");
    const Type in = map.Delimited("In", ",", {Many(name)});
    const Type word = map.TextItem("Word");
    const Type out = map.Delimited("Out", ";", {Occurs(word, 0, c.max)});
    const Card input = map.Input("In", in);
    map.Output("Out", out, {{word, input[name]}});
    const RunResult result = RunMap(map, {"a,b,c,d"});
    EXPECT_EQ(result.code, NEX_OK) << c.max;
    EXPECT_EQ(result.output(), c.expected) << c.max;
  }
}

// The alternatives of a choice are tried in turn; the first with a value is written.
TEST(BuildProgram, AChoiceWritesItsFirstAlternativeWithAValue) {
  struct ChoiceCase {
    bool first;
    bool second;
    std::string expected;
  } const cases[] = {{true, true, "<1>"}, {false, true, "[2]"}, {false, false, ""}};
  for (const ChoiceCase& c : cases) {
    Map map;
    const Type one = map.TextItem("One").Initiator("<").Terminator(">");
    const Type two = map.TextItem("Two").Initiator("[").Terminator("]");
    const Type either = map.Choice("Either", {one, two});
    map.Output("Out", either, {{one, c.first ? Text("1") : None()}, {two, c.second ? Text("2") : None()}});
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), c.expected);
  }
}

// A delimiter that is a syntax item is written as the value that the item was given, or as its default.
TEST(BuildProgram, VariableDelimitersTakeTheCurrentValue) {
  Map map;
  const Type separator = map.SyntaxItem("Separator");
  const Type name = map.TextItem("Name");
  const Type out = map.Delimited("Out", LastValueOf(separator, "|"), {Many(name)});
  const Type in = map.Delimited("In", ",", {Many(map.TextItem("Word"))});
  const Card input = map.Input("In", in);
  (void)input;
  map.Output("Out", out, {{name, Text("a")}, {name, Text("b")}, {name, Text("c")}});
  const RunResult result = RunMap(map, {"x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a|b|c");
}

}  // namespace
}  // namespace nexapi::test
