// The series functions over series whose first member is not there: a first row without an amount, a first
// row that is invalid, and a first block whose first pair has no key. The functions find the members that
// follow, in output rules and in component rules; CHOOSE counts inside the first container alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// Rows of a name and an optional amount; a row whose amount is no number is invalid.
struct Ledger {
  Map map;
  Item name = map.TextItem("Name");
  Item amount = map.NumberItem("Amount");
  Item word = map.TextItem("Word");
  Group row = map.Delimited("Row", ";", {name, Optional(amount)}).Terminator("\n");
  Card in = map.Input("In", map.Sequence("File", {Many(row).Restart()}));

  Expr rows() const { return in[row]; }
  Expr names() const { return in[row][name]; }
  Expr amounts() const { return in[row][amount]; }
};

constexpr char kNoFirstAmount[] = "a;\nb;2\nc;1\nd;2\n";
constexpr char kInvalidFirst[] = "a;x\nb;2\nc;1\nd;2\n";

TEST(SeriesFirstMembers, OverRowsWithoutAFirstAmount) {
  const struct {
    Expr (*rule)(const Ledger&);
    const char* input;
    const char* output;
  } cases[] = {
      {[](const Ledger& l) { return Extract(l.amounts(), Gt(l.amounts(), Int(0))); }, kNoFirstAmount,
       "2,1,2"},
      {[](const Ledger& l) { return Lookup(l.amounts(), Lt(l.amounts(), Int(2))); }, kNoFirstAmount, "1"},
      {[](const Ledger& l) { return Unique(l.amounts()); }, kNoFirstAmount, "2,1"},
      {[](const Ledger& l) { return SortUp(l.amounts()); }, kNoFirstAmount, "1,2,2"},
      {[](const Ledger& l) { return SortDown(l.amounts()); }, kNoFirstAmount, "2,2,1"},
      {[](const Ledger& l) { return Count(l.amounts()); }, kNoFirstAmount, "3"},
      {[](const Ledger& l) { return Call(Op::COUNTABS, l.amounts()); }, kNoFirstAmount, "3"},
      {[](const Ledger& l) { return Sum(l.amounts()); }, kNoFirstAmount, "5"},
      {[](const Ledger& l) { return Max(l.amounts()); }, kNoFirstAmount, "2"},
      {[](const Ledger& l) { return Min(l.amounts()); }, kNoFirstAmount, "1"},
      {[](const Ledger& l) { return SeriesToText(l.amounts()); }, kNoFirstAmount, "212"},
      {[](const Ledger& l) { return Count(Extract(l.amounts(), Gt(l.amounts(), Int(0)))); }, kNoFirstAmount,
       "3"},
      {[](const Ledger& l) { return Sum(SortUp(l.amounts())); }, kNoFirstAmount, "5"},
      {[](const Ledger& l) { return Min(Unique(l.amounts())); }, kNoFirstAmount, "1"},
      {[](const Ledger& l) { return If(Member(Int(1), l.amounts()), Text("y"), Text("n")); }, kNoFirstAmount,
       "y"},
      {[](const Ledger& l) {
         return If(Member(Int(1), Extract(l.amounts(), Gt(l.amounts(), Int(0)))), Text("y"), Text("n"));
       },
       kNoFirstAmount, "y"},
      {[](const Ledger& l) { return Clone(l.amounts(), Int(2)); }, kNoFirstAmount, "2,2,1,1,2,2"},
      {[](const Ledger& l) { return AsText(Choose(l.rows(), Int(2))); }, kNoFirstAmount, "b;2"},
      // CHOOSE counts the amounts inside the first row, and there are none.
      {[](const Ledger& l) { return Choose(l.amounts(), Int(1)); }, kNoFirstAmount, ""},
      // An amount that is not there stands first in its row.
      {[](const Ledger& l) { return l.names() + Index(l.amounts()); }, kNoFirstAmount, "a1,b1,c1,d1"},
      {[](const Ledger& l) { return l.names() + Call(Op::INDEXABS, l.amounts()); }, kNoFirstAmount,
       "a1,b1,c1,d1"},
      // An invalid first row is passed over, and its amount counts for COUNTABS and REJECT alone.
      {[](const Ledger& l) { return Extract(l.amounts(), Gt(l.amounts(), Int(0))); }, kInvalidFirst, "2,1,2"},
      {[](const Ledger& l) { return SortUp(l.amounts()); }, kInvalidFirst, "1,2,2"},
      {[](const Ledger& l) { return Unique(l.amounts()); }, kInvalidFirst, "2,1"},
      {[](const Ledger& l) { return Count(l.amounts()); }, kInvalidFirst, "3"},
      {[](const Ledger& l) { return Call(Op::COUNTABS, l.amounts()); }, kInvalidFirst, "4"},
      {[](const Ledger& l) { return Min(l.amounts()); }, kInvalidFirst, "1"},
      {[](const Ledger& l) { return Count(Reject(l.amounts())); }, kInvalidFirst, "1"},
      {[](const Ledger& l) { return Choose(l.amounts(), Int(1)); }, kInvalidFirst, "2"},
      {[](const Ledger& l) { return AsText(Choose(l.rows(), Int(2))); }, kInvalidFirst, "c;1"},
      {[](const Ledger& l) { return l.names() + Index(l.rows()); }, kInvalidFirst, "b1,c2,d3"},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Ledger l;
    l.map.Output("Out", l.map.Delimited("Words", ",", {Many(l.word)}), {{l.word, cases[index].rule(l)}});
    const RunResult result = RunMap(l.map, {cases[index].input});
    const bool invalid = cases[index].input == std::string(kInvalidFirst);
    EXPECT_EQ(result.code, invalid ? NEX_INPUT_INVALID : NEX_OK) << index;
    EXPECT_EQ(result.outputs.empty() ? "-" : result.output(), cases[index].output) << index;
  }
}

