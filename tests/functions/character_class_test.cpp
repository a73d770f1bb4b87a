// ISALPHA, ISUPPER and ISLOWER in built-in sets, in the two-byte sets and in sets that ICU serves.
#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr Classify(Op test, const Expr& text) { return If(Call(test, text), Text("yes"), Text("no")); }

class CharacterClassRule : public RuleRig {};

TEST_F(CharacterClassRule, SingleByteTables) {
  EXPECT_RULES({
      {Classify(Op::ISUPPER, Text("ABC")), "yes"},
      {Classify(Op::ISUPPER, Text("ABC1")), "no"},
      {Classify(Op::ISUPPER, Text("ABc")), "no"},
      {Classify(Op::ISLOWER, Text("abc")), "yes"},
      {Classify(Op::ISLOWER, Text("abC")), "no"},
      {Classify(Op::ISALPHA, Text("aBc")), "yes"},
      {Classify(Op::ISALPHA, Text("a c")), "no"},
      {Classify(Op::ISALPHA, Decimal("12")), "no"},
      // An empty text counts as NONE, which passes no test.
      {Classify(Op::ISALPHA, Text("")), "no"},
      {Classify(Op::ISLOWER, None()), "no"},
  });
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  EXPECT_RULES(
      {
          {Classify(Op::ISUPPER, Text("\xC1\xC2\xC3", Charset::Ebcdic)), "yes"},
          {Classify(Op::ISUPPER, Text("\xC1\x81", Charset::Ebcdic)), "no"},
          {Classify(Op::ISLOWER, Text("\x81\x82", Charset::Ebcdic)), "yes"},
          {Classify(Op::ISALPHA, Text("\xC1\xF1", Charset::Ebcdic)), "no"},
          {Classify(Op::ISLOWER, Text("\xE9\xDF", Charset::Latin1)), "yes"},
          {Classify(Op::ISUPPER, Text("\xC9", Charset::Latin1)), "yes"},
      },
      sets);
}

// Characters beyond the first 256 go by their Unicode properties, and the test goes on after them.
TEST_F(CharacterClassRule, Ucs2CharactersOfEitherOrder) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  EXPECT_RULES(
      {
          {Classify(Op::ISUPPER, Text(Hex("00 41 00 42"), Charset::Ucs2Be)), "yes"},
          {Classify(Op::ISUPPER, Text(Hex("00 41 00 31"), Charset::Ucs2Be)), "no"},
          // Cyrillic capital and small A.
          {Classify(Op::ISALPHA, Text(Hex("04 10 00 61"), Charset::Ucs2Be)), "yes"},
          {Classify(Op::ISUPPER, Text(Hex("04 10 04 30"), Charset::Ucs2Be)), "no"},
          {Classify(Op::ISLOWER, Text(Hex("04 30 00 61"), Charset::Ucs2Be)), "yes"},
          // The euro sign is no letter, and digits after it are not passed over.
          {Classify(Op::ISALPHA, Text(Hex("20 AC 00 31 00 32"), Charset::Ucs2Be)), "no"},
          {Classify(Op::ISALPHA, Text(Hex("20 AC 00 61"), Charset::Ucs2Be)), "no"},
          {Classify(Op::ISUPPER, Text(Hex("41 00 10 04"), Charset::Ucs2Le)), "yes"},
          {Classify(Op::ISUPPER, Text(Hex("41 00 30 04"), Charset::Ucs2Le)), "no"},
          {Classify(Op::ISALPHA, Text(Hex("AC 20 61 00"), Charset::Ucs2Le)), "no"},
      },
      sets);
}

// In the built-in UTF-8 set a character beyond ASCII is one character, not bytes of the table.
TEST_F(CharacterClassRule, Utf8CharactersBeyondAscii) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  EXPECT_RULES(
      {
          {Classify(Op::ISALPHA, Text("\xC3\xA9t\xC3\xA9", Charset::Utf8)), "yes"},
          {Classify(Op::ISLOWER, Text("\xC3\xA9t\xC3\xA9", Charset::Utf8)), "yes"},
          {Classify(Op::ISUPPER, Text("\xC3\x89T", Charset::Utf8)), "yes"},
          {Classify(Op::ISUPPER, Text("\xC3\x89t", Charset::Utf8)), "no"},
          {Classify(Op::ISALPHA, Text("\xE2\x82\xAC"
                                      "1",
                                      Charset::Utf8)),
           "no"},
          // A byte that begins no character is no letter.
          {Classify(Op::ISALPHA, Text("a\xA9", Charset::Utf8)), "no"},
      },
      sets);
}

TEST_F(CharacterClassRule, IcuSetsByUnicodeProperties) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  EXPECT_RULES(
      {
          {Classify(Op::ISLOWER, Text("\xC3\xA9t\xC3\xA9", Charset::IcuUtf8)), "yes"},
          {Classify(Op::ISUPPER, Text("\xC3\x89TAT", Charset::IcuUtf8)), "yes"},
          {Classify(Op::ISUPPER, Text("\xC3\x89tat", Charset::IcuUtf8)), "no"},
          {Classify(Op::ISALPHA, Text("\xD0\x90\xE2\x82\xAC", Charset::IcuUtf8)), "no"},
      },
      sets);
}

}  // namespace
}  // namespace nexapi
