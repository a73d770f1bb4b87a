// How rule parameters move: down the tree of an input card's groups, through the scopes of series functions,
// and within or across the levels of the data.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Rows of a name and some values: "a;1;2\nb;3\n".
struct Rows {
  Map map;
  Item name = map.TextItem("Name");
  Item value = map.NumberItem("Value");
  Item word = map.TextItem("Word");
  Group row = map.Delimited("Row", ";", {name, Many(value)}).Terminator("\n");
  Group file = map.Sequence("File", {Many(row)});
  Group words = map.Delimited("Words", ",", {Many(word)});
  Card in = map.Input("In", file);
};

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
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Rows r;
    r.map.Output("Out", r.words, {{r.word, cases[index].rule(r)}});
    const RunResult result = RunMap(r.map, {"a;1;2\nb;3\nc;4;5\n"});
    EXPECT_EQ(result.code, NEX_OK) << index;
    EXPECT_EQ(result.output(), cases[index].output) << index;
  }
}

}  // namespace
}  // namespace nexapi::test
