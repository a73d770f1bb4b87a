// WORD: the n-th field of a text cut at every occurrence of a separator.
#include <string>

#include "mapbuilder/functions.h"
#include "mapbuilder/literal.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

const std::vector<mapbuilder::MapFlag> kOwnSets = {mapbuilder::MapFlag::LiteralsCarryCharset};

class WordRule : public RuleRig {};

TEST_F(WordRule, FieldsFromEitherEnd) {
  EXPECT_RULES({
      {Word(Text("a,b,c"), Text(","), Int(1)), "a"},
      {Word(Text("a,b,c"), Text(","), Int(2)), "b"},
      {Word(Text("a,b,c"), Text(","), Int(3)), "c"},
      {Word(Text("a,b,c"), Text(","), Int(-1)), "c"},
      {Word(Text("a,b,c"), Text(","), Int(-2)), "b"},
      {Word(Text("a,b,c"), Text(","), Int(-3)), "a"},
      {Word(Text("a,b,c"), Text(","), Int(4)), kNone},
      {Word(Text("a,b,c"), Text(","), Int(-4)), kNone},
      {Word(Text("a,b,c"), Text(","), Int(0)), kNone},
      // Counts are not cut to 16 bits.
      {Word(Text("a,b,c"), Text(","), Int(65537)), kNone},
      {Word(Text("a,b,c"), Text(","), Int(-65537)), kNone},
      // Nor to 32: past them a count stands for the largest there is.
      {Word(Text("a,b,c"), Text(","), Decimal("4294967297")), kNone},
      {Word(Text("a,b,c"), Text(","), Decimal("-4294967297")), kNone},
      {Word(Text("a,b,c"), Text(","), Text("18446744073709551617")), kNone},
      // A count with places is cut toward zero.
      {Word(Text("a,b,c"), Text(","), Decimal("2.9")), "b"},
      {Word(Text("a,b,c"), Text(","), Decimal("-1.5")), "c"},
      {Word(Text("a,b,c"), Text(","), Decimal("0.5")), kNone},
      {Word(Text("a,b,c"), Text(","), Text("2")), "b"},
      {Word(Text("abc"), Text(","), Int(1)), "abc"},
      {Word(Text("abc"), Text(","), Int(-1)), "abc"},
      {Word(Text("abc"), Text(","), Int(2)), kNone},
  });
}

TEST_F(WordRule, EmptyFieldsAndNone) {
  EXPECT_RULES({
      {Word(Text("a,,c"), Text(","), Int(2)), kNone},
      {Word(Text("a,,c"), Text(","), Int(3)), "c"},
      {Word(Text(",a"), Text(","), Int(1)), kNone},
      {Word(Text(",a"), Text(","), Int(2)), "a"},
      {Word(Text("a,"), Text(","), Int(-1)), kNone},
      {Word(Text("a,"), Text(","), Int(-2)), "a"},
      {Word(Text(","), Text(","), Int(1)), kNone},
      {Word(Text(""), Text(","), Int(1)), kNone},
      {Word(mapbuilder::None(), Text(","), Int(1)), kNone},
      {Word(Text("a,b"), mapbuilder::None(), Int(1)), kNone},
      {Word(Text("a,b"), Text(","), mapbuilder::None()), kNone},
      {Word(Text("a,b"), Text(","), Text("x")), kNone},
  });
}

TEST_F(WordRule, SeparatorsOfSeveralBytes) {
  EXPECT_RULES({
      {Word(Text("a::b::c"), Text("::"), Int(2)), "b"},
      {Word(Text("a::b::c"), Text("::"), Int(-1)), "c"},
      {Word(Text("a:::b"), Text("::"), Int(2)), ":b"},
      // Bytes too few for a separator stay with their field.
      {Word(Text("ab:"), Text("::"), Int(1)), "ab:"},
      {Word(Text("a::b:"), Text("::"), Int(2)), "b:"},
      // A literal of white space matches a whole run of it.
      {Word(Text("a  \t b c"), Text(WhiteSpace()), Int(2)), "b"},
      {Word(Text("a  \t b c"), Text(WhiteSpace()), Int(-1)), "c"},
      {Word(Text("a    b c"), Text(WhiteSpace()), Int(3)), "c"},
      {Word(Text("a, b,c"), Text(Literal(",") + OptionalWhiteSpace()), Int(2)), "b"},
      {Word(Text("a, b,c"), Text(Literal(",") + OptionalWhiteSpace()), Int(3)), "c"},
      // White space that may be absent in front of a separator.
      {Word(Text("a b"), Text(OptionalWhiteSpace() + Literal("b")), Int(1)), "a"},
      {Word(Text("ab"), Text(OptionalWhiteSpace() + Literal("b")), Int(1)), "a"},
  });
}

