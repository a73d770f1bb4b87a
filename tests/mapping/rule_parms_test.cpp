// How rule parameters move: down the tree of an input card's groups, through the scopes of series functions,
// and within or across the levels of the data.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapping/rule_fixtures.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

TEST(RuleParms, StepThroughTheTreeOfTheirPaths) {
  const struct {
    Expr (*rule)(const Rows&);
    std::string output;
  } cases[] = {
      // The values of a row before the next row; each row's values start again from its first.
      {[](const Rows& r) { return r.in[r.row][r.name] + r.in[r.row][r.value]; }, "a1,a2,b3,c4,c5"},
      {[](const Rows& r) { return r.in[r.row][r.value] + r.in[r.row][r.name]; }, "1a,2a,3b,4c,5c"},
      {[](const Rows& r) { return Text("#") + r.in[r.row][r.value].Last(); }, "#2,#3,#5"},
      {[](const Rows& r) { return r.in[r.row].Nth(3)[r.name] + r.in[r.row].Nth(3)[r.value]; }, "c4,c5"},
      // The third row and any row are two parameters.
      {[](const Rows& r) { return r.in[r.row].Nth(3)[r.name] + r.in[r.row][r.value]; }, "c1,c2,c3,c4,c5"},
      // Values at any depth of the file, not row by row.
      {[](const Rows& r) { return Text("#") + r.in.Within(r.value); }, "#1,#2,#3,#4,#5"},
      // A series function steps its own parameters while the row stays.
      {[](const Rows& r) { return If(All(Lt(r.in[r.row][r.value], Int(3))), r.in[r.row][r.name]); }, "a"},
      {[](const Rows& r) { return If(Any(Eq(r.in[r.row][r.value], Int(5))), r.in[r.row][r.name]); }, "c"},
      {[](const Rows& r) {
         return If(Any(Gt(r.in[r.row][r.value], Int(2))), r.in[r.row][r.name] + r.in[r.row][r.value]);
       },
       "b3,c4,c5"},
      // The row belongs to the outer series function, its values to the inner one.
      {[](const Rows& r) {
         return If(Any(And(Eq(r.in[r.row][r.name], Text("c")), All(Gt(r.in[r.row][r.value], Int(3))))),
                   Text("yes"));
       },
       "yes"},
      {[](const Rows& r) {
         return If(Any(And(Eq(r.in[r.row][r.name], Text("c")), All(Gt(r.in[r.row][r.value], Int(4))))),
                   Text("yes"));
       },
       ""},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Rows r;
    r.map.Output("Out", r.words, {{r.word, cases[index].rule(r)}});
    const RunResult result = RunMap(r.map, {"a;1;2\nb;3\nc;4;5\n"});
    EXPECT_EQ(result.code, NEX_OK) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

// A component is taken at its own level, unless the path reaches it at any depth.
TEST(RuleParms, KeepToTheirLevelUnlessTheyAreIndirect) {
  for (const bool indirect : {false, true}) {
    Map map;
    const Item value = map.TextItem("Value");
    const Group inner = map.Delimited("Inner", ":", {Many(value)});
    const Group row = map.Delimited("Row", ";", {value, Optional(inner)}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
    const Item word = map.TextItem("Word");
    const Expr rule = indirect ? Expr(in[row].Within(value)) : Expr(in[row][value]);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"1;2:3\n4\n5;6\n"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), indirect ? "1,2,3,4,5,6" : "1,4,5");
  }
}

// Invalid objects are passed over, but for the functions that look at them.
TEST(RuleParms, StepOverInvalidObjectsUnlessTheRuleAsksAboutThem) {
  for (const bool asks : {false, true}) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
    const Item word = map.TextItem("Word");
    const Expr rule = asks ? If(IsError(in[value]), Text("bad"), Text("good")) : Text("#") + in[value];
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"1,x,3"});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID);
    EXPECT_EQ(result.output(), asks ? "good,bad,good" : "#1,#3");
  }
}

// A group found invalid is passed over too, unless the rule asks whether what lies in it is invalid.
TEST(RuleParms, LookIntoInvalidGroupsOnlyForTheFunctionsThatAskAboutThem) {
  for (const bool asks : {false, true}) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item value = map.NumberItem("Value");
    const Group row = map.Delimited("Row", ";", {name, Many(value)}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {Many(row).Restart()}));
    const Item word = map.TextItem("Word");
    const Expr rule = asks ? If(IsError(in[row][value]), Text("bad"), Text("ok")) + in[row][name]
                           : in[row][name] + in[row][value];
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"a;1\nb;x\nc;3\n"});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID);
    EXPECT_EQ(result.output(), asks ? "oka,badb,okc" : "a1,c3");
  }
}

// The floating components that follow an object go with it, and the objects go on after their last one; an
// object without one has none, whether it stands at the top of the card or inside a group.
TEST(RuleParms, StepThroughTheFloatingComponentsOfEachObject) {
  for (const bool inSection : {false, true}) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item text = map.TextItem("Text");
    const Group entry = map.Sequence("Entry", {name}).Initiator("E:").Terminator(";");
    const Group note = map.Sequence("Note", {text}).Initiator("#").Terminator(";");
    const Group section =
        map.Sequence("Section", {Many(entry)}).Initiator("S:").Terminator("/").Floating(note);
    const Group file = map.Sequence("File", {Many(entry)}).Floating(note);
    const Card in = map.Input("In", inSection ? map.Sequence("Doc", {Many(section)}) : file);
    const Path entries = inSection ? in[section][entry] : in[entry];
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, entries[name] + entries.Floating(note)[text]}});
    const std::string entriesData = "E:a;E:b;#1;#2;E:c;#3;";
    const RunResult result = RunMap(map, {inSection ? "S:" + entriesData + "/" : entriesData});
    EXPECT_EQ(result.code, NEX_OK) << inSection;
    EXPECT_EQ(result.output(), "a,b1,b2,c3") << inSection;
  }
}

// A path to a type of which the card holds nothing does not make the rule step through the objects on the
// way to it.
TEST(RuleParms, PathsToTypesWithoutObjectsAreNotStepped) {
  for (const bool shared : {false, true}) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item code = map.TextItem("Code");
    const Item note = map.TextItem("Note");
    const Group part = map.Delimited("Part", ":", {code, Optional(note)});
    const Group row = map.Delimited("Row", ";", {name, Many(part)}).Terminator("\n");
    const Card in = map.Input("In", map.Sequence("File", {Many(row)}));
    const Item word = map.TextItem("Word");
    // A part that the rule also uses itself is still stepped.
    const Expr named = in[row][name] + in[row][part][note];
    const Expr rule = shared ? If(Ne(in[row][part][code], Text("?")), named) : named;
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
    const RunResult result = RunMap(map, {"a;p;q\nb;r\n"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), shared ? "a,a,b" : "a,b");
  }
}

}  // namespace
}  // namespace nexapi::test
