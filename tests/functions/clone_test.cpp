// CLONE in the rules of output cards: its copies are handed out one per evaluation, before the rule moves on.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

TEST(CloneValues, CopiesOneValueNTimes) {
  const struct {
    Expr (*rule)(const Expr& value);
    const char* output;
  } cases[] = {
      {[](const Expr&) { return Clone(Text("AB"), Int(3)); }, "AB,AB,AB"},
      {[](const Expr&) { return Clone(Text("AB"), Int(1)); }, "AB"},
      {[](const Expr&) { return Clone(Text("AB"), Int(0)); }, ""},
      {[](const Expr&) { return Clone(Text("AB"), Int(-2)); }, ""},
      {[](const Expr&) { return Clone(Text("AB"), None()); }, ""},
      {[](const Expr&) { return Clone(Text("AB"), Decimal("2.9")); }, "AB,AB"},
      {[](const Expr&) { return Clone(Text(""), Int(2)); }, ""},
      {[](const Expr&) { return Clone(Decimal("1.5"), Int(2)); }, "1.5,1.5"},
      // Over the occurrences of a card, each is copied in turn; the invalid one is passed over. Two series
      // of copies go round like an odometer.
      {[](const Expr& v) { return Clone(v, Int(2)); }, "1,1,2,2,4,4"},
      {[](const Expr& v) { return Clone(Text("<") + v + Text(">"), v); }, "<1>,<2>,<2>,<4>,<4>,<4>,<4>"},
      {[](const Expr& v) { return Clone(v, Int(2)) + Clone(Text("x"), Int(2)); },
       "1x,1x,1x,1x,2x,2x,2x,2x,4x,4x,4x,4x"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {"1,2,x,4"});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi::test
