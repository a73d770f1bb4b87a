// The series aggregates in component rules, where they walk the occurrences found so far in the card.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// A row of values of three kinds, and a mark whose rule states what an aggregate of them is. A value that
// its type refuses is kept as invalid.
struct Row {
  Map map;
  Item code = map.TextItem("Code");
  Item value = map.NumberItem("Value");
  Item word = map.TextItem("Word").In(Charset::Ebcdic);
  Item day = map.DateItem("Day", {date::CCYY, date::MM, date::DD});
  Group values = map.Delimited("Values", ":", {Many(value).Restart()});
  Group words = map.Delimited("Words", ":", {Many(word)});
  Group days = map.Delimited("Days", ":", {Many(day).Restart()});
  Item mark = map.TextItem("Mark");

  Path Values() const { return Ref(values)[value]; }
  Path Words() const { return Ref(words)[word]; }
  Path Days() const { return Ref(days)[day]; }
};

// Whether the mark's rule held. A card with invalid values is still valid.
bool RuleHolds(const RunResult& result) {
  const bool holds = result.trace.find("failed COMPONENT RULE") == std::string::npos;
  if (holds) {
    EXPECT_TRUE(result.code == NEX_OK || result.code == NEX_INPUT_INVALID) << result.code;
  }
  return holds;
}

RunResult ValidateRow(Row& r, const Expr& rule, const std::string& data, uint32_t pageSize = 0) {
  r.map.Input("In", r.map.Delimited("Row", ",",
                                    {r.code, Optional(r.values), Optional(r.words), Optional(r.days),
                                     One(r.mark).Where(rule)}));
  return ValidateCard(r.map, data, pageSize);
}

// The rule holds when the aggregate, or "none" for NONE, equals what the case expects.
bool Holds(Expr (*aggregate)(const Row&), Expr (*expected)(const Row&), const std::string& data) {
  Row r;
  return RuleHolds(ValidateRow(r, Eq(Either(aggregate(r), Text("none")), expected(r)), data));
}

TEST(AggregatesInComponentRules, ReduceTheOccurrencesFoundSoFar) {
  // Values 1.5, x (invalid), 2 and 3; words in EBCDIC; days 2024-03-01, 2023-12-31, 2024-02-29.
  const std::string data = "k,1.5:x:2:3,\xC1\xC2:\xC3,20240301:20231231:20240229,m";
  const struct {
    Expr (*aggregate)(const Row&);
    Expr (*expected)(const Row&);
    bool holds;
  } cases[] = {
      {[](const Row& r) { return Count(r.Values()); }, [](const Row&) { return Int(3); }, true},
      {[](const Row& r) { return Call(Op::COUNTABS, r.Values()); }, [](const Row&) { return Int(4); }, true},
      {[](const Row& r) { return Sum(r.Values()); }, [](const Row&) { return Decimal("6.5"); }, true},
      {[](const Row& r) { return Sum(r.Values()); }, [](const Row&) { return Decimal("5"); }, false},
      {[](const Row& r) { return Call(Op::MAX_OP, r.Values()); }, [](const Row&) { return Int(3); }, true},
      {[](const Row& r) { return Call(Op::MIN_OP, r.Values()); }, [](const Row&) { return Decimal("1.5"); },
       true},
      {[](const Row& r) { return Call(Op::SERIESTOTEXT, r.Values()); },
       [](const Row&) { return Text("1.523"); }, true},
      // The words stay in their own set; CSERIESTOTEXT only names another.
      {[](const Row& r) { return Call(Op::SERIESTOTEXT, r.Words()); }, [](const Row&) { return Text("ABC"); },
       true},
      {[](const Row& r) { return Call(Op::MAX_OP, r.Words()); }, [](const Row&) { return Text("C"); }, true},
      {[](const Row& r) { return Call(Op::CSERIESTOTEXT, r.Words(), Text("EBCDIC")); },
       [](const Row&) { return Text("ABC"); }, true},
      {[](const Row& r) { return Call(Op::MAX_OP, r.Days()); },
       [](const Row& r) -> Expr { return r.Days().Nth(1); }, true},
      {[](const Row& r) { return Call(Op::MIN_OP, r.Days()); },
       [](const Row& r) -> Expr { return r.Days().Nth(2); }, true},
      {[](const Row& r) { return Call(Op::MIN_OP, r.Days()); },
       [](const Row& r) -> Expr { return r.Days().Nth(3); }, false},
      // Texts read as numbers on the way.
      {[](const Row& r) { return Sum(Call(Op::TEXTTONUMBER, r.Words())); }, [](const Row&) { return Int(0); },
       true},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    EXPECT_EQ(Holds(cases[index].aggregate, cases[index].expected, data), cases[index].holds) << index;
  }
}

