/*
 * Converts compiled number and date formats from one character set to another and compares the
 * bytes. Number and Date share a conversion cache and a scratch buffer within a test and return
 * hex, or "failed" when no result comes back. The cases check that only embedded texts and their
 * lengths change.
 */
#include "value/format_conversion.h"

#include <string>

#include <gtest/gtest.h>

#include "value/date_format_compiler.h"
#include "value/hex.h"

namespace nexapi {
namespace {

using enum CharSet;

class FormatConversion : public testing::Test {
 protected:
  std::string Number(ByteView bytes, CharSet from, CharSet to) {
    const auto result =
        FixNEStrCS({bytes, DefaultTextLength::TwoBytes}, {to, cache_}, {from, cache_}, scratch_);
    // The bytes are copied into a string at once, so a result does not depend on the scratch
    // buffer, which the next conversion uses again.
    return result ? ToHex(result->bytes()) : "failed";
  }
  std::string Date(ByteView bytes, CharSet from, CharSet to) {
    const auto result = FixDTEStrCS(DTEStr(bytes), {to, cache_}, {from, cache_}, scratch_);
    return result ? ToHex(result->bytes()) : "failed";
  }

 private:
  ICUCACHE cache_;
  Buffer scratch_;
};

std::string Repeated(std::string_view text, size_t count) {
  std::string result;
  while (count-- > 0) result += text;
  return result;
}

// In the third case the first 2C stays, because it is not part of a text, while the second becomes
// the EBCDIC comma 6B. Going to UNICODE doubles a text, so its length byte changes too: 05 01 2D
// becomes 05 02 00 2D.
TEST_F(FormatConversion, ChangesOnlyTheTextsOfANumberFormat) {
  const struct {
    CharSet from, to;
    const char *format, *expected;
  } cases[] = {
      {ASCII, EBCDIC, "05 01 2D 0E 01 2E 00", "05 01 60 0E 01 4B 00"},
      {SJIS, EBCDIC, "05 01 2D 00", "05 01 60 00"},
      {ASCII, EBCDIC, "03 05 00 09 00 2C 01 2C 14 00 15 00", "03 05 00 09 00 2C 01 6B 14 00 15 00"},
      {ASCII, UNICODE, "01 03 00 4E 2F 41 05 01 2D 00", "01 06 00 00 4E 00 2F 00 41 05 02 00 2D 00"},
      {ASCII, IcuUtf16, "05 01 2D 00", "05 02 00 2D 00"},
      {ASCII, MIXED, "05 01 2D 00", "05 01 2D 00"},
  };
  for (const auto& c : cases) EXPECT_EQ(Number(FromHex(c.format), c.from, c.to), c.expected);
}

TEST_F(FormatConversion, GivesTheStaticNumberFormatsOfEachSet) {
  for (const CharSet set : {ASCII, EBCDIC, UNICODE, UNICODEL, UTF8}) {
    EXPECT_EQ(Number(ToNumberESA.bytes(), ASCII, set), ToHex(ToNumberStrings(set)->bytes()));
  }
}

TEST_F(FormatConversion, FailsWhenATextOutgrowsItsLength) {
  // The length is one byte and ends at 255. Here 64 characters of four bytes make 256, as do 128
  // characters of two bytes in the next line.
  EXPECT_EQ(Number(FromHex("05 40 " + Repeated("2D ", 64) + "00"), ASCII, IcuUtf32), "failed");
  EXPECT_EQ(Date(FromHex("1E 80 " + Repeated("30 ", 128) + "00"), ASCII, UNICODE), "failed");
}

TEST_F(FormatConversion, ChangesOnlyTheTextsOfADateFormat) {
  // The digits 31 33 after 53 are a range, not text, and stay the same in EBCDIC.
  EXPECT_EQ(Date(FromHex("01 01 2D 1E 01 30 11 C1 2E 53 31 33 00"), ASCII, EBCDIC),
            "01 01 60 1E 01 F0 11 C1 4B 53 31 33 00");
}

TEST_F(FormatConversion, SplitsLiteralsBetweenCharacters) {
  // E0 is an optional literal of 32 bytes. In UNICODE it needs 64, one more than a piece can hold,
  // so 31 characters go into FE and the last into C2, both still optional.
  EXPECT_EQ(Date(FromHex("09 E0 " + Repeated("2E ", 32) + "00"), ASCII, UNICODE),
            "09 FE " + Repeated("00 2E ", 31) + "C2 00 2E 00");

  // The compiler cuts the last of these two-byte letters in half.
  Buffer compiled;
  // The 64 bytes are compiled as pieces of 63 and 1, so the conversion has to join them before it
  // can read the last letter.
  ASSERT_TRUE(ExtToDTString(AsBytes("{DD}" + Repeated("\xC3\xA9", 32) + "{MM}"), compiled));
  EXPECT_EQ(Date(compiled.view(), IcuUtf8, LATIN1), "09 1D A0 " + Repeated("E9 ", 32) + "06 00");
}

}  // namespace
}  // namespace nexapi
