// The syntax instructions of build programs, written by hand: provisional output compared and dropped,
// literals and current values expanded whole, repeats, and the values set and tested by a program.
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

struct Rig {
  Rig()
      : item(map.TextItem("Item")), list(map.Sequence("List", {Many(item)})), mark(map.SyntaxItem("Mark")) {}

  RunResult Run(const Program& program) {
    map.Output("Out", list).BuiltBy(program);
    return RunMap(map);
  }

  Map map;
  Item item;
  Group list;
  Item mark;
};

// Ten committed bytes, then a provisional comma; then a plain literal, and a firm "!" that commits all.
// Provisional output that differs from the literal is dropped; output that equals it stays in front of it.
TEST(SyntaxInstructions, ProvisionalOutputThatDiffersIsDropped) {
  struct Case {
    const char* name;
    bool inOpenGroup;
    Literal literal;
    std::string expected;
  } const cases[] = {
      {"differs", false, ";", "0123456789;!"},
      {"equals", false, ",", "0123456789,,!"},
      {"differs in an open group", true, ";", "0123456789,;!"},
      {"equals in an open group", true, ",", "0123456789,,!"},
  };
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    if (c.inOpenGroup) p.Emit(Ins::GROUP_BEGIN, rig.list);
    p.Emit(Ins::LIT_FIRM, "0123456789").Emit(Ins::LIT_PLAIN, ",").Emit(Ins::LIT_PLAIN, c.literal);
    p.Emit(Ins::LIT_FIRM, "!");
    if (c.inOpenGroup) p.Emit(Ins::GROUP_END, rig.list);
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// Inside a group that has just begun only VAR_IF_VALUE compares with the provisional output; elsewhere the
// current values compare as the literals do.
TEST(SyntaxInstructions, CurrentValuesCompareInAnOpenGroupOnlyAfterAValue) {
  struct Case {
    Ins op;
    bool inOpenGroup;
    std::string expected;
  } const cases[] = {
      {Ins::VAR_IF_VALUE, true, "0;!"},  {Ins::VAR_OPTIONAL, true, "0,;!"}, {Ins::VAR_PLAIN, true, "0,;!"},
      {Ins::VAR_OPTIONAL, false, "0;!"}, {Ins::VAR_FIRM, false, "0,;!"},
  };
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    p.Emit(Ins::VAR_SET, rig.mark, Literal(";"));
    if (c.inOpenGroup) p.Emit(Ins::GROUP_BEGIN, rig.list);
    p.Emit(Ins::LIT_FIRM, "0").Emit(Ins::LIT_PLAIN, ",").Emit(c.op, rig.mark).Emit(Ins::LIT_FIRM, "!");
    if (c.inOpenGroup) p.Emit(Ins::GROUP_END, rig.list);
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected) << static_cast<int>(c.op) << " " << c.inOpenGroup;
  }
}

// Bytes that a rollback left behind the output position take no part in the comparison.
TEST(SyntaxInstructions, OnlyTheProvisionalBytesAreCompared) {
  Rig rig;
  Program p;
  p.Emit(Ins::LIT_FIRM, "0123456789").Emit(Ins::LIT_PLAIN, ";x").Emit(Ins::ROLLBACK);
  p.Emit(Ins::LIT_PLAIN, ";").Emit(Ins::LIT_PLAIN, ";x").Emit(Ins::LIT_FIRM, "!");
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "0123456789;x!");
}

// When the twins write: always, after a value, or after a group with content; a skip passes over those that
// may be skipped.
TEST(SyntaxInstructions, EachInstructionWritesWhenItsConditionHolds) {
  Rig rig;
  Program p;
  p.Emit(Ins::ALWAYS_OFF)
      .Emit(Ins::LIT_FIRM, "<")
      .Emit(Ins::LIT_IF_VALUE, "x")
      .Emit(Ins::LIT_AFTER_GROUP, "g");
  p.Rule(rig.item, Text("v")).Emit(Ins::LIT_IF_VALUE, "y");
  p.Emit(Ins::SKIP_NEXT).Emit(Ins::LIT_OPTIONAL, "s").Emit(Ins::SKIP_NEXT).Emit(Ins::LIT_FIRM, "f");
  p.Emit(Ins::LIT_FIRM, ">");
  p.Emit(Ins::GROUP_BEGIN, rig.list).Rule(rig.item, Text("w")).Emit(Ins::GROUP_END, rig.list);
  p.Emit(Ins::LIT_AFTER_GROUP, "g");
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<vyf>wg");
}