TEST(AggregatesInComponentRules, EmptyAndAllInvalidSeries) {
  const struct {
    Expr (*aggregate)(const Row&);
    int count;  // -1: NONE
    const char* data;
  } cases[] = {
      {[](const Row& r) { return Count(r.Values()); }, 0, "k,,,,m"},
      {[](const Row& r) { return Sum(r.Values()); }, 0, "k,,,,m"},
      {[](const Row& r) { return Call(Op::MAX_OP, r.Values()); }, -1, "k,,,,m"},
      {[](const Row& r) { return Call(Op::SERIESTOTEXT, r.Words()); }, -1, "k,,,,m"},
      {[](const Row& r) { return Count(r.Values()); }, 0, "k,x:y,,,m"},
      {[](const Row& r) { return Call(Op::COUNTABS, r.Values()); }, 2, "k,x:y,,,m"},
      {[](const Row& r) { return Sum(r.Values()); }, 0, "k,x:y,,,m"},
      {[](const Row& r) { return Call(Op::MIN_OP, r.Values()); }, -1, "k,x:y,,,m"},
      {[](const Row& r) { return Call(Op::SERIESTOTEXT, r.Values()); }, -1, "k,x:y,,,m"},
  };
  for (const auto& c : cases) {
    Row r;
    const Expr rule = c.count < 0 ? Eq(Either(c.aggregate(r), Text("none")), Text("none"))
                                  : Eq(c.aggregate(r), Int(c.count));
    EXPECT_TRUE(RuleHolds(ValidateRow(r, rule, c.data))) << c.data << " " << c.count;
  }
}

// Items that follow one another in the card are joined as one range of it; those after a gap are copied.
TEST(AggregatesInComponentRules, JoinsAdjacentAndSeparateItems) {
  const struct {
    const char* data;
    const char* joined;
    bool holds;
  } cases[] = {
      {"k,aabbcc,m", "aabbcc", true},  {"k,aabb:cc,m", "aabbcc", true}, {"k,aa:bb:cc,m", "aabbcc", true},
      {"k,aa:bbcc,m", "aabbcc", true}, {"k,aabb:cc,m", "aabb", false},  {"k,aa:bbcc,m", "aacc", false},
  };
  for (const Op op : {Op::SERIESTOTEXT, Op::CSERIESTOTEXT}) {
    for (const auto& c : cases) {
      Map map;
      const Item code = map.TextItem("Code");
      const Item two = map.TextItem("Two").Size(2);
      const Group pairs = map.Sequence("Pairs", {Many(two)});
      const Group groups = map.Delimited("Groups", ":", {Many(pairs)});
      const Item mark = map.TextItem("Mark");
      const Expr joined = op == Op::SERIESTOTEXT ? Call(op, Ref(groups)[pairs][two])
                                                 : Call(op, Ref(groups)[pairs][two], Text("US-ASCII"));
      map.Input("In", map.Delimited("Row", ",", {code, groups, One(mark).Where(Eq(joined, Text(c.joined)))}));
      EXPECT_EQ(RuleHolds(ValidateCard(map, c.data)), c.holds) << c.data << " " << c.joined;
    }
  }
}

// A component rule bound to its rule parameters ranges over them as an output rule does, and takes the
// members of series functions.
TEST(AggregatesInComponentRules, BoundToRuleParameters) {
  const struct {
    Expr (*aggregate)(const Path& values);
    Expr expected;
    bool holds;
  } cases[] = {
      {[](const Path& v) { return Count(v); }, Int(4), true},
      {[](const Path& v) { return Sum(v); }, Decimal("8.5"), true},
      {[](const Path& v) { return Count(Call(Op::UNIQUE, v)); }, Int(3), true},
      {[](const Path& v) { return Count(Call(Op::UNIQUE, v)); }, Int(4), false},
      {[](const Path& v) { return Sum(Call(Op::EXTRACT, v, Gt(v, Int(2)))); }, Int(5), true},
      {[](const Path& v) { return Call(Op::MAX_OP, Call(Op::SORTUP, v)); }, Int(5), true},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item mark = map.TextItem("Mark");
    const Group values = map.Delimited("Values", ":", {Many(value)});
    const Expr rule = BindAbs(Eq(cases[index].aggregate(Ref(values)[value]), cases[index].expected));
    map.Input("In", map.Delimited("Row", ",", {values, One(mark).Where(rule)}));
    EXPECT_EQ(RuleHolds(ValidateCard(map, "1.5:5:1.5:0.5,m")), cases[index].holds) << index;
  }
}

