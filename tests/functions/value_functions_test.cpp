// INT, ROUND, TRUNCATE, MOD, SQRT, SIZE and OFFSET. Expected decimals are Python's decimal with ROUND_HALF_UP
// and ROUND_DOWN; square roots are Python's math.sqrt. MOD is the remainder of the truncated quotient of
// the rounded numbers, taken from the dividend itself, with the divisor's sign.
#include <cstdio>
#include <string>

#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

// A binary integer as "int 12" or "int -12", a double as "float 1.5", anything else as the rig shows it.
std::string ShownNumber(const Value& value) {
  if (value && !value->isNone() && !value->isMP()) {
    if (value->form.Has(Form::Binary)) {
      return std::string("int ") + (value->isNegative() ? "-" : "") + std::to_string(value->magnitude());
    }
    if (value->form.Has(Form::Float)) {
      char text[64];
      std::snprintf(text, sizeof text, "float %.17g", value->real());
      return text;
    }
  }
  return Shown(value);
}

class ValueFunctions : public RuleRig {
 protected:
  void ExpectNumbers(const std::vector<RuleCase>& cases) {
    for (size_t index = 0; index < cases.size(); ++index) {
      const Value value = Evaluate(cases[index].rule);
      EXPECT_EQ(ShownNumber(value), cases[index].value) << "rule " << index;
      EXPECT_FALSE(is().failed()) << "rule " << index;
    }
  }
  void ExpectNumbersIn(const std::vector<RuleCase>& cases) {
    for (size_t index = 0; index < cases.size(); ++index) {
      const Value value = Evaluate(cases[index].rule, {mapbuilder::MapFlag::LiteralsCarryCharset});
      EXPECT_EQ(ShownNumber(value), cases[index].value) << "rule " << index;
    }
  }
  // A zero that is held as such: flagged, and not negative.
  void ExpectZero(const Expr& rule, const std::string& shown) {
    const Value zero = Evaluate(rule);
    ASSERT_TRUE(zero && zero->isMP());
    EXPECT_EQ(Shown(zero), shown);
    EXPECT_TRUE(zero->mp.isZero());
    EXPECT_FALSE(zero->mp.isNegative());
  }
};

TEST_F(ValueFunctions, IntegerPart) {
  ExpectNumbers({
      {Call(Op::INT, Decimal("-2.7")), "-2"},
      {Call(Op::INT, Decimal("123.999")), "123"},
      {Call(Op::INT, Text("12.9")), "12"},
      // A double goes through the exact decimal, not 32 bits.
      {Call(Op::INT, Sqrt(Int(2))), "1"},
      {Call(Op::INT, Sqrt(Decimal("100000000000000000000"))), "10000000000"},
      {Call(Op::INT, Size(Text("abc"))), "int 3"},
      {Call(Op::INT, mapbuilder::None()), kNone},
  });
  ExpectZero(Call(Op::INT, Decimal("-0.4")), "0");
}

TEST_F(ValueFunctions, RoundHalfUpAndPad) {
  ExpectNumbers({
      {Round(Decimal("2.345"), Int(2)), "2.35"},
      {Round(Decimal("-1.005"), Int(2)), "-1.01"},
      {Round(Decimal("9.995"), Int(2)), "10.00"},
      {Round(Decimal("2.344"), Int(2)), "2.34"},
      {Round(Int(2), Int(2)), "2.00"},
      {Round(Decimal("2.5"), Int(0)), "3"},
      {Round(Sqrt(Int(2)), Int(4)), "1.4142"},
      {Round(mapbuilder::None(), Int(2)), kNone},
      // A text that is not known to hold a number stays as it is.
      {Round(Text("2.345"), Int(2)), "2.345"},
  });
  ExpectZero(Round(Decimal("0.004"), Int(2)), ".00");
}

TEST_F(ValueFunctions, TruncateCutsAndPads) {
  ExpectNumbers({
      {Truncate(Decimal("2.349"), Int(2)), "2.34"},
      {Truncate(Decimal("-2.349"), Int(1)), "-2.3"},
      {Truncate(Int(2), Int(2)), "2.00"},
      {Truncate(Decimal("1.5"), Int(3)), "1.500"},
      // A double is cut as a decimal too.
      {Truncate(Sqrt(Int(2)), Int(3)), "1.414"},
      {Truncate(Sqrt(Int(2)), Int(0)), "1"},
      // NONE is the integer 0.
      {Truncate(mapbuilder::None(), Int(0)), "0"},
      {Truncate(mapbuilder::None(), Int(2)), ".00"},
  });
  ExpectZero(Truncate(Decimal("0.5"), Int(0)), "0");
  ExpectZero(Truncate(Decimal("-0.004"), Int(2)), ".00");
}

