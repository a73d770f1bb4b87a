// How a run that a rule ends comes out, and that the instance runs as well as ever after it.
#include <functional>
#include <string>

#include <gmock/gmock.h>

#include "support/run_map.h"
#include "support/small_stack.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// A word, passed through a functional map when it is "call"; any other word is copied as it is. `then` is
// what the functional map does with it.
struct Passing {
  explicit Passing(const std::function<Expr(const Card&)>& then, bool restricted = false) {
    if (restricted) map.Flag(MapFlag::Restricted);
    const FunctionalMap pass = map.Function("Pass");
    pass.Output("W", word, then(pass.Input("W", word)));
    const Card in = map.Input("In", word);
    map.Output("Out", word, If(Eq(in, Text("call")), pass(in), in));
  }

  Map map;
  Item word = map.TextItem("Word");
};

TEST(RunOutcomes, ARunThatARuleEndsLeavesTheInstanceAsGoodAsNew) {
  const struct {
    const char* what;
    std::function<Expr(const Card&)> then;
    bool restricted;
    bool cancel;
    uint16_t code;
    const char* failText;
  } cases[] = {
      {"FAIL", [](const Card&) { return Fail(Text("no calls today")); }, false, false, NEX_FAIL,
       "no calls today"},
      {"a forbidden function", [](const Card& w) { return Fail(w); }, true, false, NEX_FUNCTION_NOT_ALLOWED,
       ""},
      {"cancellation", [](const Card& w) { return w; }, false, true, NEX_CANCELLED, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Passing passing(c.then, c.restricted);
    MapRunner runner(passing.map);
    runner.options.onStatus = [&](const char*, const RUNSTATUS& status) {
      return !c.cancel || status.dwPhase != NEX_PHASE_BUILDING;
    };
    const RunResult ended = runner.Run({"call"});
    EXPECT_EQ(ended.code, c.code);
    EXPECT_EQ(ended.failText, c.failText);
    EXPECT_EQ(ended.output(), "");

    runner.options.onStatus = nullptr;
    const RunResult again = runner.Run({"word"});
    EXPECT_EQ(again.code, NEX_OK);
    EXPECT_EQ(again.output(), "word");
  }
}

// A run ended deep inside a map that calls itself: by FAIL at the bottom, or by the host while the calls
// are under way. Every level gives up, and the next run goes all the way down and back.
TEST(RunOutcomes, ARunEndedInsideNestedCallsEndsEveryLevel) {
  Map map;
  const Item n = map.NumberItem("N");
  const Item up = map.NumberItem("Up");
  const Group down = map.Delimited("Down", ",", {n}).NotPositional();
  down.Components({n, Optional(down), up});
  const FunctionalMap self = map.Function("Down");
  const Card k = self.Input("K", n);
  const Expr bottom = If(Eq(k, Int(-1)), Fail(Text("bottom")), None());
  self.Output("D", down, {{n, k}, {down, If(Gt(k, Int(0)), self(k - Int(1)), bottom)}, {up, k}});
  map.Output("Out", down, self(map.Input("In", n)));

  MapRunner runner(map);
  const struct {
    const char* what;
    std::string data;
    uint16_t code;
    const char* failText;
  } cases[] = {
      {"FAIL", "-1", NEX_FAIL, "bottom"},
      {"cancellation", "100", NEX_CANCELLED, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int building = 0;
    runner.options.onStatus = [&](const char*, const RUNSTATUS& status) {
      return status.dwPhase != NEX_PHASE_BUILDING || ++building < 3;
    };
    const RunResult ended = runner.Run({c.data});
    EXPECT_EQ(ended.code, c.code);
    EXPECT_EQ(ended.failText, c.failText);

    runner.options.onStatus = nullptr;
    const RunResult again = runner.Run({"2"});
    EXPECT_EQ(again.code, NEX_OK);
    EXPECT_EQ(again.output(), "2,1,0,0,1,2");
  }
}

// A map that calls itself for ever, for some data, on a stack of 1 MB. The run ends as out of memory for the
// nesting of build programs.
TEST(RunOutcomes, EndlessRecursionEndsTheRunWithinItsStack) {
  Map map;
  const Item n = map.NumberItem("N");
  const Group down = map.Delimited("Down", ",", {n});
  down.Components({n, Optional(down)});
  const FunctionalMap self = map.Function("Down");
  const Card k = self.Input("K", n);
  self.Output("D", down, {{n, k}, {down, If(Ne(k, Int(0)), self(k - Int(1)))}});
  map.Output("Out", down, self(map.Input("In", n)));

  OnSmallStack([&] {
    MapRunner runner(map, {.trace = NEX_TRACE_SUMMARY});
    const RunResult endless = runner.Run({"-1"});
    EXPECT_EQ(endless.code, NEX_OUT_OF_MEMORY);
    EXPECT_THAT(endless.trace, testing::HasSubstr(" *** Memory Error #8: "));
    const RunResult ends = runner.Run({"2"});
    EXPECT_EQ(ends.code, NEX_OK);
    EXPECT_EQ(ends.output(), "2,1,0");
  });
}

}  // namespace
}  // namespace nexapi::test
