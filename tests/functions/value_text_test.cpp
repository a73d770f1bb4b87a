// TEXT, CTEXT and NUMBERTOTEXT.
#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

// Checks what text NumberToText, AsText and CText make of numbers, dates, texts and empty values,
// and which kind and character set the result carries. The fixture tests evaluate a single rule
// and compare its shown form, with kNone for no value. The later tests run whole maps, because the
// text of a card's item or group depends on the bytes it had there. CText and TextToDate build
// their calls directly from the operation codes.
Expr CText(const Expr& value, const Expr& set) { return Call(Op::CTEXT_OP, value, set); }
// Supplies the date values for the TEXT cases, from a text with either a four-digit or a two-digit
// year.
Expr TextToDate(const Expr& text) { return Call(Op::TEXTTODATE, text); }

class ValueText : public RuleRig {};

TEST_F(ValueText, NumbersBecomePlainText) {
  // The places of a decimal survive, so 12.50 keeps its last zero. Empty text and NONE both give
  // NONE, not an empty text.
  EXPECT_RULES({
      {NumberToText(Decimal("12.50")), "12.50"},
      {NumberToText(Int(-7)), "-7"},
      {NumberToText(Int(3) * Decimal("0.5")), "1.5"},
      {NumberToText(Text("abc")), "abc"},
      {NumberToText(Text("")), kNone},
      {NumberToText(None()), kNone},
      {NumberToText(Int(4)) + Text("x"), "4x"},
  });
  // The shown form "-0.25" would look the same for a number, so the flags and the item class are
  // checked too.
  const Value text = Evaluate(NumberToText(Decimal("-0.25")));
  EXPECT_TRUE(text->isText());
  EXPECT_FALSE(text->isMP() || text->isNumeric());
  EXPECT_EQ(text->itemClass, ItemClass::Text);
}

TEST_F(ValueText, TextWritesNumbersAndDatesByTheirFormats) {
  // A date is written back in the form it was read from: eight digits stay eight, and six stay
  // six.
  EXPECT_RULES({
      {AsText(Int(42)), "42"},
      {AsText(Decimal("-12.5")), "-12.5"},
      {AsText(Text("abc")), "abc"},
      {AsText(TextToDate(Text("20240229"))), "20240229"},
      {AsText(TextToDate(Text("240229"))), "240229"},
      {AsText(Text("")), kNone},
      {AsText(None()), kNone},
  });
  const Value number = Evaluate(AsText(Int(42)));
  EXPECT_TRUE(number->isText() && number->holdsValue());
  EXPECT_FALSE(number->isMP() || number->isNumeric());
}

TEST_F(ValueText, CTextRelabelsWithoutConverting) {
  EXPECT_RULES({
      {CText(Text("abc"), Text("EBCDIC")), "abc"},
      {CText(Text(""), Text("EBCDIC")), kNone},
      {CText(None(), Text("UTF-8")), kNone},
  });
  // The name of the set is a value of the rule, and "ebcdic" in small letters must find the same
  // set as "EBCDIC".
  const struct {
    const char* name;
    CharSet set;
  } names[] = {{"EBCDIC", CharSet::EBCDIC}, {"ebcdic", CharSet::EBCDIC}, {"UTF-16LE", CharSet::IcuUtf16LE}};
  for (const auto& name : names) {
    // C1 C2 is "AB" in EBCDIC; converting it would change the bytes, so getting them back
    // unchanged shows that only the label moved.
    const Value text = Evaluate(CText(Text("\xC1\xC2"), Text(name.name)));
    EXPECT_EQ(Shown(text), "\xC1\xC2") << name.name;
    EXPECT_EQ(text->charset, name.set) << name.name;
    EXPECT_FALSE(text->isInline()) << name.name;
  }
  // Relabelled bytes are converted when they meet text of another set.
  EXPECT_RULES({{UpperCase(CText(Text("\x81\x82"), Text("EBCDIC"))), "\xC1\xC2"}});
}

// A number item of a card arrives at NUMBERTOTEXT as the text that it has there; TEXT writes the number it
// means.
TEST(ValueTextOfItems, NumberToTextTakesTheItemsOwnText) {
  Map map;
  const Item value = map.NumberItem("Value");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {value}));
  const Item asText = map.TextItem("AsText");
  // No function is applied to this one: a number mapped straight to a text item must come out as
  // TEXT writes it.
  const Item copied = map.TextItem("Copied");
  const Item text = map.TextItem("Text");
  map.Output("Out", map.Delimited("Words", ",", {asText, copied, text}),
             {{asText, NumberToText(in[value])}, {copied, in[value]}, {text, AsText(in[value])}});
  // From "0012.50" only NUMBERTOTEXT keeps the leading zeros and the last zero; the other two give
  // 12.5.
  const test::RunResult result = test::RunMap(map, {"0012.50"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "0012.50,12.5,12.5");
}

// A group of a card is the text of its bytes, syntax included, in the set of its items.
TEST(ValueTextOfItems, TextOfAGroupIsItsBytes) {
  Map map;
  const Item part = map.TextItem("Part");
  // The same item serves as both halves of the pair and again after it in the row, so the rules
  // below name the group rather than the item.
  const auto pair = map.Delimited("Pair", ":", {part, part});
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {pair, part}));
  const Item whole = map.TextItem("Whole");
  const Item upper = map.TextItem("Upper");
  map.Output("Out", map.Delimited("Words", ",", {whole, upper}),
             {{whole, AsText(in[pair]) + Text("!")}, {upper, UpperCase(AsText(in[pair]))}});
  // The comma ends the pair, so its bytes are "ab:cd" with the colon and without the x. Joining
  // "!" and changing to capitals show that the result works as ordinary text.
  const test::RunResult result = test::RunMap(map, {"ab:cd,x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ab:cd!,AB:CD");
}

// A number whose content leaves out its pads is read again from its card, pads and all.
TEST(ValueTextOfItems, NumberToTextOfContentWithoutPadsKeepsThePads) {
  Map map;
  // The field is six bytes wide, and its content is just the digits: "    12" has four pads and
  // the content "12".
  const Item value = map.NumberItem("Value").PadLeft(6).ContentWithoutPads();
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {value}));
  const Item asText = map.TextItem("AsText");
  // The size is taken of the converted text, so it must count the pads as well: 6, where the
  // content alone would give 2.
  const Item sized = map.TextItem("Sized");
  map.Output("Out", map.Delimited("Words", ",", {asText, sized}),
             {{asText, NumberToText(in[value])}, {sized, Size(NumberToText(in[value]))}});
  const test::RunResult result = test::RunMap(map, {"    12"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "    12,6");
}

}  // namespace
}  // namespace nexapi
