// The series functions over texts, numbers and dates, alone and nested in each other, in the rules of output
// objects and of components: over a clean series, one with invalid members between the valid ones, the same
// spread over many small work-file pages, and an empty one.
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

// A kind of member: its item, and the texts of the members that the tables call 2, 3 and 4, and of an invalid
// one.
struct Kind {
  const char* name;
  Item (*item)(Map& map, const char* name);
  const char* members[3];
  const char* invalid;
};

const Kind kKinds[] = {
    {"text", [](Map& m, const char* n) { return m.TextItem(n).NoneOf({"x"}); }, {"bb", "c", "dd"}, "x"},
    {"number", [](Map& m, const char* n) { return m.NumberItem(n); }, {"-1.5", "2", "10"}, "x"},
    {"date",
     [](Map& m, const char* n) {
       return m.DateItem(n, {date::DD, ".", date::MM, ".", date::CCYY});
     },
     {"31.12.2019", "01.01.2020", "29.02.2020"},
     "30.02.2020"},
};

// Each rule reads the series v, of the members 4, 2, 3, 2 in this order, and a probe p, member 3. Its words
// name members by their digits; `empty` is what the rule gives over no members. In a component rule the
// rule's values are joined into one text: `joined`, where given, is that text.
struct Case {
  Expr (*rule)(const Expr& v, const Expr& p);
  const char* words;
  const char* empty;
  const char* joined = nullptr;
};

const Case kCases[] = {
    {[](const Expr& v, const Expr&) { return SortUp(v); }, "2,2,3,4", ""},
    {[](const Expr& v, const Expr&) { return SortDown(v); }, "4,3,2,2", ""},
    {[](const Expr& v, const Expr&) { return Unique(v); }, "4,2,3", ""},
    {[](const Expr& v, const Expr& p) { return Extract(v, Ge(v, p)); }, "4,3", ""},
    {[](const Expr& v, const Expr& p) { return Lookup(v, Lt(v, p)); }, "2", ""},
    {[](const Expr& v, const Expr&) { return Count(v); }, "#4", "#0"},
    {[](const Expr& v, const Expr&) { return Max(v); }, "4", ""},
    {[](const Expr& v, const Expr&) { return Min(v); }, "2", ""},
    {[](const Expr& v, const Expr& p) { return If(Member(p, v), Text("y"), Text("n")); }, "y", "n"},
    {[](const Expr& v, const Expr&) { return Choose(v, Int(3)); }, "3", ""},
    // A joined clone is its first copy: the join evaluates it once.
    {[](const Expr& v, const Expr&) { return Clone(Choose(v, Int(2)), Int(2)); }, "2,2", "", "2"},
    // Over no members the path stands on nothing, which is the first position.
    {[](const Expr& v, const Expr&) { return Index(v); }, "#1,#2,#3,#4", "#1"},
    {[](const Expr& v, const Expr& p) { return SortDown(Unique(Extract(v, Ne(v, p)))); }, "4,2", ""},
    {[](const Expr& v, const Expr& p) { return Lookup(SortDown(v), Lt(v, p)); }, "2", ""},
    // CHOOSE picks from the occurrences of a path, not from what a function made.
    {[](const Expr& v, const Expr&) { return Choose(SortUp(Unique(v)), Int(2)); }, "", ""},
    {[](const Expr& v, const Expr& p) { return Count(Extract(v, Ne(v, p))); }, "#3", "#0"},
    {[](const Expr& v, const Expr&) { return Max(Unique(v)); }, "4", ""},
    // The one member of a LOOKUP is a series of one for an aggregate.
    {[](const Expr& v, const Expr& p) { return Count(Lookup(v, Lt(v, p))); }, "#1", "#0"},
    {[](const Expr& v, const Expr& p) { return Max(Lookup(SortDown(v), Lt(v, p))); }, "2", ""},
    {[](const Expr& v, const Expr& p) { return SeriesToText(Lookup(v, Ge(v, p))); }, "4", ""},
};

// The words with the members' texts for their digits; "#" marks a digit that stands for itself.
std::string Spelled(const Kind& kind, const std::string& words) {
  std::string text;
  for (size_t at = 0; at < words.size(); ++at) {
    if (words[at] == '#') {
      text += words[++at];
    } else if (words[at] >= '2' && words[at] <= '4') {
      text += kind.members[words[at] - '2'];
    } else {
      text += words[at];
    }
  }
  return text;
}

