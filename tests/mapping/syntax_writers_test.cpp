// The initiator and terminator of an empty group written as its syntax alone: a literal, the current value
// of a syntax item, the bytes of its last occurrence, or its default, which then becomes its value.
#include "mapping/syntax_writers.h"

#include <string>

#include <gtest/gtest.h>

#include "mapping/output_rig.h"
#include "mapping/syntax_placement.h"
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

// The writers called directly on an open output card.
class Writers : public PositionRig {
 protected:
  void Begin(mapbuilder::Type root) { Start(map.Sequence("Card", {Optional(mark), root})); }
  mapbuilder::Item mark = map.SyntaxItem("Mark");
  mapbuilder::Item word = map.TextItem("Word");
};

// A delimiter is a literal, the current value of its syntax item, or the item's default, which then becomes
// the item's value: its one record, fixed and lasting, found again by the next delimiter.
TEST_F(Writers, ADelimiterWithoutAValueWritesItsDefaultAndKeepsIt) {
  const Group fixed = map.Delimited("Fixed", ";", {Many(word)});
  const Group variable = map.Delimited("Variable", LastValueOf(mark, "/"), {Many(word)});
  const Group bare = map.Delimited("Bare", LastValueOf(mark), {Many(word)});
  Begin(map.Sequence("Root", {fixed, variable, bare}));
  // The item has a record already, which has lost its value.
  const DelimId record = is().delims.GetDelimiter();
  is().delims[record].wSource = id(mark);
  CopyDelimiter(is(), TypeOf(fixed));
  CopyDelimiter(is(), TypeOf(variable));
  ASSERT_EQ(is().delims.FindSource(id(mark)), record);
  const Delim& made = is().delims[record];
  EXPECT_EQ(made.byFlags, Flags<DelimFlag>({DelimFlag::Fixed, DelimFlag::Lasting}));
  EXPECT_EQ(made.byCharset, TypeOf(mark).charset);
  const uint32_t records = is().delims.size();
  CopyDelimiter(is(), TypeOf(variable));
  CopyDelimiter(is(), TypeOf(bare));
  EXPECT_EQ(is().delims.size(), records);
  EXPECT_EQ(Output(), ";///");
  EXPECT_EQ(level().dwCommit, 4u);
}

// A syntax item without a value and without a default writes nothing and gets no value.
TEST_F(Writers, ADelimiterWithoutAnyValueWritesNothing) {
  const Group bare = map.Delimited("Bare", LastValueOf(mark), {Many(word)});
  Begin(bare);
  CopyDelimiter(is(), TypeOf(bare));
  EXPECT_EQ(Output(), "");
  EXPECT_EQ(is().delims.FindSource(id(mark)), 0u);
}

// An occurrence of the syntax item that took no bytes is still its last occurrence: the initiator is as
// empty as it was, and the default is not taken.
TEST_F(Writers, AnEmptyLastOccurrenceIsWrittenAsItIs) {
  const Group box = map.Sequence("Box", {word}).Initiator(LastValueOf(mark, "(")).Terminator("]");
  Begin(box);
  WriteItem(mark, "", BuiltFlag::Record);
  ASSERT_EQ(ItemsOf(mark).size(), 1u);
  CopyInitiator(is(), TypeOf(box));
  CopyTerminator(is(), TypeOf(box));
  EXPECT_EQ(Output(), "]");
  EXPECT_EQ(is().delims.FindSource(id(mark)), 0u);
}

// A shift-out that begins syntax and a shift-in that ends the output before it both go; in a set without
// shift bytes, or when no shift-in stands before it, the syntax is written as it is. The cases follow one
// another in one card.
TEST_F(Writers, AShiftOutAtASeamGoesWithTheShiftIn) {
  struct Case {
    const char* name;
    std::string before;
    std::string text;
    bool shifts;
    std::string written;
  } const cases[] = {
      {"seam", "AB\x0F",
       "\x0E"
       "CD",
       true, "ABCD"},
      {"only the shift-out", "AB\x0F", "\x0E", true, "AB"},
      {"no shift-in", "AB",
       "\x0E"
       "CD",
       true,
       "AB\x0E"
       "CD"},
      {"no shifts", "AB\x0F",
       "\x0E"
       "CD",
       false,
       "AB\x0F\x0E"
       "CD"},
  };
  Begin(word);
  std::string expected;
  for (const Case& c : cases) {
    Write(c.before);
    const std::optional<uint32_t> placed = PlaceSyntax(is(), AsBytes(c.text), c.shifts);
    ASSERT_TRUE(placed) << c.name;
    CommitSyntax(is(), *placed);
    expected += c.written;
    EXPECT_EQ(Output(), expected) << c.name;
    EXPECT_EQ(level().dwCommit, expected.size()) << c.name;
    EXPECT_FALSE(level().bySyntax.Has(SyntaxBit::SYN_SIDROP)) << c.name;
  }
}

}  // namespace
}  // namespace nexapi::test
