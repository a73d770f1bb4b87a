/*
 * Checks how literals, byte strings of codes and counted runs, are validated, measured, expanded
 * for a character set and copied. In the data, 01 starts a run with its count, 02 and 03 concern
 * white space, 04 and 05 are quotes, 06 introduces three counted parts, and 00 ends the literal.
 */
#include "charset/literal.h"

#include <gtest/gtest.h>

#include "charset/test_text.h"

namespace nexapi::test {
namespace {

using enum CharSet;

TEST(Literal, IsMeasuredAndExpanded) {
  // Of the three parts after 06, the middle one alone is expanded. GetLitLen adds that part's byte
  // count: 5 plus 1 for the last run gives 6, and a part of 8 bytes counts 8 though it expands to
  // 3.
  const struct {
    std::string_view literal, text;
    size_t length, testedLength;
  } cases[] = {
      {"", "", 0, 0},
      {"00 41", "", 0, 0},
      {"0103610002 00", "610002", 3, 3},
      {"04 01026162 05", "22 6162 22", 4, 4},
      {"010161 02 010162", "61 20 62", 3, 0},
      {"010161 03", "61", 1, 0},
      {"41 07 80 87", "41 07 80 87", 0, 0},
      {"82 84", "20 22", 0, 0},
      {"06 03010178 050103616263 0102 010164", "616263 64", 6, 0},
      {"06 00 026162 00", "6162", 2, 0},
      {"06 00 080101610201016200 00", "61 20 62", 8, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    const auto bytes = FromHex(c.literal);
    const BStr literal(bytes);
    EXPECT_TRUE(IsWellFormed(literal));
    EXPECT_EQ(Output(InterpretLiteral, literal, LiteralCharsOf(ASCII), Quote::None), FromHex(c.text));
    EXPECT_EQ(GetLitLen(literal), c.length);
    EXPECT_EQ(TestLit(literal), c.testedLength);
  }
}

TEST(Literal, CodesAreWrittenInTheTargetSet) {
  const auto bytes = FromHex("02 04 05");
  const auto expanded = [&](CharSet set, Quote open) {
    return Output(ExpandLiteral, BStr(bytes), LiteralCharsOf(set), open);
  };
  EXPECT_EQ(expanded(EBCDIC, Quote::Double), FromHex("40 7F 7F"));
  // The quote passed in decides code 05 alone; 04 is written as a double quote regardless.
  EXPECT_EQ(expanded(QEL, Quote::Single), FromHex("40 7F 7D"));
  EXPECT_EQ(expanded(kNativeUnicode, Quote::Single), FromHex("2000 2200 2700"));
  EXPECT_EQ(expanded(UNICODE, Quote::None), FromHex("0020 0022 0022"));
}

TEST(Literal, SyntaxIsCopiedWithAnAsciiSpace) {
  // Here 82 passes through unchanged, whereas InterpretLiteral turns it into a blank.
  EXPECT_EQ(Output(CopyLiteral, BStr(FromHex("01026162 02 04 05 82")), EBCDIC), FromHex("6162 20 7F 7F 82"));
  EXPECT_EQ(Output(CopyANYQ, FromHex("81 04 00 82"), LiteralCharsOf(EBCDIC)), FromHex("81 7F 00 82"));

  Buffer out;
  // The middle part holds another 06 element: its own middle gives a, the byte after it b, and the
  // outer rest c.
  EXPECT_EQ(CopyIGN(BStr(FromHex("06 0178 06 0600016100 62 00 63")), ASCII, out), 11u);
  EXPECT_EQ(AsText(out), "abc");
}

TEST(Literal, AnElementThatIsCutShortIsRefusedAndNeverRead) {
  // The last entry is complete outside, but the run inside its middle part claims five bytes that
  // the part lacks.
  for (const auto hex : {"01", "010261", "06", "060161", "06 00 00", "06 00 00 01", "06 00 020105 00"}) {
    const auto bytes = FromHex(hex);
    EXPECT_FALSE(IsWellFormed(BStr(bytes))) << hex;
    EXPECT_EQ(Output(CopyLiteral, BStr(bytes), ASCII), FromHex("")) << hex;
  }
}

}  // namespace
}  // namespace nexapi::test