struct Setting {
  const char* name;
  int invalidBetween;  // invalid members before each valid one
  uint32_t pageSize;
};

const Setting kSettings[] = {{"clean", 0, 0}, {"invalid members", 1, 0}, {"many pages", 120, 256}};

std::string Members(const Kind& kind, const Setting& setting) {
  std::string text;
  for (const int digit : {4, 2, 3, 2}) {
    for (int i = 0; i < setting.invalidBetween; ++i) text += std::string(kind.invalid) + ",";
    text += std::string(kind.members[digit - 2]) + ",";
  }
  text.pop_back();
  return text;
}

// The rule over a row "members;probe", as the words of an output, or as the condition of a mark behind them:
// in a component rule the rule's values are joined into one text and must equal the mark.
RunResult RunRule(const Kind& kind, const Case& c, bool component, const std::string& row,
                  uint32_t pageSize) {
  Map map;
  const Item value = kind.item(map, "Value");
  const Item probe = kind.item(map, "Probe");
  const Group values = map.Delimited("Values", ",", {Many(value).Restart()});
  if (component) {
    const Item mark = map.TextItem("Mark");
    map.Input("In", map.Delimited("Row", ";",
                                  {values, probe,
                                   One(mark).Where(BindAbs(Eq(
                                       Ref(mark), SeriesToText(c.rule(Ref(values)[value], Ref(probe))))))}));
  } else {
    const Card in = map.Input("In", map.Delimited("Row", ";", {values, probe}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
               {{word, c.rule(in[values][value], in[probe])}});
  }
  return RunMap(map, {row}, {.pageSize = pageSize});
}

std::string Unjoined(std::string words) {
  std::erase(words, ',');
  return words;
}

TEST(SeriesSettings, InOutputRules) {
  for (const Kind& kind : kKinds) {
    for (size_t index = 0; index < std::size(kCases); ++index) {
      const Case& c = kCases[index];
      const std::string where = std::string(kind.name) + " rule " + std::to_string(index) + " ";
      for (const Setting& setting : kSettings) {
        const RunResult result =
            RunRule(kind, c, false, Members(kind, setting) + ";" + kind.members[1], setting.pageSize);
        EXPECT_EQ(result.code, setting.invalidBetween ? NEX_INPUT_INVALID : NEX_OK) << where << setting.name;
        EXPECT_EQ(result.outputs.empty() ? "" : result.output(), Spelled(kind, c.words))
            << where << setting.name;
      }
      const RunResult result = RunRule(kind, c, false, std::string(";") + kind.members[1], 0);
      EXPECT_EQ(result.code, NEX_OK) << where << "empty";
      EXPECT_EQ(result.outputs.empty() ? "" : result.output(), Spelled(kind, c.empty)) << where << "empty";
    }
  }
}

// A card holds when its mark is what the rule gives, and only then.
TEST(SeriesSettings, InComponentRules) {
  for (const Kind& kind : kKinds) {
    for (size_t index = 0; index < std::size(kCases); ++index) {
      const Case& c = kCases[index];
      const std::string where = std::string(kind.name) + " rule " + std::to_string(index) + " ";
      if (!*c.words) continue;
      for (const Setting& setting : kSettings) {
        const std::string row = Members(kind, setting) + ";" + kind.members[1] + ";";
        const std::string joined = Spelled(kind, c.joined ? std::string(c.joined) : Unjoined(c.words));
        EXPECT_EQ(RunRule(kind, c, true, row + joined, setting.pageSize).code,
                  setting.invalidBetween ? NEX_INPUT_INVALID : NEX_OK)
            << where << setting.name;
        EXPECT_NE(RunRule(kind, c, true, row + "z", setting.pageSize).code, NEX_OK) << where << setting.name;
      }
      if (*c.empty && !c.joined) {
        const std::string row = std::string(";") + kind.members[1] + ";";
        EXPECT_EQ(RunRule(kind, c, true, row + Unjoined(Spelled(kind, c.empty)), 0).code, NEX_OK)
            << where << "empty";
      }
    }
  }
}

}  // namespace
}  // namespace nexapi::test
