// CHOOSE in the rules of output cards: the n-th valid occurrence of a series.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

TEST(ChooseOccurrence, TakesTheNthValidOccurrence) {
  const struct {
    Expr n;
    std::string row;
    uint16_t code;
    std::string output;
  } cases[] = {
      {Int(1), "7,8,9", NEX_OK, "7"},
      {Int(3), "7,8,9", NEX_OK, "9"},
      {Int(4), "7,8,9", NEX_OK, ""},
      {Int(0), "7,8,9", NEX_OK, ""},
      {Int(-1), "7,8,9", NEX_OK, ""},
      {None(), "7,8,9", NEX_OK, ""},
      {Decimal("2.7"), "7,8,9", NEX_OK, "8"},
      // Invalid occurrences are not counted.
      {Int(2), "x,7,y,8,9", NEX_INPUT_INVALID, "8"},
      {Int(3), "x,7,y,8,9", NEX_INPUT_INVALID, "9"},
      {Int(1), "x,7", NEX_INPUT_INVALID, "7"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Optional(word)}), {{word, Choose(in[value], c.n)}});
    const RunResult result = RunMap(map, {c.row});
    EXPECT_EQ(result.code, c.code) << c.row;
    EXPECT_EQ(result.output(), c.output) << c.row;
  }
}

// The series is read first: when it has no occurrence, n is not read at all, and a FAIL in it stops nothing.
TEST(ChooseOccurrence, AnEmptySeriesLeavesNUnread) {
  const struct {
    std::string row;
    uint16_t code;
  } cases[] = {{"k", NEX_OK}, {"k,7,8", NEX_FAIL}};
  for (const auto& c : cases) {
    Map map;
    const Item code = map.TextItem("Code"), value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {code, Many(value)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Optional(word)}),
               {{word, Choose(in[value], Fail(Text("stop")))}});
    EXPECT_EQ(RunMap(map, {c.row}).code, c.code) << c.row;
  }
}

// Over a long series, chosen in any order, the sampled positions thin out as they fill up and every choice
// stays exact.
TEST(ChooseOccurrence, ChoosesInLongSeries) {
  std::vector<std::string> values, valid;
  for (int v = 1; v <= 300; ++v) values.push_back(v == 100 ? "x" : std::to_string(v));
  for (const std::string& v : values) {
    if (v != "x") valid.push_back(v);
  }
  std::vector<size_t> ns;
  for (size_t n = 1; n <= valid.size(); ++n) ns.push_back(n);
  for (size_t n = valid.size(); n >= 1 && n <= valid.size(); n -= 7) ns.push_back(n);
  ns.push_back(valid.size() + 1);
  std::string row, choices, expected;
  for (const std::string& v : values) row += (row.empty() ? "" : ",") + v;
  for (const size_t n : ns) {
    choices += (choices.empty() ? "" : ",") + std::to_string(n);
    if (n <= valid.size()) expected += (expected.empty() ? "" : ",") + valid[n - 1];
  }
  Map map;
  const Item value = map.NumberItem("Value"), n = map.NumberItem("N");
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value).Restart()}));
  const Card which = map.Input("Which", map.Delimited("Choices", ",", {Many(n)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, Choose(in[value], which[n])}});
  // On small pages the occurrences lie on many of them.
  for (const uint32_t pageSize : {0u, 256u}) {
    const RunResult result = RunMap(map, {row, choices}, {.pageSize = pageSize});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID);
    EXPECT_EQ(result.output(), expected);
  }
}

// CHOOSE and CLONE nested in each other: each copy is the chosen occurrence.
TEST(ChooseOccurrence, NestsInClone) {
  Map map;
  const Item value = map.TextItem("Value");
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
             {{word, Clone(Choose(in[value], Int(2)), Int(3))}});
  const RunResult result = RunMap(map, {"a,b,3"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "b,b,b");
}

// Over dates: the chosen date, moved, is copied; the invalid date is not counted.
TEST(ChooseOccurrence, ChoosesDates) {
  const std::vector<date::Element> day = {date::CCYY, "-", date::MM, "-", date::DD};
  Map map;
  const Item when = map.DateItem("When", day);
  const Card in = map.Input("In", map.Delimited("Row", ",", {Many(when).Restart()}));
  const Item moved = map.DateItem("Moved", day);
  map.Output("Out", map.Delimited("Dates", ",", {Many(moved)}),
             {{moved, Clone(AddDays(Choose(in[when], Int(2)), Int(1)), Int(2))}});
  const RunResult result = RunMap(map, {"2004-01-01,2004-02-30,2004-02-28"});
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_EQ(result.output(), "2004-02-29,2004-02-29");
}

// A group that fails backs out the occurrences it recorded, and the next way of reading the data records
// others where they stood: what was learnt of the first series is not carried over to the second, though it
// begins where the first began. The first way reads the row from its start, the second behind a leading
// "1,"; in each the rule asks for the second valid value to be 4.
TEST(ChooseOccurrence, ChoosesAfreshWhenAGroupBacksOut) {
  const struct {
    std::string data;
    uint16_t code;
  } cases[] = {
      {"1,4,5\n", NEX_OK},
      // Chosen on from the first way, the second valid value would be the x.
      {"1,2,x,4,5\n", NEX_INPUT_INVALID},
      {"1,2,x,5\n", NEX_INPUT_TYPE_IN_ERROR},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Type row = map.Delimited("Row", ",", {Many(value).Restart()}).Terminator("\n");
    const Expr rule = BindAbs(Eq(Choose(Ref(row)[value], Int(2)), Int(4)));
    const Type whole = map.Sequence("Whole", {Component(row).Where(rule)});
    const Type shifted = map.Sequence("Shifted", {Component(row).Where(rule)}).Initiator("1,");
    map.Input("In", map.Choice("File", {whole, shifted}));
    EXPECT_EQ(RunMap(map, {c.data}).code, c.code) << c.data;
  }
}

}  // namespace
}  // namespace nexapi::test
