// Component rules: conditions on the occurrence just found, in the rule language, which accept or refuse it.
#include <string>

#include <gmock/gmock.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::HasSubstr;
using testing::Not;

constexpr char kRefused[] = "failed COMPONENT RULE test\n   for component number 4";

// A row of a code, an amount, an optional note and a value whose rule is under test.
struct Row {
  Map map;
  Item code = map.TextItem("Code");
  Item amount = map.NumberItem("Amount");
  Item note = map.TextItem("Note");
  Item value = map.TextItem("Value").DefaultValue("dflt");

  Map& With(const Expr& rule) {
    map.Input("In", map.Delimited("Row", ",", {code, amount, Optional(note), One(value).Where(rule)}));
    return map;
  }
};

RunResult Validate(const Map& map, const std::string& data) {
  return RunMap(map, {data}, {.trace = NEX_TRACE_VALIDATION});
}

TEST(ComponentRules, ConditionsAcceptOrRefuseTheOccurrence) {
  const auto fail = [](const char* text) { return Eq(Fail(Text(text)), None()); };
  const auto cases = [&](const Row& r) {
    const Expr code = Ref(r.code), amount = Ref(r.amount), note = Ref(r.note), value = Ref(r.value);
    return std::vector<std::pair<Expr, bool>>{
        // Texts, numbers and decimals compare by value; written places of a decimal stay.
        {Eq(value, Text("abc")), true},
        {Eq(value, Text("abd")), false},
        {Lt(value, Text("abd")), true},
        {Ge(value, Text("abd")), false},
        {Gt(amount, Int(11)), true},
        {Le(amount, Int(11)), false},
        {Ne(amount, Int(12)), false},
        {Eq(amount, Decimal("12.00")), true},
        {Lt(Decimal("2.50"), Decimal("2.51")), true},
        {Gt(Int(-5), Int(-4)), false},
        {Lt(Int(-5), Int(-4)), true},
        // An absent note is NONE, which equals NONE and an empty text.
        {Eq(note, None()), true},
        {Eq(Either(note, Text("d")), Text("d")), true},
        {Eq(Either(value, Text("d")), Text("d")), false},
        {Eq(If(Eq(code, Text("k")), value, Text("z")), Text("abc")), true},
        {Eq(If(Eq(code, Text("x")), value, Text("z")), Text("z")), true},
        {Eq(Call(Op::DEFAULT, value), Text("dflt")), true},
        {Eq(Call(Op::DEFAULT, Text("x")), None()), true},
        {Eq(Valid(value, Text("no")), Text("abc")), true},
        // Logic, and constants as conditions: any number holds, TRUE does not.
        {And(Eq(code, Text("k")), Not(Eq(value, Text("x")))), true},
        {Or(Eq(code, Text("x")), Eq(value, Text("x"))), false},
        {Xor(Eq(code, Text("k")), Eq(value, Text("abc"))), false},
        {Xor(Eq(code, Text("k")), Eq(value, Text("x"))), true},
        {Call(Op::WHEN, Eq(code, Text("k")), Eq(value, Text("abc")), Eq(value, Text("x"))), true},
        {Call(Op::WHEN, Eq(code, Text("x")), Eq(value, Text("abc")), Eq(value, Text("x"))), false},
        {Int(0), true},
        {Decimal("0.0"), true},
        {Expr(Op::TRUE_TOK), false},
        {value, false},
        // What is not evaluated cannot fail.
        {And(Eq(code, Text("x")), fail("and")), false},
        {Or(Eq(code, Text("k")), fail("or")), true},
        {Eq(If(Eq(code, Text("k")), value, Call(Op::FAIL, Text("if"))), Text("abc")), true},
        {Eq(Either(value, Call(Op::FAIL, Text("either"))), Text("abc")), true},
        // A node that nothing serves passes over its arguments unevaluated: NONE as a value, false as a
        // condition.
        {Eq(Call(Op::MAP_PARAMETER, Call(Op::FAIL, Text("param"))), None()), true},
        {Or(Call(Op::INT, Call(Op::FAIL, Text("int"))), Eq(value, Text("abc"))), true},
        {Or(BindAbs(Call(Op::FAIL, Text("bind"))), Eq(value, Text("abc"))), true},
    };
  };
  Row probe;
  const size_t count = cases(probe).size();
  for (size_t index = 0; index < count; ++index) {
    Row row;
    const auto [rule, holds] = cases(row)[index];
    const RunResult result = Validate(row.With(rule), "k,12,,abc");
    if (holds) {
      EXPECT_EQ(result.code, NEX_OK) << index;
      EXPECT_THAT(result.trace, Not(HasSubstr("COMPONENT RULE"))) << index;
    } else {
      EXPECT_NE(result.code, NEX_OK) << index;
      EXPECT_NE(result.code, NEX_FAIL) << index;
      EXPECT_THAT(result.trace, HasSubstr(kRefused)) << index;
    }
  }
}

