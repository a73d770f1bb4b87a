#include "build/release.h"

#include <string>

#include <gmock/gmock.h>

#include "build/syntax_value.h"
#include "build/text_rig.h"
#include "support/found_objects.h"

namespace nexapi {
namespace {

class ReleaseTest : public TextRig {
 protected:
  // Makes a syntax object active at the output position, with its release character.
  void Activate(const std::string& value, const std::string& release, CharSet set = CharSet::ASCII) {
    DelimiterTable& table = is().delims;
    const DelimId id = table.GetDelimiter();
    Delim& record = table[id];
    ASSERT_TRUE(record.SetRun(AsBytes(value)));
    record.release.Assign(AsBytes(release));
    record.byCharset = set;
    ASSERT_TRUE(table.MakeDelimActive(id));
  }
  void ActivateLiteral(const std::string& hex, const std::string& release, CharSet set = CharSet::ASCII) {
    DelimiterTable& table = is().delims;
    const DelimId id = table.GetDelimiter();
    const std::vector<uint8_t> literal = FromHex(hex);
    ASSERT_TRUE(table[id].SetLiteral(BStr(ByteView(literal))));
    table[id].release.Assign(AsBytes(release));
    table[id].byCharset = set;
    ASSERT_TRUE(table.MakeDelimActive(id));
  }

  static constexpr TextPlace kReleasing{.releaseActive = true};
};

TEST_F(ReleaseTest, ItemsOwnTerminator) {
  const Item released = map.TextItem("Released").Terminator(";").Release("?");
  const Item unreleased = map.TextItem("Unreleased").Terminator(";");
  const Item plain = map.TextItem("Plain").Release("?");
  Start();

  const TextLayout layout = Lay(released, "a;b?c");
  EXPECT_EQ(Bytes(layout.bytes), "a?;b??c");
  EXPECT_EQ(layout.releaseCount, 2u);
  EXPECT_EQ(AsText(layout.value()), "a;b?c");
  EXPECT_TRUE(layout.keepsContent);
  EXPECT_EQ(Bytes(layout.content), "a;b?c");
  EXPECT_EQ(layout.recordedLength, 5u);

  EXPECT_EQ(Bytes(Lay(unreleased, "a;b").bytes), "a;b");
  EXPECT_EQ(Lay(unreleased, "a;b").releaseCount, 0u);
  // Without a terminator of its own, an item is released only by the syntax in force.
  EXPECT_EQ(Bytes(Lay(plain, "a;b").bytes), "a;b");

  // A release character and a terminator that are given only as their defaults.
  TypeRec& defaults = const_cast<TypeRec&>(TypeOf(released));
  defaults.releaseChar = {0, defaults.releaseChar.value, defaults.releaseChar.flags};
  defaults.terminator = {0, defaults.terminator.value, defaults.terminator.flags};
  EXPECT_EQ(Bytes(Lay(released, "a;b").bytes), "a?;b");
}

TEST_F(ReleaseTest, ItemsOwnTerminatorInAnIcuSet) {
  const std::string semicolon("\0;", 2);
  const std::string question("\0?", 2);
  const Item item = map.TextItem("Wide")
                        .In(Charset::IcuUtf16Be)
                        .Terminator(Syntax(semicolon).In(Charset::IcuUtf16Be))
                        .Release(Syntax(question).In(Charset::IcuUtf16Be));
  Start();
  const TextLayout layout = LayHex(item, "00 61 00 3B 00 62", CharSet::IcuUtf16BE);
  EXPECT_EQ(HexOf(layout.bytes), "00 61 00 3F 00 3B 00 62");
  EXPECT_EQ(layout.releaseCount, 1u);
}

TEST_F(ReleaseTest, ActiveSyntax) {
  const Item item = map.TextItem("Item");
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be);
  Start();
  Activate("+", "?");

