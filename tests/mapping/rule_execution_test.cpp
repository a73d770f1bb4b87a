// Map rules evaluated over the combinations of the occurrences that they refer to, through compiled maps.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/big_endian.h"
#include "mapbuilder/functions.h"
#include "mapping/rule_fixtures.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

TEST(RuleExecution, StepsThroughTheCombinationsOfTwoCardsTheFirstFastest) {
  const struct {
    Expr (*rule)(const TwoCards&);
    std::string output;
  } cases[] = {
      {[](const TwoCards& t) { return t.a[t.letter] + t.b[t.digit]; }, "x1,y1,z1,x2,y2,z2"},
      // Combinations that give NONE are passed over.
      {[](const TwoCards& t) { return If(Ne(t.a[t.letter], Text("y")), t.a[t.letter] + t.b[t.digit]); },
       "x1,z1,x2,z2"},
      {[](const TwoCards& t) { return If(Eq(t.b[t.digit], Text("2")), t.a[t.letter]); }, "x,y,z"},
      // A fixed occurrence never moves.
      {[](const TwoCards& t) { return t.a[t.letter].Nth(2) + t.b[t.digit]; }, "y1,y2"},
      {[](const TwoCards& t) { return t.a[t.letter].First() + t.b[t.digit]; }, "x1,x2"},
      {[](const TwoCards& t) { return t.a[t.letter].Last() + t.b[t.digit]; }, "z1,z2"},
      {[](const TwoCards& t) { return Expr(t.a[t.letter].Nth(4)); }, ""},
      // The second, the first, the last and any occurrence are four parameters.
      {[](const TwoCards& t) {
         return t.a[t.letter].Nth(2) + t.a[t.letter].First() + t.a[t.letter].Last() + t.a[t.letter];
       },
       "yxzx,yxzy,yxzz"},
      // NONE joins as nothing.
      {[](const TwoCards& t) { return t.a[t.letter].Nth(4) + t.b[t.digit]; }, "1,2"},
      // Two references to one path share a parameter, and so stand on the same occurrence.
      {[](const TwoCards& t) { return t.a[t.letter] + t.a[t.letter]; }, "xx,yy,zz"},
      // The whole card is one value.
      {[](const TwoCards& t) { return Expr(t.b) + t.a[t.letter]; }, "1,2x,1,2y,1,2z"},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    TwoCards t;
    t.map.Output("Out", t.words, {{t.word, cases[index].rule(t)}});
    const RunResult result = RunMap(t.map, {"x,y,z", "1,2"});
    EXPECT_EQ(result.code, NEX_OK) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

TEST(RuleExecution, AnInputWithoutOccurrencesGivesNoValue) {
  TwoCards t;
  t.map.Output("Out", t.words, {{t.word, If(Eq(t.a[t.letter], Text("y")), t.b[t.digit])}});
  const RunResult result = RunMap(t.map, {"x,y", ""});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "");
}

// The last word of the output, as built before each further value.
TEST(RuleExecution, RefersToTheOutputBuiltSoFar) {
  TwoCards t;
  const Card out = t.map.Output("Out", t.words);
  out.Rules({{t.word, t.a[t.letter] + out[t.word].Last()}});
  const RunResult result = RunMap(t.map, {"x,y,z", ""});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "x,yx,zyx");
}

TEST(RuleExecution, RefersToAnEarlierOutputCard) {
  TwoCards t;
  const Card first = t.map.Output("First", t.words, {{t.word, t.a[t.letter] + Text("!")}});
  t.map.Output("Second", t.words, {{t.word, first[t.word] + t.b[t.digit].First()}});
  const RunResult result = RunMap(t.map, {"x,y", "1,2"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), "x!,y!");
  EXPECT_EQ(result.output(1), "x!1,y!1");
}

TEST(RuleExecution, FailEndsTheSearchAndTheRun) {
  TwoCards t;
  t.map.Output("Out", t.words,
               {{t.word, If(Eq(t.a[t.letter], Text("y")), Fail(Text("no y")), t.a[t.letter])}});
  MapRunner runner(t.map);
  const RunResult failed = runner.Run({"x,y,z", ""});
  EXPECT_EQ(failed.code, NEX_FAIL);
  EXPECT_EQ(failed.failText, "no y");
  const RunResult next = runner.Run({"x,z", ""});
  EXPECT_EQ(next.code, NEX_OK);
  EXPECT_EQ(next.output(), "x,z");
}

// The restricted functions are refused when the rule is set up, whether or not they would be evaluated.
TEST(RuleExecution, ARestrictedMapRefusesItsFunctionsBeforeEvaluating) {
  for (const bool restricted : {false, true}) {
    TwoCards t;
    if (restricted) t.map.Flag(MapFlag::Restricted);
    t.map.Output("Out", t.words,
                 {{t.word, If(Eq(t.a[t.letter], Text("q")), Fail(Text("no q")), t.a[t.letter])}});
    const RunResult result = RunMap(t.map, {"x,y", ""});
    EXPECT_EQ(result.code, restricted ? NEX_FUNCTION_NOT_ALLOWED : NEX_OK);
    if (!restricted) {
      EXPECT_EQ(result.output(), "x,y");
    }
  }
}

