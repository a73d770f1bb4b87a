// The control flow of build programs, written by hand: the end, choices, loops and their counters, copies,
// and what a run does when a program goes wrong.
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// An output card of items built by a hand-written program, with an input card of words for rules that
// step through occurrences.
struct Rig {
  Rig()
      : word(map.TextItem("Word")),
        words(map.Delimited("Words", ",", {Many(word)})),
        input(map.Input("In", words)),
        item(map.TextItem("Item")),
        list(map.Sequence("List", {Many(item)})) {}

  RunResult Run(const Program& program, const std::string& data = "a,b,c,d,e") {
    map.Output("Out", list).BuiltBy(program);
    return RunMap(map, {data});
  }
  // The next word each time the rule is asked again.
  Expr NextWord() const { return input[word]; }

  Map map;
  Item word;
  Group words;
  Card input;
  Item item;
  Group list;
};

TEST(Interpreter, EndAloneWritesNothing) {
  Rig rig;
  const RunResult result = rig.Run(Program());
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "");
}

TEST(Interpreter, UnknownOpcodesAreSteppedOver) {
  Rig rig;
  Program p;
  p.Emit(static_cast<Ins>(47))
      .Rule(rig.item, Text("a"))
      .Emit(static_cast<Ins>(255))
      .Rule(rig.item, Text("b"));
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ab");
}

// A counted loop ends at its count, or as soon as its body produces nothing.
TEST(Interpreter, CountedLoopsStopAtTheirCountOrWhenNothingIsProduced) {
  struct Case {
    int64_t count;
    std::string data;
    std::string expected;
  } const cases[] = {{3, "a,b,c,d,e", "abc"}, {3, "a,b", "ab"}, {1, "a,b", "a"}};
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    p.Emit(Ins::COUNT_PUSH, c.count);
    const Label body = p.Here();
    p.Rule(rig.item, rig.NextWord()).Emit(Ins::LOOP_COUNT, body);
    // The counter was popped: a second loop counts on its own.
    p.Emit(Ins::COUNT_PUSH, int64_t{2});
    const Label again = p.Here();
    p.Emit(Ins::LIT_FIRM, "-").Emit(Ins::LOOP_COUNT_MIN, again);
    const RunResult result = rig.Run(p, c.data);
    EXPECT_EQ(result.code, NEX_OK) << c.count << " " << c.data;
    EXPECT_EQ(result.output(), c.expected + "--") << c.count << " " << c.data;
  }
}

// A rule asked for a further combination after nothing was produced is not evaluated at all: a FAIL in it
// never runs, and it counts as no value.
TEST(Interpreter, ARepeatAfterNothingProducedEvaluatesNothing) {
  Rig rig;
  Program p;
  const Label end = p.Later();
  p.Emit(Ins::ALWAYS_OFF).Emit(Ins::ALT_BEGIN).Emit(Ins::REPEAT_ON);
  p.Rule(rig.item, Fail(Text("stop"))).Emit(Ins::ALT_END, end);
  p.Rule(rig.item, Text("b")).Emit(Ins::ALT_END, end).Emit(Ins::CHOICE_END).Place(end);
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "b");
}

// A loop that must run its count does so even when nothing is produced, unless a ROLLBACK follows it.
TEST(Interpreter, LoopCountMinRunsItsFullCountUnlessARollbackFollows) {
  for (const bool rollback : {false, true}) {
    Rig rig;
    Program p;
    p.Emit(Ins::ALWAYS_OFF).Emit(Ins::COUNT_PUSH, int64_t{3});
    const Label body = p.Here();
    p.Emit(Ins::LIT_FIRM, "-").Rule(rig.item, None()).Emit(Ins::LOOP_COUNT_MIN, body);
    if (rollback) p.Emit(Ins::ROLLBACK);
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), rollback ? "-" : "---");
  }
}

// The first alternative fails and its output is cut back; the loop then resumes the choice at the
// alternative that succeeded, which steps through every word.
TEST(Interpreter, ARepeatedChoiceResumesAtTheAlternativeThatSucceeded) {
  Rig rig;
  Program p;
  const Label end = p.Later();
  p.Emit(Ins::ALWAYS_OFF);
  const Label again = p.Here();
  p.Emit(Ins::ALT_BEGIN);
  p.Emit(Ins::LIT_PLAIN, "!").Rule(rig.item, None()).Emit(Ins::ALT_END, end);
  p.Rule(rig.item, rig.NextWord()).Emit(Ins::ALT_END, end);
  p.Emit(Ins::CHOICE_END).Place(end).Emit(Ins::LOOP_WHILE, again);
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "abcde");
}