  const TextLayout layout = Lay(item, "A+B?C", CharSet::ASCII, kReleasing);
  EXPECT_EQ(Bytes(layout.bytes), "A?+B??C");
  EXPECT_EQ(layout.releaseCount, 2u);
  // Without an open group that makes a release character active, nothing is released.
  EXPECT_EQ(Bytes(Lay(item, "A+B?C").bytes), "A+B?C");

  // A two-byte unit is looked up by its first byte that is not zero.
  Activate(std::string("\0+", 2), std::string("\0?", 2), CharSet::UNICODE);
  EXPECT_EQ(HexOf(LayHex(wide, "00 41 00 2B", CharSet::UNICODE, kReleasing).bytes), "00 41 00 3F 00 2B");
}

TEST_F(ReleaseTest, LongerDelimitersAndWhiteSpace) {
  const Item item = map.TextItem("Item");
  Start();
  Activate("::", "!");
  // A delimiter of white space: one release character before a run of blanks.
  ActivateLiteral("02", "\\");
  const TextLayout layout = Lay(item, "a::b  c:d", CharSet::ASCII, kReleasing);
  EXPECT_EQ(Bytes(layout.bytes), "a!::b\\  c:d");
  EXPECT_EQ(layout.releaseCount, 2u);
}

// Blanks of big-endian two-byte text begin with a zero byte; they are white space all the same.
TEST_F(ReleaseTest, WhiteSpaceInTwoByteText) {
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be);
  const Item icu = map.TextItem("Icu").In(Charset::IcuUtf16Be);
  Start();
  ActivateLiteral("02", std::string("\0\\", 2), CharSet::UNICODE);
  EXPECT_EQ(HexOf(LayHex(wide, "00 61 00 20 00 20 00 62", CharSet::UNICODE, kReleasing).bytes),
            "00 61 00 5C 00 20 00 20 00 62");
  EXPECT_EQ(HexOf(LayHex(icu, "00 61 00 20 00 62", CharSet::IcuUtf16BE, kReleasing).bytes),
            "00 61 00 5C 00 20 00 62");
}

TEST_F(ReleaseTest, ACutCharacterAtTheEndIsLeftOut) {
  const Item sjis = map.TextItem("Sjis").In(Charset::Sjis);
  const Item paddedSjis = map.TextItem("PaddedSjis").In(Charset::Sjis).PadRight(5);
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be);
  Start();
  Activate("+", "?");
  const TextLayout layout = LayHex(sjis, "41 2B 83", CharSet::SJIS, kReleasing);
  EXPECT_EQ(HexOf(layout.bytes), "41 3F 2B");
  EXPECT_EQ(layout.recordedLength, 2u);
  // The pads behind it do not complete the cut character.
  const TextLayout padded = LayHex(paddedSjis, "41 2B 83", CharSet::SJIS, kReleasing);
  EXPECT_EQ(HexOf(padded.bytes), "41 3F 2B 20 20");
  EXPECT_EQ(padded.recordedLength, 2u);
  // So is a lone byte behind two-byte characters; a plus sign in the middle of two of them is none.
  Activate(std::string("\0+", 2), std::string("\0?", 2), CharSet::UNICODE);
  const TextLayout two = LayHex(wide, "00 41 00 2B 2B 00 00", CharSet::UNICODE, kReleasing);
  EXPECT_EQ(HexOf(two.bytes), "00 41 00 3F 00 2B 2B 00");
  EXPECT_EQ(two.recordedLength, 6u);
}

// An item without a set of its own is in the map's, and so is the value built for it.
TEST_F(ReleaseTest, ABuiltSyntaxValueIsMatchedInTheMapsSet) {
  map.Flag(mapbuilder::MapFlag::DoubleByte);
  const Item separator = map.TextItem("Separator").Poke(/* presentation */ 50, 0x0A);
  Start();
  ASSERT_TRUE(RegisterSyntaxValue(is(), TypeOf(separator), AsBytes("|")));
  EXPECT_EQ(is().delims[is().delims.FindSource(TypeOf(separator).id)].byCharset, CharSet::SJIS);
}