// A rule framed as component rules are is taken for the expression that the frame holds or precedes.
TEST(RuleExecution, AFramedRuleIsTakenForItsExpression) {
  Expr holding(Op::START_OF_RULE, U16(static_cast<unsigned>(Op::CONSTANT)) + Counted16(U32(7)));
  Expr preceding(Op::START_OF_RULE);
  preceding.children.push_back(Int(7));
  for (const Expr& rule : {holding, preceding}) {
    Map map;
    const Item number = map.NumberItem("Number");
    map.Output("Out", number, rule);
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "7");
  }
}

// A long search for a value tells the host how it goes, and the host can stop it.
TEST(RuleExecution, TheHostHearsOfALongSearchAndCanCancelIt) {
  std::string letters = "a";
  for (int i = 0; i < 200; ++i) letters += ",a";
  letters += ",b";
  for (const bool cancel : {false, true}) {
    TwoCards t;
    t.map.Output("Out", t.words, {{t.word, If(Eq(t.a[t.letter], Text("b")), t.a[t.letter])}});
    int whileBuilding = 0;
    MapRunner runner(t.map, {.onStatus = [&](const char* text, const RUNSTATUS& status) {
                       if (status.dwPhase != NEX_PHASE_BUILDING || text != nullptr) return true;
                       return !(cancel && ++whileBuilding == 2);
                     }});
    const RunResult result = runner.Run({letters, ""});
    if (cancel) {
      EXPECT_EQ(result.code, NEX_CANCELLED);
      runner.options.onStatus = {};
      EXPECT_EQ(runner.Run({"a,b", ""}).output(), "b");
    } else {
      EXPECT_EQ(result.code, NEX_OK);
      EXPECT_EQ(result.output(), "b");
    }
  }
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// A rule inside an output group refers to what has been built of that group so far.
TEST(RuleExecution, RefersToTheGroupBeingBuilt) {
  Map map;
  const Item name = map.TextItem("Name");
  const Item value = map.TextItem("Value");
  const Group row = map.Delimited("Row", ";", {name, Many(value)}).Terminator("\n");
  const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
  const Item label = map.TextItem("Label");
  const Item entry = map.TextItem("Entry");
  const Group line = map.Delimited("Line", ";", {label, Many(entry)}).Terminator("\n");
  const Card out = map.Output("Out", map.Sequence("Lines", {Many(line)}));
  out.Rules({{line, {{label, in[row].Nth(2)[name]}, {entry, out[line][label] + in[row][value]}}}});
  const RunResult result = RunMap(map, {"a;1;2\nb;3\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "b;b1;b2;b3\n");
}

// A component of a group still being built is looked for among the objects built so far: the name inside the
// open part has no record around it yet, and lies in the part, not directly in the record.
TEST(RuleExecution, TakesOnlyAComponentOfTheOpenGroupItNames) {
  const struct {
    bool ownName;
    std::string output;
  } cases[] = {
      {true, "a,x;a\n"},
      {false, ",x\n"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item copy = map.TextItem("Copy");
    const Group part = map.Delimited("Part", ";", {name, Optional(copy)});
    const Group record = map.Delimited("Record", ",", {Optional(name), part}).Terminator("\n");
    const Card out = map.Output("Out", record);
    std::vector<Rule> rules;
    if (c.ownName) rules.push_back({name, Text("a")});
    rules.push_back({part, {{name, Text("x")}, {copy, out[name]}}});
    out.Rules(rules);
    const RunResult result = RunMap(map);
    EXPECT_EQ(result.code, NEX_OK) << c.ownName;
    EXPECT_EQ(result.output(), c.output) << c.ownName;
  }
}

// The last line built so far, and what lies in it.
TEST(RuleExecution, RefersToWhatTheLastOutputGroupHolds) {
  Map map;
  const Item label = map.TextItem("Label");
  const Item entry = map.TextItem("Entry");
  const Group line = map.Delimited("Line", ";", {label, Many(entry)}).Terminator("\n");
  const Card out = map.Output("Out", map.Sequence("Lines", {Many(line)}));
  out.Rules({{line, {{label, Text("a")}, {entry, Text("1")}, {entry, Text("2")}}},
             {line, {{label, Text("b")}, {entry, out[line].Last()[entry] + Text("!")}}},
             {line, {{label, Text("c")}, {entry, out[line].Last()[entry] + Text("?")}}}});
  const RunResult result = RunMap(map);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a;1;2\nb;1!;2!\nc;1!?;2!?\n");
}

}  // namespace
}  // namespace nexapi::test
