// The debugger hooks of the host table and the break points that they report.
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "runtime/instance.h"
#include "support/break_points.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// What a debugger was told, in order. `what` is 'S' and 'E' for a rule's start and end, 's' and 'e' for a
// function's, 'P' for a parameter's data.
struct Event {
  char what;
  int32_t breakPoint;
  uint32_t ruleInstance = 0;  // of a rule's start
  bool operator==(const Event&) const = default;
};

struct Debugger;
// The host's argument and its context belong to the harness, so the hooks find their debugger here.
Debugger* listening = nullptr;

struct Debugger {
  std::vector<Event> events;
  std::vector<std::string> parameterData;
  XIH instance = nullptr;
  bool sameInstance = true;

  static Debugger& Of(void*) { return *listening; }
  void Saw(XIH from, Event event) {
    if (instance && from != instance) sameInstance = false;
    events.push_back(event);
  }
  static void RuleStart(void* arg, int32_t breakPoint, XIH instance, uint32_t ruleInstance) {
    Of(arg).Saw(instance, {'S', breakPoint, ruleInstance});
  }
  static void RuleEnd(void* arg, uint16_t, int32_t breakPoint, XIH instance) {
    Of(arg).Saw(instance, {'E', breakPoint});
  }
  static void FuncStart(void* arg, int32_t breakPoint, XIH instance) {
    Of(arg).Saw(instance, {'s', breakPoint});
  }
  static void FuncEnd(void* arg, uint16_t, int32_t breakPoint, XIH instance) {
    Of(arg).Saw(instance, {'e', breakPoint});
  }
  static void ParamData(void* arg, const void* operand, int32_t breakPoint, XIH instance) {
    // The engine's own record: the bytes are resident by now.
    const auto& record = *static_cast<const Operand*>(operand);
    Of(arg).parameterData.emplace_back(reinterpret_cast<const char*>(record.bytes().data()),
                                       record.bytes().size());
    Of(arg).Saw(instance, {'P', breakPoint});
  }

  // Only the events of one kind or another.
  std::vector<Event> Only(std::string_view kinds) const {
    std::vector<Event> kept;
    for (const Event& event : events)
      if (kinds.find(event.what) != std::string_view::npos) kept.push_back(event);
    return kept;
  }
};

// Two output cards of two items each, every item with a rule of its own (rule instances 1 and 2 on each
// card); the second item of the first card refers to the input. A functional map builds the second card's
// second item.
struct Rig {
  Rig() {
    const Item word = map.TextItem("Word");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Words", ",", {Many(word)}));
    const Item left = map.TextItem("Left");
    const Item right = map.TextItem("Right");
    const Group pair = map.Delimited("Pair", ",", {left, right});
    const FunctionalMap shout = map.Function("Shout");
    shout.Output("S", right, shout.Input("W", word) + Text("!"));
    map.Output("First", pair, {{left, Text("L")}, {right, in[word]}});
    map.Output("Second", pair, {{left, Text("l")}, {right, shout(in[word])}});
    runner = std::make_unique<MapRunner>(map);
  }

