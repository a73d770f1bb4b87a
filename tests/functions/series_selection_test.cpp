// EXTRACT, LOOKUP, UNIQUE, REJECT, SORTUP and SORTDOWN in the rules of output objects, run through the C
// interface: each rule gives the words of a row, one for each object that the function hands out.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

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
                 // A byte that would stand for any space in a pattern is only itself to a sort.
                 {[](const Expr& v) { return SortUp(v) + Text("!"); }, "a ,a\xFE", "a !,a\xFE!"},
                 {[](const Expr& v) { return SortDown(v) + Text("!"); }, "a\xFE,a ", "a\xFE!,a !"},
                 // To UNIQUE it is a code: a space, or any run of them, is the same as it.
                 {[](const Expr& v) { return Unique(v) + Text("!"); }, "a\xFE,a ,a  ", "a\xFE!"},
                 {[](const Expr& v) { return Unique(v) + Text("!"); }, "a ,a\xFE,a", "a !,a\xFE!,a!"},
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
                 // REJECT takes no series function.
                 {[](const Expr& v) { return Reject(Extract(v, Eq(v, v))); }, "b,a", ""},
                 {[](const Expr& v) { return Reject(SortUp(v)); }, "b,a", ""},
             });
}

// Members of a Japanese set or of one that ICU serves, in and out in that set: a full-width letter is the
// letter that it stands for, equal ones standing in the order of the search by halves; UTF-16 orders by code
// point, which puts a character beyond the first plane after every other.
TEST(SeriesSelection, OverTextsOfOtherSets) {
  const struct {
    Charset set;
    Rule rule;
    const char* input;  // in UTF-8
    const char* output;
  } cases[] = {
      {Charset::Sjis, [](const Expr& v) { return SortUp(v); }, "C,Ａ,A,Ｃ,B", "A,Ａ,B,Ｃ,C"},
      {Charset::Sjis, [](const Expr& v) { return SortDown(v); }, "C,Ａ,A,Ｃ,B", "C,Ｃ,B,Ａ,A"},
      {Charset::Sjis, [](const Expr& v) { return Unique(v); }, "Ａ,B,A,東,Ｂ", "Ａ,B,東"},
      {Charset::Euc, [](const Expr& v) { return SortUp(v); }, "C,Ａ,A,Ｃ,B", "A,Ａ,B,Ｃ,C"},
      {Charset::Euc, [](const Expr& v) { return Unique(v); }, "Ａ,B,A,東,Ｂ", "Ａ,B,東"},
      {Charset::IcuUtf16Le, [](const Expr& v) { return SortUp(v); }, "\U00010000,｡,a", "a,｡,\U00010000"},
      {Charset::IcuUtf16Le, [](const Expr& v) { return Unique(v); }, "b,\U00010000,b,a,\U00010000",
       "b,\U00010000,a"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value").In(c.set);
    const auto in = [&](std::string_view text) { return Encoded(text, c.set); };
    const Card card =
        map.Input("In", map.Delimited("Row", in(","), {Many(value).Restart()}).In(c.set).SyntaxIn(c.set));
    const Item word = map.TextItem("Word").In(c.set);
    map.Output("Out", map.Delimited("Words", in(","), {Many(word)}).In(c.set).SyntaxIn(c.set),
               {{word, c.rule(card[value])}});
    const RunResult result = RunMap(map, {in(c.input)});
    EXPECT_EQ(result.code, NEX_OK) << c.input;
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), in(c.output)) << c.input;
  }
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

