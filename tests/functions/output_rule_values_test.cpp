// Rules of output objects, run through the C interface: what the evaluators give while output cards are
// built.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// Each rule gives the words of a row of values, one for each occurrence that it finds.
TEST(OutputRuleValues, RulesOverTheOccurrencesOfAnInputCard) {
  const struct {
    Expr (*rule)(const Expr& value);
    const char* output;
  } cases[] = {
      {[](const Expr& v) { return Text("<") + v + Text(">"); }, "<1>,<2>,<3>"},
      {[](const Expr& v) { return Call(Op::PROPERCASE, Text("n") + v + Text(" x")); }, "N1 X,N2 X,N3 X"},
      // A node that nothing serves is NONE, its arguments unread, and so is a condition as a value.
      {[](const Expr& v) { return Either(Call(Op::MAP_PARAMETER, Fail(Text("x"))), v); }, "1,2,3"},
      {[](const Expr& v) { return Either(Not(Fail(Text("x"))), v); }, "1,2,3"},
      {[](const Expr& v) { return Call(Op::DEFAULT, v) + v; }, "d1,d2,d3"},
      // A NONE result tries the next occurrence.
      {[](const Expr& v) { return If(Eq(v, Text("2")), None(), v); }, "1,3"},
      // No operand at all ends the rule there.
      {[](const Expr& v) { return If(Eq(v, Text("2")), Call(Op::DEFAULT, Text("x")), v); }, "1"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value").DefaultValue("d");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {"1,2,3"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

// A number written into a text item is written as its text, whether a rule computed it or copied it from an
// item.
TEST(OutputRuleValues, NumbersBecomeTextItemsAsTheirText) {
  Map map;
  const Item value = map.NumberItem("Value");
  const Card in = map.Input("In", map.Delimited("Row", ",", {value}));
  const Item literal = map.TextItem("Literal");
  const Item product = map.TextItem("Product");
  const Item negative = map.TextItem("Negative");
  const Item copied = map.TextItem("Copied");
  const Item size = map.TextItem("Size");
  map.Output("Out", map.Delimited("Words", ",", {literal, product, negative, copied, size}),
             {{literal, Decimal("1.25")},
              {product, in[value] * Int(6)},
              {negative, Decimal("0.5") - in[value]},
              {copied, in[value]},
              {size, Call(Op::SIZE_OP, in[value])}});
  const RunResult result = RunMap(map, {"12"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "1.25,72,-11.5,12,2");
}

}  // namespace
}  // namespace nexapi::test