// Without rule parameters a series function still hands out the occurrences found so far.
TEST(AggregatesInComponentRules, OverSeriesFunctionsWithoutRuleParameters) {
  const struct {
    Expr (*aggregate)(const Path& values);
    Expr expected;
    bool holds;
  } cases[] = {
      {[](const Path& v) { return Count(Extract(v, Gt(v, Int(1)))); }, Int(2), true},
      {[](const Path& v) { return Count(Extract(v, Gt(v, Int(1)))); }, Int(0), false},
      {[](const Path& v) { return Call(Op::COUNTABS, Extract(v, Gt(v, Int(9)))); }, Int(0), true},
      {[](const Path& v) { return Count(Unique(v)); }, Int(3), true},
      {[](const Path& v) { return Sum(Extract(v, Gt(v, Int(1)))); }, Int(7), true},
      {[](const Path& v) { return Call(Op::MAX_OP, SortUp(v)); }, Int(5), true},
      {[](const Path& v) { return Call(Op::SERIESTOTEXT, SortDown(v)); }, Text("5211"), true},
      // Two series functions in one rule, each over its own members.
      {[](const Path& v) { return Sum(Extract(v, Lt(v, Int(2)))) + Count(Unique(v)); }, Int(5), true},
  };
  for (size_t index = 0; index < std::size(cases); ++index) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item mark = map.TextItem("Mark");
    const Group values = map.Delimited("Values", ":", {Many(value)});
    const Expr rule = Eq(cases[index].aggregate(Ref(values)[value]), cases[index].expected);
    map.Input("In", map.Delimited("Row", ",", {values, One(mark).Where(rule)}));
    EXPECT_EQ(RuleHolds(ValidateCard(map, "1:5:1:2,m")), cases[index].holds) << index;
  }
}

// The valid occurrences of a component recorded so far, whether or not the rule is bound to its parameters.
TEST(AggregatesInComponentRules, OverTheOccurrencesOfAComponent) {
  const struct {
    Op aggregate;
    Expr expected;
    bool holds;
  } cases[] = {
      {Op::COUNT, Int(3), true},
      {Op::COUNT, Int(4), false},
      {Op::SUM, Int(8), true},
      {Op::MAX_OP, Int(5), true},
      {Op::MIN_OP, Int(1), true},
      {Op::SERIESTOTEXT, Text("152"), true},
      {Op::SERIESTOTEXT, Text("1x52"), false},
  };
  for (const bool bound : {false, true}) {
    for (const auto& c : cases) {
      Map map;
      const Item value = map.NumberItem("Value");
      const Item mark = map.TextItem("Mark");
      const Group values = map.Delimited("Values", ":", {Many(value).Restart()});
      const Expr holds = Eq(Call(c.aggregate, InComponent(value)), c.expected);
      map.Input("In", map.Delimited("Row", ",", {values, One(mark).Where(bound ? BindAbs(holds) : holds)}));
      EXPECT_EQ(RuleHolds(ValidateCard(map, "1:x:5:2,m")), c.holds) << static_cast<int>(c.aggregate) << bound;
    }
  }
}

// A rule at every occurrence counts the occurrences so far. The first way of reading the data takes only
// values, and backs out for want of an end; the second takes two labels and then values, recorded where the
// first way's values stood, and only one value may follow the labels.
TEST(AggregatesInComponentRules, OccurrencesAreCountedAfreshWhenAGroupBacksOut) {
  const struct {
    const char* data;
    uint16_t code;
  } cases[] = {
      {"1:2:3", NEX_OK},
      {"1:2:3:4", NEX_UNKNOWN_DATA_AT_END},  // the second value is refused, and left over
      {"1:2:3;e", NEX_OK},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.NumberItem("Value");
    const Item label = map.TextItem("Label");
    const Item end = map.TextItem("End");
    const Expr counted = Count(InComponent(value));
    const Group values = map.Delimited("Values", ":", {Many(value).Where(Ge(counted, Int(1)))});
    const Type ended = map.Delimited("Ended", ";", {values, One(end)});
    const Type labelled =
        map.Delimited("Labelled", ":", {label, label, Many(value).Where(Le(counted, Int(1)))});
    map.Input("In", map.Choice("File", {ended, labelled}));
    EXPECT_EQ(RunMap(map, {c.data}).code, c.code) << c.data;
  }
}

// Many values on small work-file pages.
TEST(AggregatesInComponentRules, SeriesOverManyPages) {
  std::string values;
  for (int i = 1; i <= 300; ++i) values += (i > 1 ? ":" : "") + std::to_string(i);
  // 300 * 301 / 2
  for (const auto& [aggregate, expected] : {std::pair{Op::COUNT, 300}, std::pair{Op::SUM, 45150},
                                            std::pair{Op::MAX_OP, 300}, std::pair{Op::MIN_OP, 1}}) {
    Row r;
    const Expr rule = Eq(Call(aggregate, r.Values()), Int(expected));
    EXPECT_TRUE(RuleHolds(ValidateRow(r, rule, "k," + values + ",,,m", 256))) << expected;
  }
}

}  // namespace
}  // namespace nexapi::test
