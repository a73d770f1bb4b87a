// The arithmetic operators and the joining of texts by +. Expected numbers are Python's decimal with
// ROUND_HALF_UP.
#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

class Arithmetic : public RuleRig {};

// Each pair holds a rule and the text it must give. A quotient is rounded to ten decimals however
// long its whole part is, so 2/3 ends in 7 and 10^30/7 still keeps ten places. Sums and products
// keep every digit. A fraction below one is shown without a leading zero, as ".3".
TEST_F(Arithmetic, ExactNumbers) {
  EXPECT_RULES({
      {Int(1) + Int(2), "3"},
      {Decimal("0.1") + Decimal("0.2"), ".3"},
      {Decimal("1.05") - Decimal("2.10"), "-1.05"},
      {Decimal("99999999999999999999") + Int(1), "100000000000000000000"},
      {Decimal("123456789012345678901234567890") * Decimal("-987654321.5"),
       "-121932631186556926618655692661743636635"},
      {Int(1) / Int(3), ".3333333333"},
      {Int(2) / Int(3), ".6666666667"},
      {Int(-7) / Int(2), "-3.5"},
      {Decimal("1000000000000000000000000000000") / Int(7), "142857142857142857142857142857.1428571429"},
      {-Int(5), "-5"},
      {-(-Int(5)), "5"},
      {-Int(0), "0"},
      {Call(Op::ABS, Decimal("-2.5")), "2.5"},
      {Call(Op::ABS, Decimal("2.5")), "2.5"},
      // Texts that hold numbers are numbers to the other operators.
      {Text("7") * Text("6"), "42"},
  });
}

// Beside a number, NONE counts as zero: 5 - NONE is 5, NONE - 5 is -5 and NONE * 5 is 0. With no
// number at all, as in NONE - NONE or a sign change of NONE, the result stays NONE.
TEST_F(Arithmetic, MissingOperands) {
  EXPECT_RULES({
      {-mapbuilder::None(), kNone},
      {Call(Op::ABS, mapbuilder::None()), kNone},
      {Int(5) - mapbuilder::None(), "5"},
      {mapbuilder::None() - Int(5), "-5"},
      {Int(5) + mapbuilder::None(), "5"},
      {mapbuilder::None() * Int(5), "0"},
      {mapbuilder::None() / Int(5), "0"},
      {mapbuilder::None() - mapbuilder::None(), kNone},
      {mapbuilder::None() * mapbuilder::None(), kNone},
  });
}

// The zero comes from 1.5 - 1.5 and is then negated. The sign is read from the number itself,
// because the shown text alone need not reveal a negative zero.
TEST_F(Arithmetic, NegativeZeroIsZero) {
  const Value zero = Evaluate(-(Decimal("1.5") - Decimal("1.5")));
  ASSERT_TRUE(zero->isMP());
  EXPECT_TRUE(zero->mp.isZero());
  EXPECT_FALSE(zero->mp.isNegative());
}

TEST_F(Arithmetic, DivisionByZeroIsFlagged) {
  const Flags<MPFlag> byZero = {MPFlag::DivisionByZero, MPFlag::Overflow};
  const Value zero = Evaluate(Int(5) / Int(0));
  ASSERT_TRUE(zero->isMP());
  EXPECT_EQ(zero->mp.flags(), byZero);
  EXPECT_EQ(Shown(zero), "0");
  // A missing divisor is also taken as zero, but the Zero flag is set besides the two that a
  // literal 0 gives.
  const Value missing = Evaluate(Int(5) / mapbuilder::None());
  ASSERT_TRUE(missing->isMP());
  EXPECT_EQ(missing->mp.flags(), Flags<MPFlag>({MPFlag::DivisionByZero, MPFlag::Overflow, MPFlag::Zero}));
  // Neither division fails the rule; only the flags of the number tell of it.
  EXPECT_FALSE(is().failed());
}