// Counts are cut to whole numbers and held at the most that fits; NONE and negative places are none.
TEST_F(ValueFunctions, PlacesAreWholeAndBounded) {
  ExpectNumbers({
      {Round(Decimal("2.345"), Decimal("1.9")), "2.3"},
      {Truncate(Decimal("2.349"), Decimal("2.999")), "2.34"},
      {Round(Decimal("2.345"), Sqrt(Int(4))), "2.35"},
      {Round(Decimal("2.5"), mapbuilder::None()), "3"},
      {Round(Decimal("2.5"), Int(-1)), "3"},
      {Truncate(Decimal("2.5"), Int(-3)), "2"},
  });
  // A count too large for any number is the largest count; a quotient by zero is none.
  const Expr tooLarge = Decimal(std::string(200, '9')) * Decimal(std::string(200, '9'));
  ExpectNumbers({
      {Left(Text("abc"), tooLarge), "abc"},
      {Mid(Text("abc"), Int(2), tooLarge), "bc"},
      {Mid(Text("abc"), tooLarge, Int(1)), kNone},
      {Left(Text("abc"), Int(1) / Int(0)), kNone},
      {Round(Decimal("2.5"), Int(1) / Int(0)), "3"},
  });
  // Past 32 bits, and past the places that a number can have: as many as 255 digits hold.
  for (const Expr& places :
       {Decimal("4294967296"), Decimal("99999999999999999999999"), Int(65537), tooLarge}) {
    const Value padded = Evaluate(Round(Decimal("1.5"), places));
    ASSERT_TRUE(padded && padded->isMP());
    EXPECT_EQ(padded->mp.length(), MP::kMaxDigits);
    EXPECT_EQ(padded->mp.scale(), MP::kMaxDigits - 1);
    EXPECT_EQ(Shown(padded), "1.5" + std::string(253, '0'));
  }
}

TEST_F(ValueFunctions, ModTakesTheDivisorsSign) {
  ExpectNumbers({
      {Mod(Int(7), Int(3)), "1"},
      {Mod(Int(7), Int(-3)), "-1"},
      {Mod(Int(-7), Int(3)), "1"},
      {Mod(Int(-7), Int(-3)), "-1"},
      // The dividend rounds for the quotient alone: 7.6 - 3 x trunc(8 / 3).
      {Mod(Decimal("7.6"), Int(3)), "1.6"},
      {Mod(Decimal("7.6"), Int(-3)), "-1.6"},
      // A divisor that rounds to zero leaves the dividend.
      {Mod(Int(5), Decimal("0.4")), "5"},
      {Mod(Text("17"), Text("5")), "2"},
      {Mod(Int(7), Int(0)), kNone},
      {Mod(Int(7), mapbuilder::None()), kNone},
      {Mod(mapbuilder::None(), Int(3)), kNone},
  });
  ExpectZero(Mod(Int(6), Int(-3)), "0");
}

TEST_F(ValueFunctions, SquareRoot) {
  ExpectNumbers({
      {Sqrt(Int(16)), "float 4"},
      {Sqrt(Decimal("2.25")), "float 1.5"},
      {Sqrt(Int(2)), "float 1.4142135623730951"},
      {Sqrt(Text("81")), "float 9"},
      {Sqrt(Int(0)), "float 0"},
      {Sqrt(mapbuilder::None()), kNone},
      {Sqrt(Int(-4)), kNoOperand},
      {Sqrt(Decimal("-0.25")), kNoOperand},
  });
}

// Arguments of the wrong kind are taken for what they can be, and never fail the run.
TEST_F(ValueFunctions, ArgumentsOfTheWrongKind) {
  ExpectNumbers({
      {Left(Text("abc"), Text("x")), kNone},
      {Left(Decimal("12.5"), Int(2)), "12"},
      {Mid(Text("abc"), Text("2"), Text("1")), "b"},
      {Round(Decimal("2.345"), Text("x")), "2"},
      {Mod(Text("abc"), Int(2)), "0"},
      {Mod(Int(7), Text("abc")), kNone},
      {Call(Op::INT, Text("abc")), "0"},
      {Find(Text("b"), Text("abc"), Text("x")), "int 2"},
  });
}

TEST_F(ValueFunctions, SizeInBytes) {
  ExpectNumbers({
      {Size(Text("abc")), "int 3"},
      {Size(Text("abc") + Text("de")), "int 5"},
      {Size(Text("\xC3\xA9t\xC3\xA9", Charset::Utf8)), "int 5"},
      {Size(mapbuilder::None()), kNone},
  });
}