// A repeated choice that follows failed alternatives starts after as many of its own; the instructions in
// between are stepped over by their real lengths.
TEST(Interpreter, AResumedChoiceSkipsAsManyAlternativesAsFailed) {
  Rig rig;
  Program p;
  const Label first = p.Later();
  const Label second = p.Later();
  p.Emit(Ins::ALWAYS_OFF).Emit(Ins::ALT_BEGIN);
  p.Rule(rig.item, None()).Emit(Ins::ALT_END, first);
  p.Rule(rig.item, None()).Emit(Ins::ALT_END, first);
  p.Emit(Ins::CHOICE_END).Place(first);
  p.Emit(Ins::ALWAYS_ON).Emit(Ins::REPEAT_ON).Emit(Ins::ALT_BEGIN);
  p.Emit(Ins::VAR_CHECK_LIT, rig.word, Literal("x")).Emit(Ins::LIT_FIRM, "1").Emit(Ins::ALT_END, second);
  p.Emit(Ins::LIT_FIRM, "2").Emit(Ins::ALT_END, second);
  p.Emit(Ins::LIT_FIRM, "3").Emit(Ins::ALT_END, second);
  p.Emit(Ins::CHOICE_END).Place(second);
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "3");
}

// A group that stays empty takes back its own syntax; what merged into its entry, because syntax was written
// unconditionally when the group began, goes to the entry before it and reaches the output with the next
// object.
TEST(Interpreter, AnEmptyGroupGivesItsMergedSyntaxToTheEntryBefore) {
  struct Case {
    bool alwaysAtBegin;
    std::string expected;
  } const cases[] = {{true, "<xv"}, {false, "<v"}};
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    // The trailer waits on its own: no group begins right after it.
    p.Emit(Ins::ALWAYS_OFF).Emit(Ins::LIT_TRAIL, "<").Emit(Ins::MARK);
    if (c.alwaysAtBegin) p.Emit(Ins::ALWAYS_ON);
    p.Emit(Ins::GROUP_BEGIN, rig.list).Emit(Ins::LIT_PLAIN, "x").Emit(Ins::GROUP_END, rig.list);
    p.Rule(rig.item, Text("v"));
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// A copy that finds nothing keeps the provisional output: the ROLLBACK behind it is never executed.
TEST(Interpreter, TheRollbackAfterACopyOfDataIsSkipped) {
  Rig rig;
  Program p;
  p.Emit(Ins::ALWAYS_OFF).Emit(Ins::LIT_PLAIN, "x").Emit(Ins::COPY_DATA, rig.item).Emit(Ins::ROLLBACK);
  p.Emit(Ins::LIT_FIRM, "y");
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "xy");
}

// A copy that finds nothing lets firm held syntax out when syntax is written unconditionally, and forgets it
// otherwise.
TEST(Interpreter, ACopyOfNothingWritesOrForgetsTheHeldSyntax) {
  struct Case {
    Ins mode;
    std::string expected;
  } const cases[] = {{Ins::ALWAYS_ON, "<!"}, {Ins::ALWAYS_OFF, "!"}};
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    p.Emit(Ins::ALWAYS_OFF).Emit(Ins::LIT_TRAIL, "<").Emit(c.mode);
    p.Emit(Ins::COPY_DATA, rig.item).Emit(Ins::LIT_FIRM, "!");
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// A FAIL in the last rule of a card ends the run with its code, and the card is not reported as built.
TEST(Interpreter, AFailInTheLastRuleIsNoSuccess) {
  Rig rig;
  Program p;
  p.Rule(rig.item, Text("a")).Rule(rig.item, Fail(Text("stop")));
  rig.map.Output("Out", rig.list).BuiltBy(p);
  const RunResult result = RunMap(rig.map, {"a"}, {.trace = NEX_TRACE_SUMMARY});
  EXPECT_EQ(result.code, NEX_FAIL);
  EXPECT_EQ(result.trace.find("was built successfully"), std::string::npos) << result.trace;
}

// A slot loop counts on the slot that its distance names; on a slot that was never loaded it does not loop.
TEST(Interpreter, SlotLoopsCountOnTheirSlot) {
  struct Case {
    bool push;
    int64_t slot;
    uint16_t code;
    std::string expected;
  } const cases[] = {{true, 1, NEX_OK, "xxx"}, {false, 0, NEX_OK, "x"}, {true, 5, NEX_MAP_DAMAGED, ""}};
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    if (c.push) p.Emit(Ins::COUNT_PUSH, int64_t{3});
    const Label body = p.Here();
    p.Emit(Ins::LIT_FIRM, "x").Emit(Ins::LOOP_SLOT_ALWAYS, body, c.slot);
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, c.code) << c.slot;
    if (c.code == NEX_OK) {
      EXPECT_EQ(result.output(), c.expected) << c.slot;
    }
  }
}

// A loop counter that no COUNT_PUSH opened is a damaged program, not a wrapped counter.
TEST(Interpreter, ACountedLoopWithoutItsCounterIsRefused) {
  Rig rig;
  Program p;
  const Label body = p.Here();
  p.Emit(Ins::LIT_FIRM, "x").Emit(Ins::LOOP_COUNT, body);
  EXPECT_EQ(rig.Run(p).code, NEX_MAP_DAMAGED);
}