// Blocks of pairs of a key and a tag, the first pair of the first block, and one further on, without a key.
TEST(SeriesFirstMembers, OverBlocksWithoutAFirstKey) {
  const struct {
    Expr (*rule)(const Expr& key, const Expr& tag);
    const char* output;
  } cases[] = {
      {[](const Expr& k, const Expr&) { return Extract(k, Gt(k, Int(0))); }, "1,5"},
      {[](const Expr& k, const Expr&) { return SortDown(k); }, "5,1"},
      {[](const Expr& k, const Expr&) { return Count(k); }, "2"},
      {[](const Expr& k, const Expr&) { return Sum(k); }, "6"},
      {[](const Expr& k, const Expr& t) { return Lookup(t, Gt(k, Int(2))); }, "c"},
      {[](const Expr& k, const Expr&) { return If(Member(Int(5), k), Text("y"), Text("n")); }, "y"},
      {[](const Expr& k, const Expr& t) { return t + Index(k); }, "z1,a1,y1,c1"},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Map map;
    const Item key = map.NumberItem("Key");
    const Item tag = map.TextItem("Tag");
    const Group pair = map.Delimited("Pair", ":", {key, tag});
    const Group block = map.Delimited("Block", ",", {Many(pair)});
    const Card table = map.Input("Table", map.Delimited("Blocks", ";", {Many(block)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, cases[index].rule(table[block][pair][key], table[block][pair][tag])}});
    const RunResult result = RunMap(map, {":z;1:a,:y;5:c"});
    EXPECT_EQ(result.code, NEX_OK) << index;
    EXPECT_EQ(result.outputs.empty() ? "-" : result.output(), cases[index].output) << index;
  }
}

// In a component rule, bound to its parameters or not, over pairs the first of which has no key.
TEST(SeriesFirstMembers, InComponentRules) {
  const struct {
    Expr (*rule)(const Path& keys, const Path& tags);
    bool holds;
  } cases[] = {
      {[](const Path& k, const Path&) { return Eq(Count(k), Int(3)); }, true},
      {[](const Path& k, const Path&) { return Eq(Sum(k), Int(9)); }, true},
      {[](const Path& k, const Path&) { return Eq(Min(k), Int(1)); }, true},
      {[](const Path& k, const Path&) { return Eq(Count(Extract(k, Gt(k, Int(0)))), Int(3)); }, true},
      {[](const Path& k, const Path&) { return Eq(Max(SortUp(k)), Int(5)); }, true},
      {[](const Path& k, const Path&) { return Eq(Min(Unique(k)), Int(1)); }, true},
      {[](const Path& k, const Path&) { return Member(Int(1), k); }, true},
      {[](const Path& k, const Path&) { return Member(Int(1), Extract(k, Gt(k, Int(0)))); }, true},
      {[](const Path& k, const Path& t) { return Eq(SeriesToText(Extract(t, Present(k))), Text("abc")); },
       true},
      {[](const Path& k, const Path&) { return Member(Int(2), k); }, false},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    for (const bool bound : {false, true}) {
      Map map;
      const Item key = map.NumberItem("Key");
      const Item tag = map.TextItem("Tag");
      const Group pair = map.Delimited("Pair", ":", {key, tag});
      const Group pairs = map.Delimited("Pairs", ",", {Many(pair)});
      const Item mark = map.TextItem("Mark");
      const Expr rule = cases[index].rule(Ref(pairs)[pair][key], Ref(pairs)[pair][tag]);
      map.Input("In", map.Delimited("Row", ";", {pairs, One(mark).Where(bound ? BindAbs(rule) : rule)}));
      const RunResult result = RunMap(map, {":z,1:a,3:b,5:c;m"});
      EXPECT_EQ(result.code, cases[index].holds ? NEX_OK : NEX_INPUT_TYPE_IN_ERROR) << index << bound;
    }
  }
}

}  // namespace
}  // namespace nexapi::test