TEST_F(ReleaseTest, ASyntaxItemsValueReleasesLaterText) {
  const Item separator = map.TextItem("Separator").Poke(/* presentation */ 50, 0x0A);
  const Item item = map.TextItem("Item").Terminator(LastValueOf(separator, ";")).Release("?");
  const Item longest = map.TextItem("Longest").Poke(50, 0x0A);
  Start();

  // Before the separator is built, its default terminates the item.
  EXPECT_EQ(Bytes(Lay(item, "a;b|c").bytes), "a?;b|c");
  const TextLayout built = Lay(separator, "|");
  ASSERT_TRUE(RegisterSyntaxValue(is(), TypeOf(separator), built.value()));
  EXPECT_EQ(Bytes(Lay(item, "a;b|c").bytes), "a;b?|c");

  // 300 bytes are two runs and the end code.
  ASSERT_TRUE(RegisterSyntaxValue(is(), TypeOf(longest), AsBytes(std::string(300, 'x'))));
  const Delim& record = is().delims[is().delims.FindSource(TypeOf(longest).id)];
  EXPECT_EQ(record.wLitLen, 304u);
  EXPECT_EQ(record.wMatchLen, 300u);
  ASSERT_TRUE(RegisterSyntaxValue(is(), TypeOf(longest), AsBytes(std::string(1200, 'x'))));
  EXPECT_EQ(is().delims[is().delims.FindSource(TypeOf(longest).id)].wMatchLen, 1200u);
  // Too long a value leaves none.
  EXPECT_FALSE(RegisterSyntaxValue(is(), TypeOf(longest), AsBytes(std::string(70000, 'x'))));
  EXPECT_FALSE(is().delims[is().delims.FindSource(TypeOf(longest).id)].hasValue());
}

// What is written with release characters reads back as the fields it came from.
TEST(ReleasedText, ReadsBackAsTheSameFields) {
  Map output;
  const Item field = output.TextItem("Field");
  output.Output("Out", field, mapbuilder::Text("x"));
  test::MapRunner runner(output);
  IS& is = *reinterpret_cast<IS*>(runner.instance());
  is.InitializeInstance(*runner.host().io(), nullptr);
  for (const char* syntax : {",", "\n"}) {
    const DelimId id = is.delims.GetDelimiter();
    ASSERT_TRUE(is.delims[id].SetRun(AsBytes(std::string_view(syntax))));
    is.delims[id].release.Assign(AsBytes("?"));
    ASSERT_TRUE(is.delims.MakeDelimActive(id));
  }
  std::string line;
  for (const char* value : {"Jones, K?", "AB"}) {
    Value operand = is.GetOperand();
    operand->Borrow(AsBytes(value));
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->charset = CharSet::ASCII;
    const TextLayout layout =
        BuildCSText(is, is.type(field.number()), operand.get(), {.releaseActive = true});
    if (!line.empty()) line += ",";
    line += std::string(AsText(layout.bytes.view()));
  }
  EXPECT_EQ(line, "Jones?, K??,AB");

  Map input;
  const Type name = input.TextItem("Name");
  const Type code = input.TextItem("Code").OneOf({"AB", "CD"});
  input.Input(
      "Lines",
      input.Sequence("Lines",
                     {OneOrMore(input.Delimited("Line", ",", {name, code}).Terminator("\n").Release("?"))}));
  const test::RunResult result = test::RunMap(input, {line + "\n"}, {.trace = NEX_TRACE_VALIDATION});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_THAT(test::FoundObjects(result.trace),
              ::testing::IsSupersetOf({test::Found{0, "Jones?, K??", name}, test::Found{12, "AB", code}}));
}