// Nothing is built, so only the rules count: the host hears of the run at the first rule and then once
// every 33.
TEST(Interpreter, TheStatusCallbackComesOnceEveryIntervalOfRules) {
  struct Case {
    int64_t rules;
    int calls;
  } const cases[] = {{1, 1}, {33, 1}, {34, 2}, {67, 3}};
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    p.Emit(Ins::ALWAYS_OFF).Emit(Ins::COUNT_PUSH, c.rules);
    const Label body = p.Here();
    p.Rule(rig.item, None()).Emit(Ins::LOOP_COUNT_MIN, body);
    int building = 0;
    RunOptions options;
    options.onStatus = [&](const char*, const RUNSTATUS& status) {
      if (status.dwPhase == NEX_PHASE_BUILDING) ++building;
      return true;
    };
    rig.map.Output("Out", rig.list).BuiltBy(p);
    const RunResult result = RunMap(rig.map, {"a"}, options);
    EXPECT_EQ(result.code, NEX_OK);
    // Two calls more announce the card and its end.
    EXPECT_EQ(building - 2, c.calls) << c.rules;
  }
}

// A loop may repeat billions of times without a rule or anything built; the host still hears of it, and may
// cancel.
TEST(Interpreter, ALongLoopWithoutRulesCanBeCancelled) {
  Rig rig;
  Program p;
  p.Emit(Ins::ALWAYS_OFF).Emit(Ins::COUNT_PUSH, int64_t{4000000000});
  const Label body = p.Here();
  p.Emit(Ins::LOOP_COUNT_MIN, body);
  rig.map.Output("Out", rig.list).BuiltBy(p);
  int building = 0;
  RunOptions options;
  options.onStatus = [&](const char*, const RUNSTATUS& status) {
    if (status.dwPhase == NEX_PHASE_BUILDING) ++building;
    return building < 3;
  };
  EXPECT_EQ(RunMap(rig.map, {"a"}, options).code, NEX_CANCELLED);
}

// The jump at the end of an alternative leaves the choice forwards: one of no distance is a damaged
// program, not an instruction run for ever.
TEST(Interpreter, AChoiceThatJumpsToItselfIsRefused) {
  Rig rig;
  Program p;
  p.Emit(Ins::ALT_BEGIN).Rule(rig.item, Text("a"));
  const Label self = p.Here();
  p.Emit(Ins::ALT_END, self).Emit(Ins::CHOICE_END);
  EXPECT_EQ(rig.Run(p).code, NEX_MAP_DAMAGED);
}

// A host that cancels at a rule ends the run with its code, and the instance runs again cleanly.
TEST(Interpreter, CancellingAtARuleEndsTheRunAndTheNextRunIsClean) {
  Rig rig;
  Program p;
  p.Emit(Ins::COUNT_PUSH, int64_t{40});
  const Label body = p.Here();
  p.Emit(Ins::LIT_FIRM, "a").Rule(rig.item, None()).Emit(Ins::LOOP_COUNT_MIN, body);
  rig.map.Output("Out", rig.list).BuiltBy(p);
  bool cancel = true;
  RunOptions options;
  int building = 0;
  options.onStatus = [&](const char*, const RUNSTATUS& status) {
    if (status.dwPhase == NEX_PHASE_BUILDING) ++building;
    return !(cancel && building == 2);
  };
  MapRunner runner(rig.map, options);
  EXPECT_EQ(runner.Run({"a"}).code, NEX_CANCELLED);
  cancel = false;
  const RunResult again = runner.Run({"a"});
  EXPECT_EQ(again.code, NEX_OK);
  EXPECT_EQ(again.output(), std::string(40, 'a'));
}

// A group whose program writes the group itself, absent, nests without end: the run ends with a code.
TEST(Interpreter, EndlessNestingOfProgramsEndsTheRun) {
  Rig rig;
  Program inner;
  inner.Emit(Ins::ALWAYS_ON).Rule(rig.list, None());
  rig.list.BuiltBy(inner);
  Program p;
  p.Emit(Ins::ALWAYS_ON).Rule(rig.list, None());
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OUT_OF_MEMORY);
}

// The mapping trace tells of every rule: that its object is being built, and whether it was or gave none.
TEST(Interpreter, TheMappingTraceFollowsEveryRule) {
  Rig rig;
  Program p;
  p.Rule(rig.item, Text("a")).Rule(rig.item, None());
  rig.map.Output("Out", rig.list).BuiltBy(p);
  const RunResult result = RunMap(rig.map, {"a"}, {.trace = NEX_TRACE_MAPPING});
  EXPECT_EQ(result.code, NEX_OK);
  const std::string building = "\nBuilding TYPE X'0003' (Item).\n";
  const std::string built = "\nTYPE X'0003' (Item) has been built.\n";
  const std::string none = "\nThe rule for TYPE X'0003' (Item) evaluated to NONE.\n";
  const size_t first = result.trace.find(building);
  ASSERT_NE(first, std::string::npos) << result.trace;
  const size_t second = result.trace.find(building, first + 1);
  ASSERT_NE(second, std::string::npos) << result.trace;
  EXPECT_NE(result.trace.find(built, first), std::string::npos) << result.trace;
  EXPECT_LT(result.trace.find(built, first), second) << result.trace;
  EXPECT_NE(result.trace.find(none, second), std::string::npos) << result.trace;
}

}  // namespace
}  // namespace nexapi::test
