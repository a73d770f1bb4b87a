// A debugger as a host sees it, through the hooks of its host table and the break points it sets.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "mapbuilder/functions.h"
#include "nexapi/nexapi.h"
#include "support/break_points.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// What the hooks heard, a word an event: S and E for a rule's start and end, s and e for a function's. A
// rule's start adds its rule instance; an end without a result adds 0, a function told of a break point "?".
struct Heard {
  std::string events;
  std::vector<int32_t> breakPoints;  // of rule starts and ends, in order
};
Heard* heard = nullptr;

void RuleStart(void*, int32_t breakPoint, XIH, uint32_t ruleInstance) {
  heard->events += 'S' + std::to_string(ruleInstance) + ' ';
  heard->breakPoints.push_back(breakPoint);
}
void RuleEnd(void*, uint16_t result, int32_t breakPoint, XIH) {
  heard->events += result == 0 ? "E0 " : "E ";
  heard->breakPoints.push_back(breakPoint);
}
void FuncStart(void*, int32_t breakPoint, XIH) { heard->events += breakPoint == -1 ? "s " : "s? "; }
void FuncEnd(void*, uint16_t result, int32_t breakPoint, XIH) {
  heard->events += std::string(result == 0 ? "e0" : "e") + (breakPoint == -1 ? " " : "? ");
}

// Words, each checked by a rule as it is read; one output shouts each word (a sum of the word and a literal),
// the other is a literal.
Map Words() {
  Map map;
  const Item word = map.TextItem("Word");
  const mapbuilder::Card in =
      map.Input("In", map.Delimited("Words", ",", {Many(word).Where(mapbuilder::Ne(Ref(word), Text("x")))}));
  const Item loud = map.TextItem("Loud");
  map.Output("Louds", map.Delimited("Louds", ";", {Many(loud)}), {{loud, in[word] + Text("!")}});
  map.Output("Tail", map.TextItem("Tail"), Text("end"));
  return map;
}

class DebuggerAccept : public testing::Test {
 protected:
  DebuggerAccept() : runner(Words()) {
    heard = &this->heard_;
    HOSTIO& io = *runner.host().io();
    io.lpfnRuleStart = &RuleStart;
    io.lpfnRuleEnd = &RuleEnd;
    io.lpfnFuncStart = &FuncStart;
    io.lpfnFuncEnd = &FuncEnd;
  }
  ~DebuggerAccept() override { heard = nullptr; }

  const Heard& Run() {
    heard_ = {};
    const RunResult result = runner.Run({"a,b,c,d"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(0), "a!;b!;c!;d!");
    EXPECT_EQ(result.output(1), "end");
    return heard_;
  }

  MapRunner runner;
  Heard heard_;
};

// Functions are told inside every rule, also the check of each word as it is read, which is no rule of an
// output; a comparison is a condition and not a function, so only its two sides are told.
TEST_F(DebuggerAccept, HearsEveryRuleAndFunction) {
  std::string expected;
  for (int word = 0; word < 4; ++word) expected += "s e s e ";
  // Each word's shout is a function of two: the word and the literal.
  for (int word = 0; word < 4; ++word) expected += "S1 s s e s e e E ";
  // A fifth try finds no word: the rule does not start, and its end tells of no result.
  expected += "E0 ";
  expected += "S1 s e E ";
  EXPECT_EQ(Run().events, expected);
  EXPECT_EQ(Run().events, expected) << "again";
}

// What the eleven rule starts and ends of a run are told: nine of the shouting rule (first rule instance of
// the first card), then two of the literal (the same instance number, on the second card).
TEST_F(DebuggerAccept, StopsAtBreakPointsWithPassCounts) {
  const std::vector<int32_t> none(11, -1);
  const struct Case {
    const char* name;
    std::vector<BreakPoint> set;
    std::vector<int32_t> told;
  } cases[] = {
      {"none", {}, none},
      {"first card", {At("Main", 1, 1)}, {0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1}},
      {"second card", {At("Main", 2, 1)}, {-1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 0}},
      // Each start and end is a pass; the third and every later one stops.
      {"third pass", {At("Main", 1, 1, 3)}, {-1, -1, 0, 0, 0, 0, 0, 0, 0, -1, -1}},
      // A break point that matches nothing is passed over; the index is that of the one that matches.
      {"second break point", {At("Main", 1, 2), At("Main", 1, 1, 2)}, {-1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1}},
      {"another map", {At("Elsewhere", 1, 1)}, none},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(SetBreakPoint(runner.map(), runner.host().io(), nullptr, 0), NEX_OK);
    for (const BreakPoint& breakPoint : c.set)
      ASSERT_EQ(SetBreakPoint(runner.map(), runner.host().io(), &breakPoint, 1), NEX_OK);
    EXPECT_EQ(Run().breakPoints, c.told) << c.name;
  }
}

// Passes are counted across runs of the loaded map until the break points are set again.
TEST_F(DebuggerAccept, PassCountsLastUntilTheBreakPointsAreSetAgain) {
  const BreakPoint twelfth = At("Main", 2, 1, 12);
  ASSERT_EQ(SetBreakPoint(runner.map(), runner.host().io(), &twelfth, 0), NEX_OK);
  // The literal's start and end are passes 1 and 2 in the first run, and 11 and 12 in the sixth.
  for (int run = 0; run < 7; ++run) {
    std::vector<int32_t> expected(9, -1);
    expected.push_back(run >= 6 ? 0 : -1);
    expected.push_back(run >= 5 ? 0 : -1);
    EXPECT_EQ(Run().breakPoints, expected) << run;
  }
  ASSERT_EQ(SetBreakPoint(runner.map(), runner.host().io(), &twelfth, 0), NEX_OK);
  EXPECT_EQ(Run().breakPoints.back(), -1) << "counted again from 0";
}

}  // namespace
}  // namespace nexapi::test
