// EXTRACT, LOOKUP, UNIQUE, REJECT, SORTUP and SORTDOWN in the rules of output objects, run through the C
// interface: each rule gives the words of a row, one for each object that the function hands out.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

using Rule = Expr (*)(const Expr& value);

struct Case {
  Rule rule;
  const char* input;
  const char* output;
  uint16_t code = NEX_OK;
};

// An input row of values of the given item, and an output row of words.
void ExpectRows(Item (*item)(Map& map), const std::vector<Case>& cases, RunOptions options = {}) {
  for (const Case& c : cases) {
    Map map;
    const Item value = item(map);
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {c.input}, options);
    EXPECT_EQ(result.code, c.code) << c.input;
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), c.output) << c.input;
  }
}

Item TextValue(Map& map) { return map.TextItem("Value"); }
Item NumberValue(Map& map) { return map.NumberItem("Value"); }

TEST(SeriesSelection, OverTexts) {
  ExpectRows(TextValue,
             {
                 {[](const Expr& v) { return Extract(v, Gt(v, Text("b"))); }, "c,a,d,b,e", "c,d,e"},
                 {[](const Expr& v) { return Extract(v, Gt(v, Text("z"))); }, "c,a,d", ""},
                 {[](const Expr& v) { return Lookup(v, Gt(v, Text("b"))); }, "a,c,d", "c"},
                 {[](const Expr& v) { return Lookup(v, Gt(v, Text("z"))); }, "a,c,d", ""},
                 {[](const Expr& v) { return Unique(v); }, "A,B,A,C,B", "A,B,C"},
                 {[](const Expr& v) { return SortUp(v); }, "c,a,b", "a,b,c"},
                 {[](const Expr& v) { return SortDown(v); }, "c,a,b", "c,b,a"},
                 // Texts sort by their characters, so 10 comes before 9.
                 {[](const Expr& v) { return SortUp(v); }, "9,10,100", "10,100,9"},
                 {[](const Expr& v) { return SortUp(v) + Text("!"); }, "b,a", "a!,b!"},
                 // A series function over another filters, makes unique or sorts what the inner one gives.
                 {[](const Expr& v) { return Extract(Unique(v), Ne(v, Text("B"))); }, "A,B,A,C,B", "A,C"},
                 {[](const Expr& v) { return SortUp(Extract(v, Ne(v, Text("b")))); }, "d,b,a,c", "a,c,d"},
                 {[](const Expr& v) { return Unique(SortDown(v)); }, "a,c,a,b,c", "c,b,a"},
                 {[](const Expr& v) { return SortDown(Unique(v)); }, "a,c,a,b,c", "c,b,a"},
                 {[](const Expr& v) { return Lookup(SortUp(v), Gt(v, Text("a"))); }, "c,a,b", "b"},
                 // Empty series give nothing at all.
                 {[](const Expr& v) { return Unique(v); }, "", ""},
                 {[](const Expr& v) { return SortUp(v); }, "", ""},
                 {[](const Expr& v) { return Extract(v, Eq(v, v)); }, "", ""},
                 {[](const Expr& v) { return Reject(v); }, "a,b", ""},
             });
}

TEST(SeriesSelection, OverNumbersAndInvalidMembers) {
  ExpectRows(
      NumberValue,
      {
          // Numbers sort by value, whatever their texts.
          {[](const Expr& v) { return SortUp(v); }, "9,10,100,-3,2.5", "-3,2.5,9,10,100"},
          {[](const Expr& v) { return SortDown(v); }, "9,10,100,-3", "100,10,9,-3"},
          {[](const Expr& v) { return Extract(v, Gt(v, Int(5))); }, "3,7,12,5", "7,12"},
          {[](const Expr& v) { return SortUp(Extract(v, Gt(v, Int(5)))); }, "30,7,12,5", "7,12,30"},
          // Equal numbers are told apart by their sizes. They stand in the order in which the search by
          // halves
          // met them, SORTUP reversing it; UNIQUE keeps the first of each.
          {[](const Expr& v) { return Size(SortUp(v)); }, "3,1.0,1,3.00,2", "1,3,1,4,1"},
          {[](const Expr& v) { return Size(SortDown(v)); }, "3,1.0,1,3.00,2", "1,4,1,3,1"},
          {[](const Expr& v) { return Size(SortUp(v)); }, "2,2.0,2.00,1,2.000,2.0000", "1,6,5,4,3,1"},
          {[](const Expr& v) { return Size(SortDown(v)); }, "2,2.0,2.00,1,2.000,2.0000", "1,3,4,5,6,1"},
          {[](const Expr& v) { return Size(Unique(SortUp(v))); }, "3,1.0,1,3.00,2", "1,1,4"},
          {[](const Expr& v) { return Size(Unique(v)); }, "1.0,1,01,2.00,2", "3,4"},
          // Invalid objects are neither sorted nor kept; REJECT gives only them.
          {[](const Expr& v) { return SortUp(v); }, "3,x,1", "1,3", NEX_INPUT_INVALID},
          {[](const Expr& v) { return Unique(v); }, "3,x,3,y", "3", NEX_INPUT_INVALID},
          {[](const Expr& v) { return Extract(v, Gt(v, Int(0))); }, "3,x,1", "3,1", NEX_INPUT_INVALID},
      });
}

}  // namespace
}  // namespace nexapi::test
