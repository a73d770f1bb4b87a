// MEMBER over the occurrences of a path, in component and in output rules, and over a list in the rule.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// A component rule: the code is one of the values found before it.
TEST(Member, OfTheOccurrencesFoundSoFar) {
  const struct {
    const char* data;
    bool holds;
  } cases[] = {
      {"1:2:3.0,3", true},                       // the third occurrence, and numbers by value
      {"1:2:3,4", false},   {"1:x:3,x", false},  // an invalid occurrence is never compared
      {"1:x:3,1.00", true}, {",1", false},       // no occurrence at all
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item code = map.TextItem("Code");
    const Group values = map.Delimited("Values", ":", {Many(value).Restart()});
    map.Input("In",
              map.Delimited("Row", ",",
                            {Optional(values), One(code).Where(Member(Ref(code), Ref(values)[value]))}));
    const RunResult result = ValidateCard(map, c.data);
    EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, c.holds) << c.data;
  }
}

// The value is read as the path's type reads its occurrences: a number against texts compares as a text, a
// text against numbers as a number, and a number or a date given in the rule keeps its value.
TEST(Member, ReadsTheValueAsThePathsType) {
  const struct {
    bool numbers;       // the occurrences are numbers, else texts
    const char* given;  // the value, a number item
    bool holds;
  } cases[] = {
      {false, "3", true}, {false, "3.0", false}, {true, "3.0", true}, {true, "03", true}, {true, "4", false},
  };
  for (const auto& c : cases) {
    Map map;
    const Item given = map.NumberItem("Given");
    const Item member = c.numbers ? map.NumberItem("Member") : map.TextItem("Member");
    const Item mark = map.TextItem("Mark");
    const Group members = map.Delimited("Members", ":", {Many(member)});
    map.Input("In",
              map.Delimited("Row", ",",
                            {given, members, One(mark).Where(Member(Ref(given), Ref(members)[member]))}));
    const RunResult result = ValidateCard(map, std::string(c.given) + ",1:2:3,m");
    EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, c.holds)
        << c.given << c.numbers;
  }
  for (const auto& [value, holds] : {std::pair{Int(3), true}, std::pair{Decimal("3.00"), true},
                                     std::pair{Int(4), false}, std::pair{Text(""), false}}) {
    Map map;
    const Item member = map.NumberItem("Member");
    const Item mark = map.TextItem("Mark");
    const Group members = map.Delimited("Members", ":", {Many(member)});
    map.Input("In",
              map.Delimited("Row", ",", {members, One(mark).Where(Member(value, Ref(members)[member]))}));
    const RunResult result = ValidateCard(map, "1:2:3,m");
    EXPECT_EQ(result.code, holds ? NEX_OK : NEX_INPUT_TYPE_IN_ERROR);
  }
}

// Over EXTRACT in a component rule: the occurrences found so far that the condition keeps.
TEST(Member, OfAnExtractInAComponentRule) {
  const struct {
    Expr value;
    bool holds;
  } cases[] = {{Int(5), true}, {Text("2"), true}, {Int(1), false}, {Int(7), false}};
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item code = map.TextItem("Code");
    const Group values = map.Delimited("Values", ":", {Many(value)});
    const Path v = Ref(values)[value];
    map.Input("In", map.Delimited("Row", ",",
                                  {values, One(code).Where(Member(c.value, Extract(v, Gt(v, Int(1)))))}));
    const RunResult result = ValidateCard(map, "1:5:1:2,q");
    // A card whose rule fails is in error.
    EXPECT_EQ(result.code, c.holds ? NEX_OK : NEX_INPUT_TYPE_IN_ERROR);
    EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, c.holds) << c.holds;
  }
}

// A list written in the rule: texts with their patterns, numbers by value in any notation.
TEST(Member, OfAList) {
  const Expr list = List({Decimal("1.5"), Text("ab"), Text("x"), Int(7)});
  const struct {
    const char* code;
    bool holds;
  } cases[] = {{"ab", true}, {"x", true}, {"1.50", true}, {"007", true}, {"abc", false}, {"1.6", false}};
  // With their own sets, the numbers are in the map's set before any text names one, even where the map's
  // other literals are UTF-16.
  const std::vector<MapFlag> flagSets[] = {
      {}, {MapFlag::LiteralsCarryCharset}, {MapFlag::LiteralsCarryCharset, MapFlag::Utf16Literals}};
  for (const std::vector<MapFlag>& flags : flagSets) {
    for (const auto& c : cases) {
      Map map;
      for (const MapFlag flag : flags) map.Flag(flag);
      const Item code = map.TextItem("Code");
      map.Input("In", map.Delimited("Row", ",", {One(code).Where(Member(Ref(code), list))}));
      const RunResult result = ValidateCard(map, c.code);
      EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, c.holds)
          << c.code << flags.size();
    }
  }
}

// A text of the list matches as its pattern does: white space of any length, or none.
TEST(Member, OfAListOfPatterns) {
  const Expr list =
      List({Text(Literal("a") + WhiteSpace() + "b"), Text(Literal("c") + OptionalWhiteSpace() + "d")});
  const struct {
    const char* code;
    bool holds;
  } cases[] = {{"a b", true}, {"a   b", true}, {"ab", false}, {"cd", true}, {"c  d", true}, {"c d e", false}};
  for (const auto& c : cases) {
    Map map;
    const Item code = map.TextItem("Code");
    map.Input("In", map.Delimited("Row", ",", {One(code).Where(Member(Ref(code), list))}));
    const RunResult result = ValidateCard(map, c.code);
    EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, c.holds) << c.code;
  }
}

// In an output rule MEMBER ranges over the rule parameters of its list; an empty occurrence does not end the
// search, and an empty value is no member.
TEST(Member, OverRuleParameters) {
  const struct {
    Expr value;
    const char* output;
  } cases[] = {{Text("B"), "y"}, {Text("A"), "y"}, {Text("C"), "n"}, {None(), "n"}};
  for (const auto& c : cases) {
    Map map;
    const Item letter = map.TextItem("Letter");
    const Card in = map.Input("In", map.Delimited("Letters", ",", {Many(letter)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, If(Member(c.value, in[letter]), Text("y"), Text("n"))}});
    const RunResult result = RunMap(map, {"A,,B"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi::test