// A literal in a set of its own is compared with the data by its characters.
TEST(ComponentRules, LiteralsAreComparedInTheirOwnSets) {
  for (const auto& [literal, holds] : {std::pair{"\x81\x82\x83", true}, std::pair{"abc", false}}) {
    Row row;
    row.map.Flag(MapFlag::LiteralsCarryCharset);
    const RunResult result =
        Validate(row.With(Eq(Ref(row.value), Text(literal, Charset::Ebcdic))), "k,12,,abc");
    EXPECT_EQ(result.code == NEX_OK, holds) << literal;
  }
}

// An object found as one partition of its type is not another; the partitions are recorded with it.
TEST(ComponentRules, APartitionTestNamesTheOneFound) {
  for (const auto& [data, holds] : {std::pair{"k,a1", true}, std::pair{"k,b1", false}}) {
    Map map;
    const Type code = map.TextItem("Code");
    const Type first = map.TextItem("A").Initiator("a");
    const Type second = map.TextItem("B").Initiator("b");
    const Type either = map.TextItem("Either").Partitions({first, second});
    map.Input("In", map.Delimited("Row", ",", {code, One(either).Where(IsPartition(Ref(either), first))}));
    const RunResult result = Validate(map, data);
    EXPECT_EQ(result.code == NEX_OK, holds) << data;
    EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, holds) << data;
  }
}

// Whether an object holds an invalid one at any depth, and whether an object is in error itself, asked of
// objects found before the component whose rule asks.
TEST(ComponentRules, ErrorTestsLookAtWhatWasRecorded) {
  struct Nested {
    Map map;
    Item code = map.TextItem("Code");
    Item value = map.NumberItem("Value");
    Group values = map.Delimited("Values", ":", {Many(value).Restart()});
    Item mark = map.TextItem("Mark");
  };
  struct Case {
    const char* data;
    bool holds;
  };
  // The rule holds when the mark says what the test finds.
  const auto run = [](auto test, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
      Nested r;
      const Expr rule = Eq(If(test(r), Text("bad"), Text("ok")), Ref(r.mark));
      r.map.Input("In", r.map.Delimited("Row", ",", {r.code, r.values, One(r.mark).Where(rule)}));
      const RunResult result = Validate(r.map, c.data);
      EXPECT_EQ(result.trace.find("failed COMPONENT RULE") == std::string::npos, c.holds) << c.data;
    }
  };
  run([](const Nested& r) { return Call(Op::CONTAINSERRORS, Ref(r.values)); }, {{"k,1:2:3,ok", true},
                                                                                {"k,1:x:3,bad", true},
                                                                                {"k,1:x:3,ok", false},
                                                                                {"k,1:2:x,bad", true},
                                                                                {"k,1:2:3,bad", false}});
  // The group that holds an invalid value is valid itself; a path that names nothing found is no error.
  run([](const Nested& r) { return IsError(Ref(r.values)); }, {{"k,1:x:3,ok", true}, {"k,1:x:3,bad", false}});
  // The last value found; a numbered occurrence counts valid ones only.
  run([](const Nested& r) { return IsError(Ref(r.values)[r.value]); },
      {{"k,1:2:x,bad", true}, {"k,1:2:x,ok", false}, {"k,1:x:3,ok", true}});
  run([](const Nested& r) { return IsError(Ref(r.values)[r.value].Nth(2)); }, {{"k,1:x:3,ok", true}});
  run([](const Nested& r) { return IsError(Ref(r.values)[r.value].Nth(5)); }, {{"k,1:x:3,ok", true}});
}

