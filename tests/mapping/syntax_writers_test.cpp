// The initiator and terminator of an empty group written as its syntax alone: a literal, the current value
// of a syntax item, the bytes of its last occurrence, or its default, which then becomes its value.
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// A card of a syntax item and an absent box whose initiator is that item's value. Syntax is written
// unconditionally, so the box is written as its initiator and terminator.
struct Rig {
  Rig()
      : mark(map.SyntaxItem("Mark")),
        box(map.Sequence("Box", {map.TextItem("V")}).Initiator(LastValueOf(mark, "(")).Terminator("]")),
        card(map.Sequence("Card", {Optional(mark), box})) {}

  RunResult Run(const Program& program) {
    map.Output("Out", card).BuiltBy(program);
    return RunMap(map);
  }

  Map map;
  Item mark;
  Group box;
  Group card;
};

TEST(SyntaxWriters, AnInitiatorWithoutAValueIsItsItemsLastOccurrence) {
  Rig rig;
  rig.box.EmptyAsSyntax();
  Program p;
  p.Emit(Ins::ALWAYS_ON).Rule(rig.mark, Text("<<")).Rule(rig.box, None());
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<<<<]");
}

// Without an occurrence the default is written, and a later instruction finds it as the item's value.
TEST(SyntaxWriters, AnInitiatorWithoutAnyValueWritesItsDefaultAndKeepsIt) {
  Rig rig;
  rig.box.EmptyAsSyntax();
  Program p;
  p.Emit(Ins::ALWAYS_ON).Rule(rig.box, None()).Emit(Ins::VAR_FIRM, rig.mark);
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "(](");
}

// A value set by the program comes first.
TEST(SyntaxWriters, AnInitiatorTakesTheCurrentValue) {
  Rig rig;
  rig.box.EmptyAsSyntax();
  Program p;
  p.Emit(Ins::ALWAYS_ON).Rule(rig.mark, Text("<<")).Emit(Ins::VAR_SET, rig.mark, Literal("{"));
  p.Rule(rig.box, None());
  const RunResult result = rig.Run(p);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<<{]");
}

}  // namespace
}  // namespace nexapi::test