// The offset of a field is its place in the text.
TEST_F(WordRule, FieldKeepsItsOffset) {
  const struct {
    int n;
    uint32_t offset;
  } cases[] = {{1, 0}, {2, 3}, {3, 8}, {-1, 8}, {-3, 0}};
  for (const auto& c : cases) {
    const Value value = Evaluate(Word(Text("ab,cd::,ef"), Text(","), Int(c.n)));
    ASSERT_FALSE(Shown(value) == kNone) << c.n;
    EXPECT_EQ(value->offset, c.offset) << c.n;
  }
}

// Fields of the objects of an input card, in an output card; an object's field keeps its place in the card.
TEST(WordOnCards, FieldsOfObjects) {
  Map map;
  const Item value = map.TextItem("Value");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ";", {Many(value)}));
  const Item word = map.TextItem("Word");
  const Item place = map.NumberItem("Place");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, Word(in[value], Text(":"), Int(-1))}});
  map.Output("Places", map.Delimited("Offsets", ",", {Many(place)}),
             {{place, Call(Op::OFFSET_OP, Word(in[value], Text(":"), Int(2)))}});
  const test::RunResult result = test::RunMap(map, {"a:b;cc:dd:e;f"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), "b,e,f");
  EXPECT_EQ(result.output(1), "2,7");
}

// A set as a rule names it and as iconv writes it.
struct SetCase {
  Charset set;
  const char* iconvName;
};

TEST_F(WordRule, SameFieldsInEverySet) {
  const SetCase sets[] = {
      {Charset::Ascii, "ASCII"},     {Charset::Ebcdic, "IBM037"},   {Charset::Utf8, "UTF-8"},
      {Charset::Ucs2Be, "UTF-16BE"}, {Charset::Ucs2Le, "UTF-16LE"}, {Charset::Sjis, "SHIFT_JIS"},
      {Charset::Euc, "EUC-JP"},      {Charset::IcuUtf8, "UTF-8"},   {Charset::IcuUtf16Be, "UTF-16BE"},
  };
  const struct {
    const char* text;
    const char* separator;
    int n;
    const char* field;
  } cases[] = {
      {"ab,cd,ef", ",", 2, "cd"}, {"ab,cd,ef", ",", -1, "ef"}, {"ab;;cd", ";;", 2, "cd"},
      {"ab,,cd", ",", 2, ""},     {"abcd", ",", 1, "abcd"},    {"ab,cd", ",", 3, ""},
  };
  for (const SetCase& set : sets) {
    for (const auto& c : cases) {
      const Expr rule = Word(Text(Encoded(c.text, set.iconvName), set.set),
                             Text(Encoded(c.separator, set.iconvName), set.set), Int(c.n));
      const std::string field = *c.field ? Encoded(c.field, set.iconvName) : kNone;
      EXPECT_EQ(Shown(Evaluate(rule, kOwnSets)), field) << set.iconvName << " " << c.text << " " << c.n;
    }
    // A separator in another set is brought into the text's.
    const Expr rule = Word(Text(Encoded("ab,cd", set.iconvName), set.set), Text(",", Charset::Ascii), Int(2));
    EXPECT_EQ(Shown(Evaluate(rule, kOwnSets)), Encoded("cd", set.iconvName)) << set.iconvName;
  }
}

// The separator is looked for where a character begins, never inside one.
TEST_F(WordRule, SeparatorsOnlyAtCharacters) {
  const struct {
    const char* name;
    Charset set;
    std::string text, separator;
    int n;
    std::string field;
  } cases[] = {
      // The second byte of this kanji is a backslash.
      {"Shift_JIS field 1", Charset::Sjis, Hex("95 5C 5C 61"), Hex("5C"), 1, Hex("95 5C")},
      {"Shift_JIS field 2", Charset::Sjis, Hex("95 5C 5C 61"), Hex("5C"), 2, "a"},
      {"Shift_JIS none", Charset::Sjis, Hex("95 5C 5C 61"), Hex("5C"), 3, kNone},
      // U+0100 U+2C41 hold the bytes of a comma between them.
      {"UCS-2 unaligned", Charset::Ucs2Be, Hex("01 00 2C 41"), Hex("00 2C"), 2, kNone},
      {"UCS-2 whole", Charset::Ucs2Be, Hex("01 00 2C 41"), Hex("00 2C"), 1, Hex("01 00 2C 41")},
      {"UTF-8", Charset::Utf8, Encoded("日,本", "UTF-8"), ",", -1, Encoded("本", "UTF-8")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(Evaluate(Word(Text(c.text, c.set), Text(c.separator, c.set), Int(c.n)), kOwnSets)),
              c.field)
        << c.name;
  }
}

// UTF-16 whose byte order a mark names: the separator follows that order, and a field from inside the text
// gets a mark of its own.
TEST_F(WordRule, MarkedUtf16) {
  const std::string text = Hex("FF FE 61 00 2C 00 62 00");
  const struct {
    int n;
    std::string field;
  } cases[] = {{1, Hex("FF FE 61 00")}, {2, Hex("FF FE 62 00")}, {-1, Hex("FF FE 62 00")}, {3, kNone}};
  for (const auto& c : cases) {
    EXPECT_EQ(
        Shown(Evaluate(Word(Text(text, Charset::IcuUtf16), Text(",", Charset::Ascii), Int(c.n)), kOwnSets)),
        c.field)
        << c.n;
  }
}