// FAIL ends the run with its text, and the first FAIL of a run is the one that counts; the next run of the
// instance starts clean.
TEST(ComponentRules, FailEndsTheRunWithTheFirstText) {
  Row row;
  const Expr fail = Eq(Fail(Text("bad value")), None());
  MapRunner runner(row.With(
      Call(Op::WHEN, Eq(Ref(row.code), Text("k")), Or(fail, Eq(Fail(Text("again")), None())), Int(1))));
  for (int round = 0; round < 2; ++round) {
    RunResult result = runner.Run({"k,12,,abc"});
    EXPECT_EQ(result.code, NEX_FAIL);
    EXPECT_EQ(result.failText, "bad value");
    result = runner.Run({"j,12,,abc"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.failText, "");
  }
  Row empty;
  EXPECT_EQ(RunMap(empty.With(Or(Eq(Fail(None()), None()), Int(1))), {"k,12,,abc"}).code, NEX_FAIL);
}

// A fatal error inside a component rule, here a fill that would pass the largest text, ends the run, which
// leaves the instance fit for the next one.
TEST(ComponentRules, AFatalErrorEndsTheRun) {
  Row row;
  MapRunner runner(row.With(
      Call(Op::WHEN, Eq(Ref(row.code), Text("k")),
           Eq(Call(Op::FILLLEFT, Ref(row.value), Text("--"), Decimal("5000000000")), Text("ABC")), Int(1))));
  EXPECT_EQ(runner.Run({"k,12,,abc"}).code, NEX_OUT_OF_MEMORY);
  EXPECT_EQ(runner.Run({"j,12,,abc"}).code, NEX_OK);
}

// The rule's entry must be one START_OF_RULE node that holds the whole condition.
TEST(ComponentRules, ARuleFramedOtherwiseDoesNotHold) {
  Row row;
  Map& map = row.With(Int(1));
  const size_t rule = map.OffsetOf(Section::Rules);  // u16 mark, u16 size, START_OF_RULE, CONSTANT
  std::string bytes = map.Bytes();
  EXPECT_EQ(MapRunner(bytes).Run({"k,12,,abc"}).code, NEX_OK);
  const struct {
    const char* damage;
    size_t offset;
    std::string bytes;
  } cases[] = {
      {"frame shorter than its entry", 6, std::string("\0\0", 2)},
      {"no frame", 4, std::string("\x01\x09", 2)},
  };
  for (const auto& c : cases) {
    std::string damaged = bytes;
    damaged.replace(rule + c.offset, c.bytes.size(), c.bytes);
    const RunResult result = MapRunner(damaged, {.trace = NEX_TRACE_VALIDATION}).Run({"k,12,,abc"});
    EXPECT_NE(result.code, NEX_OK) << c.damage;
    EXPECT_THAT(result.trace, HasSubstr(kRefused)) << c.damage;
  }
}

// A rule whose frame holds nothing has nothing to refuse.
TEST(ComponentRules, AnEmptyRuleHolds) {
  Row row;
  Map& map = row.With(Eq(Ref(row.value), Text("x")));
  const size_t rule = map.OffsetOf(Section::Rules);  // u16 mark, u16 size, START_OF_RULE, the condition
  std::string bytes = map.Bytes();
  EXPECT_NE(MapRunner(bytes).Run({"k,12,,abc"}).code, NEX_OK);
  bytes.replace(rule + 2, 2, std::string("\0\x04", 2));
  bytes.replace(rule + 6, 2, std::string("\0\0", 2));
  const RunResult result = MapRunner(bytes, {.trace = NEX_TRACE_VALIDATION}).Run({"k,12,,abc"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(result.trace, Not(HasSubstr("COMPONENT RULE")));
}

}  // namespace
}  // namespace nexapi::test
