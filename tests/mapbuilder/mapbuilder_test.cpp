// The expected bytes are worked out by hand from the file format.
#include "mapbuilder/mapbuilder.h"

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace mapbuilder {
namespace {

// A section ends where the next one begins, so the one asked for needs a successor that OffsetOf
// knows.
std::string SectionOf(const Map& map, Section section) {
  const size_t begin = map.OffsetOf(section);
  return map.Bytes().substr(begin, map.OffsetOf(Section{static_cast<int>(section) + 1}) - begin);
}

// A type's record has 88 bytes, so offset runs from 0 to 87.
std::string TypeBytes(const Map& map, Type type, size_t offset, size_t count) {
  return SectionOf(map, Section::Types).substr(type.number() * 88 + offset, count);
}

// The highest byte comes first: 01 2C gives 1 << 8 | 0x2C, which is 300. Taken as signed, a byte
// above 0x7F would set all the high bits of the result.
size_t Number(const std::string& bytes, size_t offset, size_t width) {
  size_t value = 0;
  for (const unsigned char byte : bytes.substr(offset, width)) value = value << 8 | byte;
  return value;
}

// The map uses enough features that none of the 15 sizes at bytes 52 to 111 is zero. With the
// other 1,008 bytes they must add up to the whole file, so anything written but not counted fails
// the test.
TEST(MapBuilder, HeaderAccountsForEveryByteOfTheFile) {
  Map map;
  const Type code = map.TextItem("Code").OneOf({"A", "B"}).Element("code").Namespace("urn:x");
  const Type word = map.TextItem("Word").AllowedCharacters("ab", "abc");
  const Type day = map.DateItem("Day", {date::CCYY, "-", date::MM});
  const Type row = map.Delimited("Row", ",", {code, word, One(day).Where(Present(Ref(code)))});
  const Card in = map.Input("In", row).Database(map.Database("dsn"));
  const FunctionalMap echo = map.Function("Echo");
  echo.Output("E", word, echo.Input("W", word));
  map.Output("Out", row, {{word, echo(in[word])}});
  map.Audit(in[day], "Day");

  const std::string file = map.Bytes();
  EXPECT_EQ(file.substr(0, 14), "VOREXEC.MAP" + Hex("00 02 07"));
  EXPECT_EQ(file.substr(34, 18), Hex("0002 0004 0005 0003 0000 0002 0001 0001 0001"));
  size_t size = 208 + 5 * 92 + 4 * 64 + 2 * 16 + 3 * 16 + 4;
  for (size_t at = 52; at < 112; at += 4) {
    EXPECT_NE(Number(file, at, 4), 0u) << at;
    size += Number(file, at, 4);
  }
  EXPECT_EQ(file.size(), size);
}

TEST(MapBuilder, WritesTypesAndComponents) {
  Map map;
  const Type amount = map.PackedItem("Amount", 4, 2);
  const Type name = map.TextItem("Name").In(Charset::Ebcdic).PadLeft(10);
  const Type separator = map.SyntaxItem("Separator");
  const Type row = map.Delimited("Row", LastValueOf(separator, ";"), {amount, Occurs(name, 2, 5).Restart()});
  const Type either = map.Sequence("Either").Partitions({row, name}).Poke(87, 9);

  EXPECT_EQ(TypeBytes(map, amount, 30, 2), Hex("00 25"));
  EXPECT_EQ(TypeBytes(map, amount, 48, 22),
            Hex("0000 31 12 00 00 0000 0004 0004 0000 0000 00 00 00 00 02 02"));
  EXPECT_EQ(TypeBytes(map, name, 48, 14), Hex("0000 02 00 03 00 0001 0000 000A 000A"));
  EXPECT_EQ(TypeBytes(map, row, 48, 13), Hex("0003 0002 0000 0000 0002 03 0A 00"));
  EXPECT_EQ(TypeBytes(map, row, 4, 6), Hex("0005 0000 0002"));
  EXPECT_EQ(TypeBytes(map, either, 10, 4), Hex("0002 0004"));
  EXPECT_EQ(TypeBytes(map, either, 87, 1), Hex("09"));
  // 40 is the EBCDIC space, which pads Name as no other pad is given; 3B is the semicolon of the
  // delimiter.
  EXPECT_EQ(SectionOf(map, Section::Literals), Hex("0001 0003 01 01 40 00  0001 0003 01 01 3B 00"));
  // Skips the 16-byte record of Amount. References to types count from 1, so 0002 is Name, and the
  // last eight bytes hold its range, 2 to 5. The partitions of Either add no record here.
  EXPECT_EQ(SectionOf(map, Section::Components).substr(16), Hex("0002 0000 0000 01 00 00000002 00000005"));
}

TEST(MapBuilder, WritesEditStrings) {
  Map dates;
  dates.DateItem("D", {date::HH24, ":", date::MI, date::Maybe("."), date::Maybe(date::Fraction(1, 3))});
  // The colon is 81 3A and the optional point C1 2E: Maybe sets bit 0x40. The length 000A takes in
  // the first closing 00; two more zeros fill the entry up to 16 bytes.
  EXPECT_EQ(SectionOf(dates, Section::EditStrings), Hex("0001 000A 0D 81 3A 0F C1 2E 53 31 33 00 00 00"));

  Map numbers;
  numbers.Flag(MapFlag::LongDefaultTexts);
  numbers.NumberItem("N").Format({number::DefaultText("?"), number::Minus("("), number::ClosingMinus(")")});
  // Starts behind the entry's first four bytes. 3F, 28 and 29 are the three texts in the order
  // given.
  EXPECT_EQ(SectionOf(numbers, Section::EditStrings).substr(4, 13),
            Hex("01 0100 3F  03 05 01 28  16 1A 01 29  00"));
}

TEST(MapBuilder, WritesRulesInPrefixOrderAndNumbersInputsFirst) {
  Map map;
  const Type item = map.TextItem("Item");
  const Card out = map.Output("Out", item);
  const Card in = map.Input("In", item);
  out.Rules(If(Member(in[item].Nth(2), List({Text("a"), Int(-1)})), out, Decimal("2.5")));
  // Out is declared first, yet In is written as card 0 and Out as card 1. Each operator stands
  // before its operands: If, Member, the reference, the list, then the two branches. 0036 counts
  // the 54 bytes of code behind the first four, so the rule ends at 58 and the comparison stops
  // two bytes earlier, inside the decimal.
  EXPECT_EQ(SectionOf(map, Section::Rules).substr(0, 56),
            Hex("0101 0036  0131 0000  0138 0000  0105 0008 0000 0001 FFFD 0002"
                "0108 0010 0002 0004 01 01 61 00 8006 01 02 2D 31 00 00  0105 0002 0001  010A 0004 32 2E"));
}

TEST(MapBuilder, AssemblesJumpsFromTheirOpcode) {
  Map map;
  const Item item = map.TextItem("Item");
  Program program;
  const Label again = program.Here();
  const Label end = program.Later();
  program.Emit(Ins::ALT_BEGIN).Rule(item, Int(1)).Emit(Ins::ALT_END, end).Emit(Ins::CHOICE_END).Place(end);
  program.Emit(Ins::LIT_REPEAT, "-", 3).Emit(Ins::GROUP_END, item).Emit(Ins::LOOP_WHILE, again);
  map.Output("Out", item).BuiltBy(program);
  // Distances count from the jump's opcode. ALT_END is at byte 8 and its label at 14, which gives
  // 6. LOOP_WHILE is at 21 and its label at 2, behind the leading word, which gives 19, or 0x13,
  // written without a sign though it leads back.
  EXPECT_EQ(SectionOf(map, Section::BuildCode),
            Hex("0000  05  23 0001 0000  25 00000006  04  21 0000 03  1C 0001  1A 0013  00"));
}

// Only loads the map and never runs it: a type, rule or program that the engine refuses shows as a
// null instance.
TEST(MapBuilder, TheEngineLoadsEveryKindOfTypeRuleAndProgram) {
  Map map;
  const Type separator = map.SyntaxItem("Separator").Size(1).OneOf({"*", "|"});
  const Type name = map.TextItem("Name").Initiator(OpeningQuote()).Terminator(ClosingQuote()).Release("\\");
  const Type code =
      map.TextItem("Code").Translating({{"&lt;", "<"}}, {{"<", "&lt;"}}, "abc").DefaultValue("a");
  const Type word = map.TextItem("Word").In(Charset::IcuUtf8).Matching("[a-z]+").Element("w", "urn:x", "1");
  const Type count = map.ZonedItem("Count", 5, 2).InRanges({{"1", "9"}, {"20", ""}});
  const Type day = map.PackedDateItem("Day", 8, {date::CCYY, date::MM, date::DD});
  const Type fixed = map.Fixed("Fixed", {count, Occurs(day, 1, 3), map.FloatItem("Rate", 8)});
  const Type choice = map.Choice("Choice", {name, code});
  const Type kind = map.Sequence("Kind").Partitions({fixed, choice});
  const Type row =
      map.Delimited("Row", LastValueOf(separator, "*"),
                    {Optional(word).Where(Member(Ref(word), List({Text("a"), Int(1)}))), Many(kind)})
          .NotPositional()
          .Terminator(OptionalWhiteSpace() + "\n");
  const Type file = map.Sequence("File", {separator, OneOrMore(row).Restart()});

  const Card in = map.Input("In", file);
  const FunctionalMap perRow = map.Function("PerRow");
  const Card r = perRow.Input("R", row);
  perRow.Output("O", row, {{word, UpperCase(r[word])}, {kind, {{choice, {{name, r[kind].Last()}}}}}});
  map.Output("Out", file, {{separator, Text("|")}, {row, perRow(in[row])}});
  map.Audit(in[row], "Row");

  nexapi::test::MapRunner runner(map);
  ASSERT_NE(runner.instance(), nullptr);
  // The two cards of PerRow are not listed. ASSERT ends the test here, before a shorter list could
  // be indexed.
  ASSERT_EQ(runner.cards().size(), 2u);
  EXPECT_STREQ(runner.cards()[1].szName, "Out");
  EXPECT_STREQ(runner.cards()[1].szTypeName, "File");
}

TEST(MapBuilder, RefusesWhatCannotBeWritten) {
  EXPECT_THROW(Call(Op::MID, Text("a")), std::logic_error);

  Map map;
  const Type first = map.TextItem("First");
  const Type second = map.TextItem("Second");
  // The children stand against the order of the group's components. That is accepted here and
  // refused only when the bytes are made, whereas Call checks its argument count at once.
  map.Output("Out", map.Sequence("Pair", {first, second}), {{second, Int(2)}, {first, Int(1)}});
  EXPECT_THROW(map.Bytes(), std::logic_error);
}

}  // namespace
}  // namespace mapbuilder
