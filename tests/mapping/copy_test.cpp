// Input groups given as a rule's value are copied into the output by the programs of their types: the copy
// reads back as the same objects, absent components and all.
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Copies the whole input card into an output of the same type, then copies that output again: both copies
// must be the input's bytes, so the output reads back as the objects that were copied.
void ExpectRoundTrip(const std::function<Type(Map&)>& layout, const std::vector<std::string>& inputs) {
  for (const std::string& data : inputs) {
    Map map;
    const Type file = layout(map);
    const Card in = map.Input("In", file);
    map.Output("Out", file, in);
    const RunResult first = RunMap(map, {data});
    ASSERT_EQ(first.code, NEX_OK) << data;
    EXPECT_EQ(first.output(), data);
    const RunResult again = RunMap(map, {first.output()});
    EXPECT_EQ(again.code, NEX_OK) << data;
    EXPECT_EQ(again.output(), data);
  }
}

TEST(Copy, ADelimitedFileCopiesWithItsAbsentComponents) {
  ExpectRoundTrip(
      [](Map& map) {
        const Type name = map.TextItem("Name");
        const Type amount = map.NumberItem("Amount");
        const Type city = map.TextItem("City");
        const Type row = map.Delimited("Row", ",", {name, Optional(amount), Optional(city)}).Terminator("\n");
        return map.Sequence("File", {Many(row)});
      },
      {"a,1,x\n", "a,,x\nb,2\nc\n", ""});
}

// In a fixed record an empty component keeps its place: its pads are written in its stead.
TEST(Copy, AFixedRecordPadsItsEmptyComponents) {
  ExpectRoundTrip(
      [](Map& map) {
        const Type code = map.TextItem("Code").PadRight(3);
        const Type note = map.TextItem("Note").PadRight(4);
        const Type flag = map.TextItem("Flag").PadRight(2, "*");
        const Type row = map.Fixed("Row", {code, Optional(note), Optional(flag)}).Terminator("\n");
        return map.Sequence("File", {Many(row)});
      },
      {"ab nnnnf*\n", "ab     **\n"});
}

// Items with an initiator and a terminator are copied by their own programs, whose data goes between them;
// an empty one keeps its syntax.
TEST(Copy, FramedItemsKeepTheirSyntax) {
  ExpectRoundTrip(
      [](Map& map) {
        const Type tag = map.TextItem("Tag").Initiator("<").Terminator(">");
        const Type note = map.TextItem("Note").Initiator("(").Terminator(")");
        return map.Sequence("File", {Many(tag), Optional(note)});
      },
      {"<a><bc>(n)", "<a><>", "(n)"});
}

// Numbers keep their value, implied places included: a packed 123.45 is not rewritten as 12345.00.
TEST(Copy, BinaryPackedAndZonedNumbersKeepTheirValue) {
  ExpectRoundTrip(
      [](Map& map) {
        const Type packed = map.PackedItem("Packed", 3, 2);
        const Type zoned = map.ZonedItem("Zoned", 5, 2);
        const Type integer = map.IntegerItem("Integer", 2, ByteOrder::Little);
        const Type row = map.Fixed("Row", {packed, zoned, integer});
        return map.Sequence("File", {Many(row)});
      },
      {Hex("12 34 5C") + "1234E" + Hex("FE FF"), Hex("00 00 1D") + "0000J" + Hex("01 00")});
}

// Packed and BCD dates are read by their digits and written back as the same digits; binary integers of
// any length keep their digits, and no implied places, as packed numbers do. Each is copied both as an
// object and, framed by an initiator, as the data of its own program.
TEST(Copy, BinaryDatesAndIntegersOfAnyLengthKeepTheirValue) {
  const std::vector<date::Element> ymd = {date::CCYY, date::MM, date::DD};
  // 2024-12-29 packed with an F sign, and as BCD; 12345 in three bytes low first, -2 in five high first.
  const std::string values =
      Hex("02 02 41 22 9F") + Hex("20 24 12 29") + Hex("39 30 00") + Hex("FF FF FF FF FE");
  ExpectRoundTrip(
      [&ymd](Map& map) {
        const Type row =
            map.Fixed("Row", {map.PackedDateItem("Packed", 8, ymd), map.BcdDateItem("Bcd", 8, ymd),
                              map.IntegerItem("Three", 3, ByteOrder::Little).Places(2),
                              map.IntegerItem("Five", 5, ByteOrder::Big)});
        return map.Sequence("File", {Many(row)});
      },
      {values,
       values + Hex("02 02 30 11 5F") + Hex("19 99 01 31") + Hex("FF FF FF") + Hex("00 00 00 00 01")});
  ExpectRoundTrip(
      [&ymd](Map& map) {
        const Type row =
            map.Sequence("Row", {map.PackedDateItem("Packed", 8, ymd).Initiator("P"),
                                 map.BcdDateItem("Bcd", 8, ymd).Initiator("B"),
                                 map.IntegerItem("Three", 3, ByteOrder::Little).Places(2).Initiator("I")});
        return map.Sequence("File", {Many(row)});
      },
      {"P" + Hex("02 02 41 22 9F") + "B" + Hex("20 24 12 29") + "I" + Hex("39 30 00")});
}