// The same four characters, "aあいb" (or "abcd" where the set has no kana), in the sets of the run. Bytes
// are Python's codecs.
struct SetCase {
  const char* name;
  Charset charset;
  std::string text, left2, right2, middle2, third;
};

// ICU's converter of IBM code page 939, which shifts between single and double bytes.
constexpr auto kIbm939 = static_cast<Charset>(182);

const SetCase kSets[] = {
    {"ASCII", Charset::Ascii, "abcd", "ab", "cd", "bc", "c"},
    {"EBCDIC", Charset::Ebcdic, "\x81\x82\x83\x84", "\x81\x82", "\x83\x84", "\x82\x83", "\x83"},
    {"UTF-8", Charset::Utf8,
     "a\xE3\x81\x82\xE3\x81\x84"
     "b",
     "a\xE3\x81\x82",
     "\xE3\x81\x84"
     "b",
     "\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x84"},
    {"UCS-2", Charset::Ucs2Be, std::string("\x00\x61\x30\x42\x30\x44\x00\x62", 8),
     std::string("\x00\x61\x30\x42", 4), std::string("\x30\x44\x00\x62", 4), "\x30\x42\x30\x44", "\x30\x44"},
    {"Shift_JIS", Charset::Sjis,
     "a\x82\xA0\x82\xA2"
     "b",
     "a\x82\xA0",
     "\x82\xA2"
     "b",
     "\x82\xA0\x82\xA2", "\x82\xA2"},
    {"ICU UTF-8", Charset::IcuUtf8,
     "a\xE3\x81\x82\xE3\x81\x84"
     "b",
     "a\xE3\x81\x82",
     "\xE3\x81\x84"
     "b",
     "\xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x84"},
    // Double-byte characters between shifts: a part in the middle gets shifts of its own, and a target with
    // its own shifts is found inside a longer run.
    {"ICU IBM-939", kIbm939, Hex("81 0E 44 81 44 82 0F 82"), Hex("81 0E 44 81 0F"), Hex("0E 44 82 0F 82"),
     Hex("0E 44 81 44 82 0F"), Hex("0E 44 82 0F")},
    {"ICU UTF-16LE", Charset::IcuUtf16Le, std::string("\x61\x00\x42\x30\x44\x30\x62\x00", 8),
     std::string("\x61\x00\x42\x30", 4), std::string("\x44\x30\x62\x00", 4), "\x42\x30\x44\x30", "\x44\x30"},
};

TEST_F(ValueFunctions, TextsAreCutByCharacters) {
  for (const SetCase& set : kSets) {
    SCOPED_TRACE(set.name);
    const Expr text = Text(set.text, set.charset);
    const auto count = [](int n) { return Int(n); };
    EXPECT_RULES(
        {
            {Left(text, count(2)), set.left2},
            {Left(text, count(5)), set.text},
            {Left(text, Decimal("2.9")), set.left2},
            {Left(text, Decimal("99999999999999")), set.text},
            {Right(text, count(2)), set.right2},
            {Right(text, count(4)), set.text},
            {Mid(text, count(2), count(2)), set.middle2},
            {Mid(text, count(3), count(9)), set.right2},
            {Mid(text, count(1), count(4)), set.text},
            {Mid(text, count(5), count(1)), kNone},
            {Mid(text, Decimal("99999999999"), count(1)), kNone},
            {Left(text, count(0)), kNone},
            {Right(text, count(-1)), kNone},
            {Left(text, mapbuilder::None()), kNone},
            {Mid(text, count(0), count(1)), kNone},
            {Mid(text, count(1), count(0)), kNone},
            {Left(mapbuilder::None(), count(1)), kNone},
            {Mid(mapbuilder::None(), count(1), count(1)), kNone},
        },
        {mapbuilder::MapFlag::LiteralsCarryCharset});
    ExpectNumbersIn({
        {Find(Text(set.third, set.charset), text, count(1)), "int 3"},
        {Find(Text(set.third, set.charset), text, count(0)), "int 3"},
        {Find(Text(set.third, set.charset), text, count(3)), "int 3"},
        {Find(Text(set.third, set.charset), text, count(4)), "int 0"},
        {Find(Text(set.third, set.charset), text, Decimal("99999999999")), "int 0"},
        {Find(Text(set.left2, set.charset), text, count(1)), "int 1"},
        {Find(Text(set.right2, set.charset), text, count(1)), "int 3"},
        {Find(Text(set.text + set.third, set.charset), text, count(1)), "int 0"},
        // A target in another set is found by its characters.
        {Find(Text("b", Charset::Ascii), text, count(1)), set.text.size() == 4 ? "int 2" : "int 4"},
        {Find(mapbuilder::None(), text, count(1)), "int 0"},
        {Find(Text(set.third, set.charset), mapbuilder::None(), count(1)), "int 0"},
        {Call(Op::CSIZE_OP, text), "int 4"},
        {Size(text), "int " + std::to_string(set.text.size())},
        {Call(Op::CSIZE_OP, mapbuilder::None()), kNone},
    });
  }
}

