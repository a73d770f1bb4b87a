// The arithmetic operators and PROPERCASE in component rules of a compiled map, run through the C interface.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Each rule sits on Value, the last component of the row k,12,,abc, so it can refer to the
// components read before it: Code is k, Amount 12, Note absent and Value abc.
TEST(ComponentRuleValues, ComponentRulesComputeOnTheData) {
  struct Row {
    Map map;
    Item code = map.TextItem("Code");
    Item amount = map.NumberItem("Amount");
    Item note = map.TextItem("Note");
    Item value = map.TextItem("Value");
  };
  // Expressions refer to the items of one map, so the table is a function that builds it anew over
  // the items of the Row it is given.
  const auto cases = [](const Row& r) {
    const Expr code = Ref(r.code), amount = Ref(r.amount), note = Ref(r.note), value = Ref(r.value);
    return std::vector<std::pair<Expr, bool>>{
        {Eq(amount * Int(2), Int(24)), true},
        {Eq(amount / Int(8), Decimal("1.5")), true},
        {Eq(amount - Decimal("12.01"), Decimal("-0.01")), true},
        {Eq(-amount, Int(-12)), true},
        {Eq(Call(Op::ABS, -amount), Int(12)), true},
        {Eq(amount + note, Int(12)), true},
        {Eq(amount * note, Int(0)), true},
        {Eq(amount + Int(1), Int(12)), false},
        // + of a text joins.
        {Eq(code + value, Text("kabc")), true},
        {Eq(value + note, Text("abc")), true},
        {Eq(note + value, Text("abc")), true},
        {Eq(code + Int(7), Text("k7")), true},
        {Eq(code + value, Text("abck")), false},
        {Eq(Call(Op::PROPERCASE, code + Text(" ") + value), Text("K Abc")), true},
        {Eq(Call(Op::PROPERCASE, value), Text("abc")), false},
    };
  };
  // Serves only to count the cases; its map is never run.
  Row probe;
  const size_t count = cases(probe).size();
  for (size_t index = 0; index < count; ++index) {
    Row row;
    const auto [rule, holds] = cases(row)[index];
    row.map.Input("In",
                  row.map.Delimited("Row", ",",
                                    {row.code, row.amount, Optional(row.note), One(row.value).Where(rule)}));
    // The empty third field is the absent Note, which adds nothing to a sum or a text and makes a
    // product 0.
    const RunResult result = RunMap(row.map, {"k,12,,abc"}, {.trace = NEX_TRACE_VALIDATION});
    if (holds) {
      EXPECT_EQ(result.code, NEX_OK) << index;
    } else {
      EXPECT_NE(result.code, NEX_OK) << index;
      // A plain failure code would not do: the trace must also name the component rule, so that no
      // other error passes for the false comparison.
      EXPECT_NE(result.code, NEX_FAIL) << index;
      EXPECT_NE(result.trace.find("failed COMPONENT RULE"), std::string::npos) << index;
    }
  }
}

// A text of the card is in the set of its type, and + brings the other side into the left one's.
TEST(ComponentRuleValues, JoiningTextsOfAnotherSet) {
  // The third pair is the counter-case: joining gives abcx, which must differ from abc, so a
  // comparison that held for everything would show up here.
  for (const auto& [which, holds] : {std::pair{0, true}, std::pair{1, true}, std::pair{2, false}}) {
    Map map;
    const Item code = map.TextItem("Code");
    const Item value = map.TextItem("Value").In(Charset::Ebcdic);
    const Expr rules[] = {Eq(Text("x") + Ref(value), Text("xabc")), Eq(Ref(value) + Text("x"), Text("abcx")),
                          Eq(Ref(value) + Text("x"), Text("abc"))};
    map.Input("In", map.Delimited("Row", ",", {code, One(value).Where(rules[which])}));
    // Value holds abc in EBCDIC bytes, while k and the comma before it are ASCII.
    const RunResult result = RunMap(map, {"k,\x81\x82\x83"}, {.trace = NEX_TRACE_VALIDATION});
    EXPECT_EQ(result.code == NEX_OK, holds) << which;
    EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, holds) << which;
  }
}

}  // namespace
}  // namespace nexapi::test