TEST_F(Arithmetic, JoiningTexts) {
  // The + groups from the left, so "x" + 1 is already a text when 2 is joined, which gives "x12"
  // and not "x3". A decimal keeps its trailing zero, as in "-2.50". The long case first fills
  // exactly 256 bytes (200 + 56), then grows to 556 and 557.
  EXPECT_RULES({
      {Text("ab") + Text("cd"), "abcd"},
      {Text("1") + Text("2"), "12"},
      {mapbuilder::None() + Text("cd"), "cd"},
      {Text("ab") + mapbuilder::None(), "ab"},
      {Text("ab") + Text("cd") + Text("ef"), "abcdef"},
      // A number joined to a text is its text, never its digit values.
      {Int(12) + Text("ab"), "12ab"},
      {Text("ab") + Decimal("-2.50"), "ab-2.50"},
      {Text("x") + Int(1) + Int(2), "x12"},
      // Across the 256 bytes of a buffer's first slot.
      {Text(std::string(200, 'a')) + Text(std::string(56, 'b')) + Text(std::string(300, 'c')) + Text("d"),
       std::string(200, 'a') + std::string(56, 'b') + std::string(300, 'c') + "d"},
  });
}

TEST_F(Arithmetic, ResultIsNoInputObject) {
  // Even a result of four bytes must have its own buffer, neither held inline nor tied to an
  // operand.
  const Value sum = Evaluate(Text("ab") + Text("cd"));
  EXPECT_FALSE(sum->diaddr);
  EXPECT_FALSE(sum->isInline());
  EXPECT_FALSE(sum->isNumeric());
  EXPECT_TRUE(sum->ownsBuffer());
}

TEST_F(Arithmetic, JoiningBringsTheRightIntoTheLeftsSet) {
  // The flag lets each literal keep its own set; EBCDIC C1 C2 is "AB".
  const Value ascii = Evaluate(Text("ab", Charset::Ascii) + Text("\xC1\xC2", Charset::Ebcdic),
                               {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(ascii->charset, CharSet::ASCII);
  EXPECT_EQ(Shown(ascii), "abAB");
  const Value ebcdic = Evaluate(Text("\xC1", Charset::Ebcdic) + Text("b", Charset::Ascii),
                                {mapbuilder::MapFlag::LiteralsCarryCharset});
  // The left set decides here too: ASCII "b" becomes EBCDIC 82.
  EXPECT_EQ(ebcdic->charset, CharSet::EBCDIC);
  EXPECT_EQ(Shown(ebcdic), "\xC1\x82");
  const Value fromUnicode =
      Evaluate(Text("ab", Charset::Ascii) + Text(std::string("c\0d\0", 4), Charset::IcuUtf16Le),
               {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(fromUnicode->charset, CharSet::ASCII);
  EXPECT_EQ(Shown(fromUnicode), "abcd");
  const Value intoUnicode = Evaluate(Text("a", Charset::IcuUtf8) + Text("\xC2\x81", Charset::Ebcdic),
                                     {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(intoUnicode->charset, CharSet::IcuUtf8);
  EXPECT_EQ(Shown(intoUnicode), "aBa");
  // A text of mixed sets takes the other's bytes as they are, and the join is mixed too.
  const auto mixed = static_cast<Charset>(CharSet::MIXED);
  const Value joinedMixed = Evaluate(Text("\xC1", Charset::Ebcdic) + Text("b\x81", mixed),
                                     {mapbuilder::MapFlag::LiteralsCarryCharset});
  // The byte 62 stays as it is; converted to EBCDIC it would have become 82.
  EXPECT_EQ(joinedMixed->charset, CharSet::MIXED);
  EXPECT_EQ(Shown(joinedMixed), "\xC1\x62\x81");
  // Two double-byte runs that meet become one.
  const Value qel = Evaluate(Text("\x0E\x42\xC1\x0F", Charset::Qel) + Text("\x0E\x42\xC2\x0F", Charset::Qel),
                             {mapbuilder::MapFlag::LiteralsCarryCharset});
  // The 0F that closes the first run and the 0E that opens the second are dropped, so eight bytes
  // become six.
  EXPECT_EQ(qel->charset, CharSet::QEL);
  EXPECT_EQ(Shown(qel), "\x0E\x42\xC1\x42\xC2\x0F");
}

}  // namespace
}  // namespace nexapi