// The target's bytes may stand across two characters before the place where its character does: only a
// place where a character begins counts. The texts are Python's UTF-16 codecs of "AB\u4100" and
// "\u4100A\u4141", in which the bytes of the last character stand first across the first two.
TEST_F(ValueFunctions, FindsOnlyWholeCharacters) {
  const std::string be("\x00\x41\x00\x42\x41\x00", 6), beTarget("\x41\x00", 2);
  const std::string le("\x00\x41\x41\x00\x41\x41", 6), leTarget("\x41\x41", 2);
  ExpectNumbersIn({
      {Find(Text(beTarget, Charset::Ucs2Be), Text(be, Charset::Ucs2Be), Int(1)), "int 3"},
      {Find(Text(beTarget, Charset::Ucs2Be), Text(be, Charset::Ucs2Be), Int(4)), "int 0"},
      {Find(Text(leTarget, Charset::IcuUtf16Le), Text(le, Charset::IcuUtf16Le), Int(1)), "int 3"},
      {Find(Text(leTarget, Charset::IcuUtf16Le), Text(le, Charset::IcuUtf16Le), Int(4)), "int 0"},
  });
}

}  // namespace
}  // namespace nexapi

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// Objects of an input card, measured while the output is built; each occurrence gives one word, the binary
// results written as their digits.
TEST(ValueFunctionsOfObjects, SizeAndOffsetInTheCard) {
  const struct {
    Expr (*rule)(const Expr& value);
    const char* output;
  } cases[] = {
      {[](const Expr& v) { return Call(Op::OFFSET_OP, v); }, "0,3,8"},
      // The released comma is content, and the release character is not.
      {[](const Expr& v) { return Size(v); }, "2,3,1"},
      {[](const Expr& v) { return Call(Op::CSIZE_OP, v); }, "2,3,1"},
      {[](const Expr& v) { return Round(Size(v) / Int(2), Int(1)); }, "1.0,1.5,.5"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value");
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}).Release("?"));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {"ab,c?,d,f"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

// Items of a Shift_JIS card, cut and searched in its characters while a Shift_JIS output is built.
TEST(ValueFunctionsOfObjects, ItemsAreCutInTheirOwnSet) {
  const std::string text =
      "a\x82\xA0\x82\xA2"
      "b";                                // "aあいb"
  const std::string other = "\x82\xA2x";  // "いx"
  const struct {
    Expr (*rule)(const Expr& value);
    std::string output;
  } cases[] = {
      {[](const Expr& v) { return Left(v, Int(2)); }, "a\x82\xA0,\x82\xA2x"},
      {[](const Expr& v) { return Right(v, Int(1)); }, "b,x"},
      {[](const Expr& v) { return Mid(v, Int(2), Int(2)); }, "\x82\xA0\x82\xA2,x"},
      {[](const Expr& v) { return Find(Text("\x82\xA2", Charset::Sjis), v, Int(1)) * Int(1); }, "3,1"},
      {[](const Expr& v) { return Call(Op::CSIZE_OP, v) * Int(1); }, "4,2"},
  };
  for (const auto& c : cases) {
    Map map;
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    const Item value = map.TextItem("Value").In(Charset::Sjis);
    const Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
    const Item word = map.TextItem("Word").In(Charset::Sjis);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const RunResult result = RunMap(map, {text + "," + other});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

// Number items of a card are numbers to the rounding functions.
TEST(ValueFunctionsOfObjects, NumberItemsAreRounded) {
  Map map;
  const Item value = map.NumberItem("Value");
  const Card in = map.Input("In", map.Delimited("Row", ",", {value}));
  const Item rounded = map.TextItem("Rounded");
  const Item cut = map.TextItem("Cut");
  const Item whole = map.TextItem("Whole");
  const Item remainder = map.TextItem("Remainder");
  map.Output("Out", map.Delimited("Words", ",", {rounded, cut, whole, remainder}),
             {{rounded, Round(in[value], Int(2))},
              {cut, Truncate(in[value], Int(1))},
              {whole, Call(Op::INT, in[value])},
              {remainder, Mod(in[value], Int(-2))}});
  const RunResult result = RunMap(map, {"-2.345"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "-2.35,-2.3,-2,-.345");
}

}  // namespace
}  // namespace nexapi::test
