// The scopes of series conditions: the occurrences that they range over while the rule's own parameters stay.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "mapping/rule_fixtures.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// A condition over both cards meets their combinations with the first card's occurrence changing fastest:
// the first combination that it does not accept names itself through FAIL.
TEST(SeriesScopes, TwoCardsStepTheFirstFastest) {
  const struct {
    std::vector<std::string> accepted;
    std::string refused;  // none: ALL holds
  } cases[] = {
      {{"x1"}, "y1"},
      {{"y1"}, "x1"},
      {{"x1", "y1", "x2"}, "y2"},
      {{"x1", "y1", "x2", "y2"}, ""},
  };
  for (const auto& c : cases) {
    TwoCards t;
    const Expr pair = t.a[t.letter] + t.b[t.digit];
    Expr accepts = Eq(pair, Text(c.accepted.front()));
    for (size_t more = 1; more < c.accepted.size(); ++more)
      accepts = Or(accepts, Eq(pair, Text(c.accepted[more])));
    t.map.Output("Out", t.words, {{t.word, If(All(Or(accepts, Eq(Fail(pair), None()))), Text("all"))}});
    const RunResult result = RunMap(t.map, {"x,y", "1,2"});
    EXPECT_EQ(result.code, c.refused.empty() ? NEX_OK : NEX_FAIL) << c.refused;
    EXPECT_EQ(result.failText, c.refused);
    EXPECT_EQ(result.output(), c.refused.empty() ? "all" : "");
  }
}

// A fixed occurrence of the scope stays on its object while what lies in it is stepped.
TEST(SeriesScopes, AFixedOccurrenceKeepsItsObject) {
  const struct {
    Expr (*rule)(const Rows&);
    std::string output;
  } cases[] = {
      {[](const Rows& r) {
         return Any(And(Eq(r.in[r.row].Nth(2)[r.name], Text("b")), Eq(r.in[r.row].Nth(2)[r.value], Int(4))));
       },
       "y"},
      {[](const Rows& r) {
         return Any(And(Eq(r.in[r.row].Nth(2)[r.name], Text("b")), Eq(r.in[r.row].Nth(2)[r.value], Int(5))));
       },
       ""},
      {[](const Rows& r) { return All(Gt(r.in[r.row].Nth(2)[r.value], Int(2))); }, "y"},
      {[](const Rows& r) { return All(Gt(r.in[r.row].Nth(2)[r.value], Int(3))); }, ""},
      {[](const Rows& r) { return All(Gt(r.in[r.row].Last()[r.value], Int(4))); }, "y"},
      {[](const Rows& r) { return Any(Eq(r.in[r.row].Last()[r.value], Int(4))); }, ""},
      // No fourth row: nothing to range over, and the condition is met once, on nothing.
      {[](const Rows& r) { return Any(Eq(r.in[r.row].Nth(4)[r.value], Int(4))); }, ""},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Rows r;
    r.map.Output("Out", r.words, {{r.word, If(cases[index].rule(r), Text("y"))}});
    const RunResult result = RunMap(r.map, {"a;1;2\nb;3;4\nc;5;6\n"});
    EXPECT_EQ(result.code, NEX_OK) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

// A series condition over an object and its floating component meets each object with its own components:
// an entry without a note is met alone, never with a note found by position in the card.
TEST(SeriesScopes, AFloatingComponentStaysWithItsObject) {
  const struct {
    std::string pair;
    bool any;
  } cases[] = {{"a1", false}, {"a", true}, {"b1", true}, {"b2", false}, {"c2", true}};
  for (const auto& c : cases) {
    Map map;
    const Item name = map.TextItem("Name");
    const Item text = map.TextItem("Text");
    const Group entry = map.Sequence("Entry", {name}).Initiator("E:").Terminator(";");
    const Group note = map.Sequence("Note", {text}).Initiator("#").Terminator(";");
    const Card in = map.Input("In", map.Sequence("File", {Many(entry)}).Floating(note));
    const Item word = map.TextItem("Word");
    const Expr pair = in[entry][name] + in[entry].Floating(note)[text];
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, If(Any(Eq(pair, Text(c.pair))), Text("y"))}});
    const RunResult result = RunMap(map, {"E:a;E:b;#1;E:c;#2;"});
    EXPECT_EQ(result.code, NEX_OK) << c.pair;
    EXPECT_EQ(result.output(), c.any ? "y" : "") << c.pair;
  }
}

}  // namespace
}  // namespace nexapi::test