namespace nexapi::test {
namespace {

TEST(SeriesSelection, OverDatesAndInvalidMembers) {
  ExpectRows(
      [](Map& map) {
        return map.DateItem("Day", {date::DD, ".", date::MM, ".", date::CCYY});
      },
      {
          // Dates sort by the days they name, not by their texts.
          {[](const Expr& v) { return SortUp(v); }, "02.01.2020,31.12.2019,15.06.2019",
           "15.06.2019,31.12.2019,02.01.2020"},
          {[](const Expr& v) { return SortDown(v); }, "15.06.2019,02.01.2020,31.12.2019",
           "02.01.2020,31.12.2019,15.06.2019"},
          {[](const Expr& v) { return Unique(v); }, "02.01.2020,31.12.2019,02.01.2020",
           "02.01.2020,31.12.2019"},
          {[](const Expr& v) { return Reject(v); }, "02.01.2020,31.13.2019,x", "31.13.2019,x",
           NEX_INPUT_INVALID},
      });
}

// Conditions that read another component of the same group, at each occurrence of the group.
TEST(SeriesSelection, ConditionsOnOtherComponents) {
  const struct {
    Expr (*rule)(const Path& pair, const Item& key, const Item& tag);
    const char* output;
  } cases[] = {
      {[](const Path& p, const Item& k, const Item& t) { return Extract(p[t], Gt(p[k], Text("b"))); }, "1,2"},
      {[](const Path& p, const Item& k, const Item& t) { return Lookup(p[k], Eq(p[t], Text("3"))); }, "a"},
      {[](const Path& p, const Item& k, const Item&) { return Extract(SortUp(p[k]), Ne(p[k], Text("c"))); },
       "a,b,d"},
      {[](const Path& p, const Item& k, const Item& t) {
         return SortDown(Extract(p[k], Ne(p[t], Text("2"))));
       },
       "c,b,a"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item key = map.TextItem("Key");
    const Item tag = map.TextItem("Tag");
    const Group pair = map.Delimited("Pair", ":", {key, tag});
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(pair)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[pair], key, tag)}});
    const RunResult result = RunMap(map, {"c:1,d:2,a:3,b:4"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// Members on many pages of the work file, in an order that a pseudo-random walk gives.
TEST(SeriesSelection, OverManyPages) {
  std::vector<std::string> values;
  uint32_t seed = 7;
  for (int i = 0; i < 600; ++i) {
    seed = seed * 1103515245u + 12345u;
    values.push_back("v" + std::to_string(seed >> 16 & 0x1FF));
  }
  const auto joined = [](const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) text += (text.empty() ? "" : ",") + word;
    return text;
  };
  std::vector<std::string> ascending = values;
  std::sort(ascending.begin(), ascending.end());
  std::vector<std::string> descending(ascending.rbegin(), ascending.rend());
  std::vector<std::string> unique;
  for (const std::string& value : values) {
    if (std::find(unique.begin(), unique.end(), value) == unique.end()) unique.push_back(value);
  }
  std::vector<std::string> above;
  std::copy_if(values.begin(), values.end(), std::back_inserter(above),
               [](const std::string& value) { return value > "v3"; });
  std::vector<std::string> uniqueAbove;
  std::copy_if(unique.begin(), unique.end(), std::back_inserter(uniqueAbove),
               [](const std::string& value) { return value > "v3"; });
  const std::string input = joined(values);
  const std::string up = joined(ascending), down = joined(descending), once = joined(unique),
                    filtered = joined(above), onceFiltered = joined(uniqueAbove);
  ExpectRows(
      TextValue,
      {
          {[](const Expr& v) { return SortUp(v); }, input.c_str(), up.c_str()},
          {[](const Expr& v) { return SortDown(v); }, input.c_str(), down.c_str()},
          {[](const Expr& v) { return Unique(v); }, input.c_str(), once.c_str()},
          {[](const Expr& v) { return Extract(v, Gt(v, Text("v3"))); }, input.c_str(), filtered.c_str()},
          {[](const Expr& v) { return Extract(Unique(v), Gt(v, Text("v3"))); }, input.c_str(),
           onceFiltered.c_str()},
      },
      {.pageSize = 256});
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// In a component rule, the selection runs over the occurrences recorded so far in the card.
TEST(SeriesSelection, InComponentRules) {
  const struct {
    Expr (*rule)(const Expr& value);
    const char* mark;
    bool holds;
  } cases[] = {
      {[](const Expr& v) { return Lookup(v, Gt(v, Text("b"))); }, "c", true},
      {[](const Expr& v) { return Lookup(v, Gt(v, Text("b"))); }, "d", false},
      {[](const Expr& v) { return Lookup(SortUp(v), Gt(v, Text("a"))); }, "b", true},
      {[](const Expr& v) { return Lookup(SortDown(v), Gt(v, Text("a"))); }, "d", true},
      {[](const Expr& v) { return Lookup(Unique(v), Gt(v, Text("z"))); }, "a", false},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value");
    const Item mark = map.TextItem("Mark");
    const Group values = map.Delimited("Values", ",", {Many(value)});
    map.Input("In",
              map.Delimited("Row", ";",
                            {values, One(mark).Where(BindAbs(Eq(Ref(mark), c.rule(Ref(values)[value]))))}));
    const RunResult result = RunMap(map, {std::string("a,c,d,b;") + c.mark});
    EXPECT_EQ(result.code == NEX_OK, c.holds) << c.mark << " " << result.code;
  }
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// Binary members are handed out as the numbers they hold: integers with their signs, packed numbers with the
// places of their type. A text item takes a number without its trailing zeros.
TEST(SeriesSelection, OverBinaryNumbers) {
  const struct {
    Item (*item)(Map& map);
    Expr (*rule)(const Expr& value);
    std::string input;
    const char* output;
  } cases[] = {
      {[](Map& m) { return m.IntegerItem("Count", 1); }, [](const Expr& v) { return SortUp(v); },
       std::string("\x05\xFF\x02\x80", 4), "-128,-1,2,5"},
      {[](Map& m) { return m.IntegerItem("Count", 2); },
       [](const Expr& v) { return Extract(v, Lt(v, Int(0))); }, std::string("\x00\x05\xFF\xFE\x01\x00", 6),
       "-2"},
      {[](Map& m) { return m.PackedItem("Price", 4, 2); }, [](const Expr& v) { return SortDown(v); },
       std::string("\x00\x00\x12\x3C\x00\x00\x05\x0D\x00\x01\x00\x0C", 12), "10,1.23,-.5"},
      {[](Map& m) { return m.PackedItem("Price", 4, 2); }, [](const Expr& v) { return Unique(v); },
       std::string("\x00\x00\x12\x3C\x00\x00\x12\x3C\x00\x00\x05\x0D", 12), "1.23,-.5"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = c.item(map);
    const Card in = map.Input("In", map.Fixed("Row", {Many(value)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {c.input});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// A condition over a second series selects an object once, where the walk over both first met it: the
// parameters of the first card step fastest.
TEST(SeriesSelection, ConditionOverASecondSeries) {
  const struct {
    const char* values;
    const char* wanted;
    const char* output;
  } cases[] = {
      {"a,b,c", "c,a,c", "c,a"},
      {"a,b,c,b", "b,z", "b,b"},
      {"a,b", "z", ""},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
    const Item want = map.TextItem("Want");
    const Card wanted = map.Input("Wanted", map.Delimited("Wants", ",", {Many(want)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, Extract(in[value], Eq(in[value], wanted[want]))}});
    const RunResult result = RunMap(map, {c.values, c.wanted});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), c.output) << c.values << " / " << c.wanted;
  }
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// The host hears of an EXTRACT walk every 64 combinations, and may stop the run there.
TEST(SeriesSelection, HostStopsAWalk) {
  std::string input;
  for (int i = 0; i < 200; ++i) input += (i ? "," : "") + std::to_string(i);
  for (const bool stop : {false, true}) {
    Map map;
    const Item value = map.TextItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, Extract(in[value], Eq(in[value], Text("150")))}});
    uint32_t duringWalk = 0;
    const RunResult result = RunMap(map, {input}, {.onStatus = [&](const char*, const RUNSTATUS& status) {
                                      if (status.dwInterval != 64) return true;
                                      ++duringWalk;
                                      return !stop;
                                    }});
    EXPECT_EQ(result.code, stop ? NEX_CANCELLED : NEX_OK);
    EXPECT_GE(duringWalk, stop ? 1u : 3u);
    if (!stop) {
      EXPECT_EQ(result.output(), "150");
    }
  }
}

}  // namespace
}  // namespace nexapi::test

namespace nexapi::test {
namespace {

// Members are handed out with the bytes that their card gives for them: a text without its release
// characters, a number with the text it was read from.
TEST(SeriesSelection, HandsOutMembersAsTheirCardGivesThem) {
  const struct {
    Expr (*rule)(const Expr& value);
    bool number;
    const char* input;
    const char* output;
  } cases[] = {
      {[](const Expr& v) { return SortUp(v); }, false, "c,b?,x,a?;,b", "a;|b|b,x|c"},
      {[](const Expr& v) { return Unique(v); }, false, "b?,x,a,b?,x,a?,", "b,x|a|a,"},
      {[](const Expr& v) { return SortDown(Extract(v, Ne(v, Text("a")))); }, false, "a,b?,c,a,c?,", "c,|b,c"},
      {[](const Expr& v) { return SortDown(v) + Text("!"); }, true, "1.50,-2,10,0.5", "10!|1.5!|.5!|-2!"},
      {[](const Expr& v) { return Size(SortDown(v)); }, true, "1.50,-2,10,0.5", "2|4|3|2"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = c.number ? map.NumberItem("Value") : map.TextItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}).Release("?"));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", "|", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {c.input}, {.pageSize = 256});
    EXPECT_EQ(result.code, NEX_OK) << c.input;
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), c.output) << c.input;
  }
}

}  // namespace
}  // namespace nexapi::test