// A partitioned object is rebuilt by the program of the partition that it was found as.
TEST(Copy, APartitionedComponentIsBuiltAsItsPartition) {
  ExpectRoundTrip(
      [](Map& map) {
        const Type amount = map.NumberItem("Amount");
        const Type credit = map.Delimited("Credit", ";", {amount}).Initiator("CR;").Terminator("\n");
        const Type debit =
            map.Delimited("Debit", ";", {map.NumberItem("Debt")}).Initiator("DB;").Terminator("\n");
        const Type entry = map.Sequence("Entry").Partitions({credit, debit});
        return map.Sequence("File", {Many(entry)});
      },
      {"CR;5\nDB;7\nCR;9\n"});
}

// A rule whose value is a partitioned object rebuilds it by the program of its partition too.
TEST(Copy, ARuleGivingAPartitionedObjectBuildsItsPartition) {
  Map map;
  const Type credit =
      map.Delimited("Credit", ";", {map.NumberItem("Amount")}).Initiator("CR;").Terminator("\n");
  const Type debit = map.Delimited("Debit", ";", {map.NumberItem("Debt")}).Initiator("DB;").Terminator("\n");
  const Type entry = map.Sequence("Entry").Partitions({credit, debit});
  const Card in = map.Input("In", map.Sequence("File", {entry}));
  map.Output("Out", entry, in[entry]);

  const RunResult result = RunMap(map, {"DB;7\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "DB;7\n");
}

// Each copy of a type goes on after the object that the last one copied: a loop takes the rows in order, a
// further copy after the loop finds none left, and a copy of an item that lies deeper than a component of
// the source finds nothing either.
TEST(Copy, EachObjectIsCopiedOnceAndOnlyDirectComponentsAreFound) {
  Map map;
  const Type name = map.TextItem("Name");
  const Type row = map.Delimited("Row", ",", {name, Optional(map.TextItem("City"))}).Terminator("\n");
  Program program;
  program.Emit(Ins::ALWAYS_OFF);
  const Label again = program.Here();
  program.Emit(Ins::COPY_TYPE, row).Emit(Ins::LOOP_WHILE, again);
  program.Emit(Ins::COPY_TYPE, row).Emit(Ins::COPY_TYPE, name);
  const Type file = map.Sequence("File", {Many(row)}).BuiltBy(program);
  const Card in = map.Input("In", file);
  map.Output("Out", file, in);

  const RunResult result = RunMap(map, {"a,x\nb\nc,z\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "a,x\nb\nc,z\n");
}

// An invalid row, kept under a restart, is passed over: the copy holds the good rows only.
TEST(Copy, InvalidObjectsAreNotCopied) {
  Map map;
  const Type amount = map.NumberItem("Amount");
  const Type row = map.Delimited("Row", ",", {map.TextItem("Name"), amount}).Terminator("\n");
  const Type file = map.Sequence("File", {Component(OneOrMore(row)).Restart()});
  const Card in = map.Input("In", file);
  map.Output("Out", file, in);

  const RunResult result = RunMap(map, {"a,1\nb,x\nc,3\n"});
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_EQ(result.output(), "a,1\nc,3\n");
}

// An absent group that has no program of its own builds nothing, and leaves the copy that met it where it
// was: the components after it are still copied from the same source.
TEST(Copy, AnAbsentGroupWithoutAProgramLeavesTheCopySourcesAlone) {
  Map map;
  const Type nothing = map.Sequence("Nothing", {map.TextItem("X")}).Initiator("N:").WithoutProgram();
  const Type tag = map.TextItem("Tag").Initiator("<").Terminator(">");
  Program program;
  program.Emit(Ins::ALWAYS_ON).Emit(Ins::COPY_TYPE, nothing).Emit(Ins::ALWAYS_OFF);
  const Label again = program.Here();
  program.Emit(Ins::COPY_TYPE, tag).Emit(Ins::LOOP_WHILE, again);
  const Type file = map.Sequence("File", {Optional(nothing), Many(tag)}).BuiltBy(program);
  const Card in = map.Input("In", file);
  map.Output("Out", file, in);

  const RunResult result = RunMap(map, {"<a><b>"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<a><b>");
}

// A group that a rule builds while a copy is under way, from another input object or from nothing, runs its
// program on copy sources of its own: the copy that was under way goes on where it was.
TEST(Copy, AGroupBuiltInsideACopyLeavesTheCopySourcesAlone) {
  const struct {
    const char* name;
    bool fromInput;
    std::string expected;
  } cases[] = {
      {"an input object", true, "<a>[xyz]<b>"},
      {"nothing", false, "<a>[   ]<b>"},
  };
  for (const auto& c : cases) {
    Map map;
    const Type row = map.Sequence("Row", {map.TextItem("Name").Initiator("<").Terminator(">")});
    const Type box = map.Sequence("Box", {map.TextItem("V").PadRight(3)}).Initiator("[").Terminator("]");
    const Group file = map.Sequence("File", {Many(row), Optional(box)});
    const Card in = map.Input("In", file);
    Program program;
    program.Emit(Ins::ALWAYS_OFF).Emit(Ins::COPY_TYPE, row).Emit(Ins::ALWAYS_ON);
    program.Rule(box, c.fromInput ? Expr(in[box]) : None());
    program.Emit(Ins::ALWAYS_OFF).Emit(Ins::COPY_TYPE, row);
    file.BuiltBy(program);
    map.Output("Out", file, in);

    const RunResult result = RunMap(map, {"<a><b>[xyz]"});
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// A group that has no program is copied as the floating components that belong to it, each by its own
// program or, without one, as its value; nothing of the group itself is written.
TEST(Copy, AGroupWithoutAProgramIsCopiedAsItsFloatingComponents) {
  const struct {
    const char* name;
    bool noteHasProgram;
    std::string expected;
  } cases[] = {
      {"notes with their syntax", true, "#1;#3;#4;"},
      {"notes as values", false, "134"},
  };
  for (const auto& c : cases) {
    Map map;
    const Type a = map.TextItem("A").Initiator("A:").Terminator(";");
    const Type b = map.TextItem("B").Initiator("B:").Terminator(";");
    Item note = map.NumberItem("Note").Initiator("#").Terminator(";");
    if (!c.noteHasProgram) note = note.WithoutProgram();
    const Type record =
        map.Sequence("Record", {a, b}).Floating(note).Initiator("R").Terminator("\n").WithoutProgram();
    const Type file = map.Sequence("File", {Many(record)});
    const Card in = map.Input("In", file);
    map.Output("Out", file, in);

    const RunResult result = RunMap(map, {"R#1;#3;A:x;B:y;\nR#4;A:x;B:y;\n"});
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), c.expected) << c.name;
  }
}

// A group that separates its components by white space writes its literal where it opens and after each
// component that is copied by a program; the copy reads back as the same objects.
TEST(Copy, WhiteSpaceFollowsEachCopiedComponent) {
  Map map;
  const Type tag = map.TextItem("Tag").Initiator("<").Terminator(">");
  const Type file = map.Sequence("File", {Many(tag)}).SkipsWhiteSpace(WhiteSpace());
  const Card in = map.Input("In", file);
  map.Output("Out", file, in);

  const RunResult result = RunMap(map, {"<a>  <b>"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), " <a> <b> ");
  const RunResult again = RunMap(map, {result.output()});
  EXPECT_EQ(again.code, NEX_OK);
  EXPECT_EQ(again.output(), " <a> <b> ");
}

// An item whose data is copied but written invalid (a float of a size with no layout becomes zeros) is still
// an item written: the delimiter that is skipped until the group's first component is written follows it, as
// it follows a valid one. The data goes out without the item's own syntax.
TEST(Copy, AnInvalidCopiedItemIsFollowedByItsDelimiter) {
  const struct {
    uint16_t size;
    std::string value;
    std::string written;
    int code;
  } cases[] = {
      {8, Hex("00 00 00 00 00 00 F8 3F"), Hex("00 00 00 00 00 00 F8 3F"), NEX_OK},
      {6, Hex("00 00 00 00 F8 3F"), std::string(6, '\0'), NEX_OUTPUT_INVALID},
  };
  for (const auto& c : cases) {
    Map map;
    const Type real = map.FloatItem("Real", c.size).Initiator("<").Terminator(">");
    const Type name = map.TextItem("Name");
    Program program;
    program.Emit(Ins::ALWAYS_OFF).Emit(Ins::SKIP_SYNTAX);
    program.Emit(Ins::LIT_PLAIN, ",").Emit(Ins::COPY_DATA, real).Emit(Ins::ROLLBACK);
    program.Emit(Ins::LIT_PLAIN, ",").Emit(Ins::COPY_DATA, name).Emit(Ins::LIT_FIRM, "\n");
    const Type row =
        map.Delimited("Row", ",", {Optional(real), name}).NotPositional().Terminator("\n").BuiltBy(program);
    const Type file = map.Sequence("File", {Many(row)});
    const Card in = map.Input("In", file);
    map.Output("Out", file, in);

    const RunResult result = RunMap(map, {"<" + c.value + ">,a\nb\n"});
    EXPECT_EQ(result.code, c.code) << c.size;
    EXPECT_EQ(result.output(), c.written + ",a\nb\n") << c.size;
  }
}

}  // namespace
}  // namespace nexapi::test