// More separators than 16 bits count: field 65537 is neither field 1 nor the last.
TEST(WordOnCards, CountsPastSixteenBits) {
  Map map;
  const Item value = map.TextItem("Value");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ";", {value}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {word, word, word, word}),
             {{word, Word(in[value], Text(","), Int(65537))},
              {word, Word(in[value], Text(","), Int(65538))},
              {word, Word(in[value], Text(","), Int(-65538))},
              {word, Word(in[value], Text(","), Int(-2))}});
  std::string data = "a,";
  for (int i = 0; i < 65535; ++i) data += "x,";
  data += "b,c";
  const test::RunResult result = test::RunMap(map, {data});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), "b,c,a,b");
}

// Counts read from a card: past 32 bits they select nothing, rather than wrapping round to field 1.
TEST(WordOnCards, CountsOfACard) {
  Map map;
  const Item value = map.TextItem("Value");
  const Item count = map.NumberItem("Count");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ";", {value, Many(count)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}),
             {{word, Either(Word(in[value], Text(","), in[count]), Text("none"))}});
  const test::RunResult result =
      test::RunMap(map, {"a,b,c;4294967297;-4294967297;99999999999999999999;2;-1"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), "none,none,none,b,c");
}

// UTF-16 and UTF-32 whose mark names the byte order: a separator in the same set with a mark of its own, in
// either order, is matched without it.
TEST_F(WordRule, MarkedSeparatorsInTheTextsOwnSet) {
  const auto utf32 = static_cast<Charset>(16);
  const struct {
    const char* name;
    Charset set;
    std::string text, separator, field;
  } cases[] = {
      {"UTF-16 big-endian, separator little-endian", Charset::IcuUtf16, Hex("FE FF 00 61 00 2C 00 62"),
       Hex("FF FE 2C 00"), Hex("FE FF 00 62")},
      {"UTF-16 little-endian, separator big-endian", Charset::IcuUtf16, Hex("FF FE 61 00 2C 00 62 00"),
       Hex("FE FF 00 2C"), Hex("FF FE 62 00")},
      {"UTF-16 unmarked", Charset::IcuUtf16, Hex("00 61 00 2C 00 62"), Hex("FF FE 2C 00"), Hex("00 62")},
      {"UTF-32 little-endian", utf32, Hex("FF FE 00 00 61 00 00 00 2C 00 00 00 62 00 00 00"),
       Hex("FF FE 00 00 2C 00 00 00"), Hex("FF FE 00 00 62 00 00 00")},
      {"UTF-32 big-endian, separator in ASCII", utf32, Hex("00 00 FE FF 00 00 00 61 00 00 00 2C 00 00 00 62"),
       ",", Hex("00 00 FE FF 00 00 00 62")},
  };
  for (const auto& c : cases) {
    const Charset separatorSet = c.separator == "," ? Charset::Ascii : c.set;
    EXPECT_EQ(Shown(Evaluate(Word(Text(c.text, c.set), Text(c.separator, separatorSet), Int(2)), kOwnSets)),
              c.field)
        << c.name;
  }
}

// A QEL field cut out of a double-byte run gets the shifts that it needs to stand alone.
TEST_F(WordRule, QelFieldsStandAlone) {
  // SO, three double-byte letters divided by the double-byte comma 42 6B, SI.
  const std::string text = Hex("0E 42 81 42 6B 42 82 42 6B 42 83 0F");
  const std::string comma = Hex("0E 42 6B 0F");
  const struct {
    int n;
    std::string field;
  } cases[] = {
      {1, Hex("0E 42 81 0F")},  {2, Hex("0E 42 82 0F")},  {3, Hex("0E 42 83 0F")},
      {-1, Hex("0E 42 83 0F")}, {-2, Hex("0E 42 82 0F")}, {4, kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(Evaluate(Word(Text(text, Charset::Qel), Text(comma, Charset::Qel), Int(c.n)), kOwnSets)),
              c.field)
        << c.n;
  }
  // Single-byte fields around a double-byte one take nothing.
  EXPECT_EQ(Shown(Evaluate(Word(Text(Hex("C1 6B 0E 42 81 0F 6B C2"), Charset::Qel),
                                Text(Hex("6B"), Charset::Qel), Int(3)),
                           kOwnSets)),
            Hex("C2"));
  EXPECT_EQ(Shown(Evaluate(Word(Text(Hex("C1 6B 0E 42 81 0F 6B C2"), Charset::Qel),
                                Text(Hex("6B"), Charset::Qel), Int(2)),
                           kOwnSets)),
            Hex("0E 42 81 0F"));
}

}  // namespace
}  // namespace nexapi