// Between the items of a delimited group, a trailer stands only between two items: it waits for the next
// item, goes when none comes, and is not written before the first.
TEST(SyntaxInstructions, ATrailerBetweenItemsWaitsForTheNextItem) {
  struct Case {
    bool first;
    bool second;
    std::string expected;
  } const cases[] = {{true, true, "a-b"}, {true, false, "a"}, {false, true, "b"}};
  for (const Case& c : cases) {
    Rig rig;
    const Group row = rig.map.Delimited("Row", ",", {Many(rig.item)}).NotPositional();
    Program p;
    p.Emit(Ins::ALWAYS_OFF).Emit(Ins::GROUP_BEGIN, row);
    if (c.first) p.Rule(rig.item, Text("a"));
    p.Emit(Ins::LIT_TRAIL_IF_ITEM, "-").Rule(rig.item, c.second ? Text("b") : None());
    p.Emit(Ins::GROUP_END, row);
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.expected;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// A literal and the same text set as a current value are written alike, every element expanded: plain
// bytes, which count for no length, spaces, quotes and the middle of a three-part element.
TEST(SyntaxInstructions, LiteralsAndCurrentValuesAreExpandedWhole) {
  struct Case {
    const char* name;
    Literal literal;
    std::string expected;
  } const cases[] = {
      {"run", "ab", "ab"},
      {"plain bytes", Literal::Compiled("AB"), "AB"},
      {"space", Literal("x") + WhiteSpace() + Literal("y"), "x y"},
      {"quotes", OpeningQuote() + Literal("q") + ClosingQuote(), "\"q\""},
      {"three parts", ThreeParts("<", "mid", ">") + Literal::Compiled("Z"), "midZ"},
  };
  for (const Case& c : cases) {
    Rig rig;
    Program p;
    p.Emit(Ins::LIT_FIRM, c.literal).Emit(Ins::LIT_FIRM, "|");
    p.Emit(Ins::VAR_SET, rig.mark, c.literal).Emit(Ins::VAR_FIRM, rig.mark).Emit(Ins::LIT_FIRM, "|");
    p.Emit(Ins::VAR_REPEAT, rig.mark, int64_t{2}).Emit(Ins::LIT_FIRM, "|");
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected + "|" + c.expected + "|" + c.expected + c.expected + "|") << c.name;
  }
}

// A current-value instruction for a syntax item without a value writes nothing, and leaves a skip to the
// next instruction that may be skipped.
TEST(SyntaxInstructions, ASyntaxItemWithoutAValueWritesNothing) {
  Rig rig;
  Program p;
  for (const Ins op : {Ins::VAR_PLAIN, Ins::VAR_FIRM, Ins::VAR_OPTIONAL, Ins::VAR_TRAIL, Ins::VAR_REPEAT}) {
    p.Emit(Ins::LIT_FIRM, "-");
    op == Ins::VAR_REPEAT ? p.Emit(op, rig.mark, int64_t{3}) : p.Emit(op, rig.mark);
  }
  p.Emit(Ins::SKIP_NEXT).Emit(Ins::VAR_OPTIONAL, rig.mark).Emit(Ins::VAR_TRAIL_SKIPPABLE, rig.mark);
  p.Emit(Ins::LIT_OPTIONAL, "s").Emit(Ins::LIT_FIRM, "!");
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "-----!");
}

// Filler is written only where no value was: after a rule that gave one, a repeat writes nothing.
TEST(SyntaxInstructions, RepeatsWriteOnlyWithoutAValue) {
  Rig rig;
  Program p;
  p.Emit(Ins::LIT_REPEAT, "ab", int64_t{3}).Emit(Ins::LIT_FIRM, "|");
  p.Emit(Ins::LIT_REPEAT_WIDE, "-", int64_t{300}).Emit(Ins::LIT_FIRM, "|");
  p.Rule(rig.item, Text("v")).Emit(Ins::LIT_REPEAT, "x", int64_t{2}).Emit(Ins::LIT_FIRM, "|");
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ababab|" + std::string(300, '-') + "|v|");
}

// What was written since the last commit stays only while the current value is the one expected.
TEST(SyntaxInstructions, ChecksOfCurrentValuesRollBackWhenTheyDiffer) {
  struct Case {
    const char* name;
    Literal value;
    bool againstItem;
    Literal expected;
    bool keeps;
  } const cases[] = {
      {"equal literal", "+", false, "+", true},  {"other literal", "+", false, "-", false},
      {"longer value", "++", false, "+", false}, {"equal item", "+", true, "+", true},
      {"other item", "+", true, "-", false},
  };
  for (const Case& c : cases) {
    Rig rig;
    const Type other = rig.map.SyntaxItem("Other");
    Program p;
    p.Emit(Ins::VAR_SET, rig.mark, c.value).Emit(Ins::LIT_FIRM, "[").Emit(Ins::LIT_PLAIN, "z");
    if (c.againstItem) {
      p.Emit(Ins::VAR_SET, other, c.expected).Emit(Ins::VAR_CHECK_VAR, rig.mark, other);
    } else {
      p.Emit(Ins::VAR_CHECK_LIT, rig.mark, c.expected);
    }
    p.Emit(Ins::LIT_FIRM, "]");
    const RunResult result = rig.Run(p);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.keeps ? "[z]" : "[]") << c.name;
  }
}

}  // namespace
}  // namespace nexapi::test