  // Attaches those hooks of the debugger whose letters are given.
  void Attach(std::string_view hooks) {
    HOSTIO& io = *runner->host().io();
    listening = &debugger;
    if (hooks.find('S') != hooks.npos) io.lpfnRuleStart = &Debugger::RuleStart;
    if (hooks.find('E') != hooks.npos) io.lpfnRuleEnd = &Debugger::RuleEnd;
    if (hooks.find('s') != hooks.npos) io.lpfnFuncStart = &Debugger::FuncStart;
    if (hooks.find('e') != hooks.npos) io.lpfnFuncEnd = &Debugger::FuncEnd;
    if (hooks.find('P') != hooks.npos) io.lpfnParamData = &Debugger::ParamData;
    debugger.instance = runner->instance();
  }
  void Set(const std::vector<BreakPoint>& breakPoints) {
    ASSERT_EQ(SetBreakPoint(runner->map(), runner->host().io(), nullptr, 0), NEX_OK);
    for (const BreakPoint& breakPoint : breakPoints)
      ASSERT_EQ(SetBreakPoint(runner->map(), runner->host().io(), &breakPoint, 1), NEX_OK);
  }
  RunResult Run() {
    RunResult result = runner->Run({"ab,cd"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(0), "L,ab");
    EXPECT_EQ(result.output(1), "l,ab!");
    return result;
  }
  const MS& loaded() const { return *reinterpret_cast<const MS*>(runner->map()); }

  Map map;
  Debugger debugger;
  std::unique_ptr<MapRunner> runner;
};

// Every rule is told at its start and its end, and every function evaluated between; without break points
// each hears -1, and the run is what it is without a debugger.
TEST(DebuggerHooks, TellEveryRuleAndFunctionOfTheRun) {
  Rig rig;
  rig.Attach("SEse");
  rig.Run();
  const std::vector<Event> rules = rig.debugger.Only("SE");
  EXPECT_THAT(rules,
              ElementsAre(Event{'S', -1, 1}, Event{'E', -1}, Event{'S', -1, 2}, Event{'E', -1},  // First
                          Event{'S', -1, 1}, Event{'E', -1},                                     // Second
                          Event{'S', -1, 2},                                                     // Shout
                          Event{'S', -1, 1}, Event{'E', -1}, Event{'E', -1}));
  EXPECT_TRUE(rig.debugger.sameInstance);

  // Each rule evaluates at least one function, and a function's end follows its start, nested.
  int open = 0;
  std::string order;
  for (const Event& event : rig.debugger.events) {
    order += event.what;
    if (event.what == 's') ++open;
    if (event.what == 'e') {
      ASSERT_GT(open--, 0) << order;
    }
    if (event.what == 'E') {
      EXPECT_EQ(order.substr(order.size() - 2, 1), "e") << order;
    }
  }
  EXPECT_EQ(open, 0);
  EXPECT_EQ(rig.debugger.Only("s").size(), rig.debugger.Only("e").size());
  EXPECT_GE(rig.debugger.Only("s").size(), rig.debugger.Only("S").size());
}

// The start of a rule is told only to a debugger that also takes its end; a host without hooks hears
// nothing, with break points or without.
TEST(DebuggerHooks, RuleStartNeedsTheRuleEndHook) {
  Rig rig;
  rig.Set({At("Main", 1, 1)});
  rig.Attach("S");
  rig.Run();
  EXPECT_THAT(rig.debugger.events, ::testing::IsEmpty());
}

// A break point matches its map, card and rule instance; the index reported is the first that matches.
TEST(DebuggerHooks, BreakPointsMatchMapCardAndRuleInstance) {
  struct Case {
    std::vector<BreakPoint> set;
    std::vector<int32_t> rules;  // what the ends of the five rules of the run were told, in order
  } const cases[] = {
      {{At("Main", 1, 2)}, {-1, 0, -1, -1, -1}},
      {{At("Main", 2, 2)}, {-1, -1, -1, -1, 0}},     // the call of the functional map is the second card's
      {{At("Shout", 1, 1)}, {-1, -1, -1, 0, -1}},    // a functional map is always card 1
      {{At("Shout", 2, 1)}, {-1, -1, -1, -1, -1}},   // ... so no break point on its card 2 matches
      {{At("Absent", 1, 1)}, {-1, -1, -1, -1, -1}},  // a name that no map has
      {{At("Main", 1, 3), At("Main", 2, 1), At("Main", 2, 1)}, {-1, -1, 1, -1, -1}},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Set(c.set);
    rig.Attach("E");
    rig.Run();
    std::vector<int32_t> told;
    for (const Event& event : rig.debugger.events) told.push_back(event.breakPoint);
    EXPECT_THAT(told, ElementsAreArray(c.rules))
        << c.set.front().mapName << " " << c.set.front().cardOccurrence;
  }
}

// A pass count is counted on each call of a hook that looks for break points, across the runs of the loaded
// map: with the rule's end alone, once a run, and with its start as well, twice.
TEST(DebuggerHooks, PassCountsStopFromTheirCountOn) {
  struct Case {
    std::string hooks;
    std::vector<int32_t> told;  // by the hooks of rule 1 of the first card, over four runs
    uint16_t hits;
  } const cases[] = {
      {"E", {-1, -1, 0, 0}, 4},
      {"SE", {-1, -1, 0, 0, 0, 0, 0, 0}, 8},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Set({At("Main", 1, 1, 3)});
    rig.Attach(c.hooks);
    for (int run = 0; run < 4; ++run) rig.Run();
    // Each run tells of five rules; the first is the one with the break point.
    const size_t perRun = 5 * c.hooks.size();
    std::vector<int32_t> told;
    for (size_t i = 0; i < rig.debugger.events.size(); ++i)
      if (i % perRun < c.hooks.size()) told.push_back(rig.debugger.events[i].breakPoint);
    EXPECT_THAT(told, ElementsAreArray(c.told)) << c.hooks;
    EXPECT_EQ(rig.loaded().breakPoints.at(0).hits, c.hits) << c.hooks;
  }
}

// The data of a rule's parameter is shown only at a break point on rule instance 0, and only to a debugger
// that takes the ends of rules.
TEST(DebuggerHooks, ParameterDataIsShownAtABreakPointOnRuleInstanceZero) {
  struct Case {
    std::string hooks;
    std::vector<BreakPoint> set;
    size_t shown;
  } const cases[] = {
      {"EP", {At("Main", 1, 0)}, 1},
      {"SP", {At("Main", 1, 0)}, 0},
      {"EP", {At("Main", 1, 1)}, 0},
      {"EP", {At("Main", 2, 0)}, 1},  // the argument of the call on the second card
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.Set(c.set);
    rig.Attach(c.hooks);
    rig.Run();
    const std::vector<Event> shown = rig.debugger.Only("P");
    ASSERT_EQ(shown.size(), c.shown) << c.hooks << " " << c.set[0].cardOccurrence << c.set[0].ruleInstance;
    for (const Event& event : shown) EXPECT_EQ(event.breakPoint, 0);
    for (const std::string& data : rig.debugger.parameterData) EXPECT_EQ(data, "ab");
  }
}

// Break points are added or replaced; each gets its map's number from the name; the table holds 256.
TEST(DebuggerHooks, SetBreakPointAddsReplacesAndRefusesThe257th) {
  Rig rig;
  const XMH map = rig.runner->map();
  HOSTIO* io = rig.runner->host().io();
  const BreakPoint main = At("Main", 1, 1), shout = At("Shout", 2, 3), absent = At("Absent", 1, 1);
  ASSERT_EQ(SetBreakPoint(map, io, &main, 1), NEX_OK);
  ASSERT_EQ(SetBreakPoint(map, io, &shout, 1), NEX_OK);
  ASSERT_EQ(SetBreakPoint(map, io, &absent, 1), NEX_OK);
  const auto& table = rig.loaded().breakPoints;
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].mapNumber, 0u);
  EXPECT_EQ(table[1].mapNumber, 1u);
  EXPECT_EQ(table[1].ruleInstance, 3u);
  EXPECT_EQ(table[2].mapNumber, 2u) << "the map count";

  ASSERT_EQ(SetBreakPoint(map, io, &shout, 0), NEX_OK);
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(std::string(table[0].mapName), "Shout");

  for (size_t i = 1; i < MS::kMaxBreakPoints; ++i) ASSERT_EQ(SetBreakPoint(map, io, &main, 1), NEX_OK);
  EXPECT_EQ(SetBreakPoint(map, io, &main, 1), NEX_OUT_OF_MEMORY);
  EXPECT_EQ(table.size(), MS::kMaxBreakPoints);
  EXPECT_EQ(SetBreakPoint(nullptr, io, &main, 1), NEX_BAD_MAP_HANDLE);
}

}  // namespace
}  // namespace nexapi::test