// Pads behind a text are released with it, so that a pad that is also the delimiter reads back as part of
// the field and not as the end of it.
TEST(ReleasedPads, ReadBackInTheirField) {
  Map writer;
  const Type a = writer.TextItem("A");
  const Type b = writer.TextItem("B");
  const mapbuilder::Card in = writer.Input("In", writer.Delimited("In", ",", {a, b}));
  const Type padded = writer.TextItem("Padded").PadRight(4, "*");
  const Type plain = writer.TextItem("Plain");
  writer.Output("Out", writer.Delimited("Row", "*", {padded, plain}).Release("?"),
                {{padded, in[a]}, {plain, in[b]}});
  const test::RunResult written = test::RunMap(writer, {"ab,z"});
  ASSERT_EQ(written.code, NEX_OK);
  EXPECT_EQ(written.output(), "ab?*?**z");

  Map reader;
  const Type field = reader.TextItem("Field");
  const Type last = reader.TextItem("Last");
  const mapbuilder::Card card = reader.Input("In", reader.Delimited("Row", "*", {field, last}).Release("?"));
  const Type x = reader.TextItem("X");
  const Type y = reader.TextItem("Y");
  reader.Output("Out", reader.Delimited("Out", ",", {x, y}), {{x, card[field]}, {y, card[last]}});
  const test::RunResult read = test::RunMap(reader, {written.output()});
  EXPECT_EQ(read.code, NEX_OK);
  EXPECT_EQ(read.output(), "ab**,z");
}

// A value that begins with white space takes at most 512 blanks from where it starts, so in a long run of
// blanks it matches only from where few enough are left; the release character goes in front of that blank.
// So it is for the delimiter of a group and for an item's own terminator, which is written behind the item.
TEST(ReleasedWhiteSpace, GoesWhereTheValueMatchesInALongRunOfBlanks) {
  const auto blanks = [](size_t count) { return std::string(count, ' '); };
  const struct {
    mapbuilder::Literal value;
    std::string valueWritten;
    size_t blanks;
    std::string written;
  } cases[] = {
      {WhiteSpace() + ";", " ;", 1, "a? ;c"},
      {WhiteSpace() + ";", " ;", 512, "a?" + blanks(512) + ";c"},
      {WhiteSpace() + ";", " ;", 513, "a ?" + blanks(512) + ";c"},
      {WhiteSpace() + ";", " ;", 20000, "a" + blanks(19488) + "?" + blanks(512) + ";c"},
      {OptionalWhiteSpace() + ";", ";", 700, "a" + blanks(188) + "?" + blanks(512) + ";c"},
      // A blank and a semicolon must follow the white space, which takes 512 blanks where it can.
      {WhiteSpace() + " ;", "  ;", 512, "a" + blanks(512) + ";c"},
      {WhiteSpace() + " ;", "  ;", 513, "a?" + blanks(513) + ";c"},
      {WhiteSpace() + " ;", "  ;", 20000, "a" + blanks(19487) + "?" + blanks(513) + ";c"},
  };
  for (const auto& c : cases) {
    const std::string data = "a" + blanks(c.blanks) + ";c";
    Map delimited;
    const mapbuilder::Card in = delimited.Input("In", delimited.TextItem("Text"));
    const Type field = delimited.TextItem("Field");
    delimited.Output("Out", delimited.Delimited("Row", c.value, {field}).Release("?"), {{field, in}});
    const test::RunResult inGroup = test::RunMap(delimited, {data});
    EXPECT_EQ(inGroup.code, NEX_OK) << c.blanks;
    EXPECT_EQ(inGroup.output(), c.written) << c.blanks;

    Map terminated;
    const mapbuilder::Card text = terminated.Input("In", terminated.TextItem("Text"));
    terminated.Output("Out", terminated.TextItem("Field").Terminator(c.value).Release("?"), text);
    const test::RunResult ownTerminator = test::RunMap(terminated, {data});
    EXPECT_EQ(ownTerminator.code, NEX_OK) << c.blanks;
    EXPECT_EQ(ownTerminator.output(), c.written + c.valueWritten) << c.blanks;
  }
}

}  // namespace
}  // namespace nexapi
