/*
 * Compiles textual date formats into their coded bytes and walks over such bytes element by
 * element. Most cases go through Compile, which turns the result into hex, so that a whole
 * compiled format is compared as one string. The formats kept as constants are held against the
 * same compiler, which ties the two together. The last test works on hand-written bytes instead,
 * to reach layouts and cut-off inputs directly.
 */
#include "value/date_format.h"

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "value/date_format_compiler.h"
#include "value/hex.h"

namespace nexapi {
namespace {

std::string Compile(std::string_view format) {
  Buffer out;
  // Whatever a failed compilation leaves in the buffer is appended to the word, so a plain
  // "refused" also proves that the buffer stayed empty.
  return ExtToDTString(AsBytes(format), out) ? ToHex(out.view()) : "refused" + ToHex(out.view());
}

// A literal is one byte, 0x80 plus its length, followed by its text: "T1" becomes 82 54 31. An
// opening bracket adds 0x40 to the code that follows, which turns 0F into 4F. Digit ranges are
// stored as 0x30 plus the number, so 0-15 becomes 30 3F. A zero byte ends the format.
TEST(DateFormatCompiler, Compiles) {
  // The texts are std::string because one of them contains a zero byte, at which the compiler
  // stops: only DD is compiled from it.
  const std::pair<std::string, const char*> cases[] = {
      {"", "00"},
      {"{MM/DD/YY}", "06 81 2F 09 81 2F 03 00"},
      {"mm/dd/yy", "06 81 2F 09 81 2F 03 00"},
      {std::string("DD\0x", 4), "09 00"},
      {"YYYYMonthMONMMMDDDDayDYDDQD", "03 03 04 05 06 07 08 17 18 09 19 0A 00"},
      {"CCYYEEYYEYQWwWZZZ+/-ZZZZ-+/-ZZ:ZZ", "02 1B 1C 19 1F 1A 16 15 81 2D 20 00"},
      {"{H24MS}{H12}{AM/PM HH12:MM}", "0E 10 12 1D 0C 14 81 20 0B 81 3A 0F 00"},
      {"{HH24:MM:SS[.1-3]}", "0D 81 3A 0F 81 3A 11 81 2E 53 31 33 00"},
      {"{SS0-15}{SS2-}", "11 13 30 3F 1D 11 13 32 30 00"},
      {"{MMDD}[/{HH24MM}]", "06 09 5D 81 2F 0D 0F 00"},
      {"{DD}T1{HH24[MM}", "09 1D 82 54 31 0D 4F 00"},
      {"{MM}-{DD}-{YY}", "06 1D 81 2D 09 81 2D 03 00"},
      // Seconds turn the last month into minutes, unless an hour came between.
      {"{MM:SS}", "0F 81 3A 11 00"},
      {"{[MM]/M}{SS}", "4F 81 2F 07 1D 11 00"},
      {"{M/DD}{SS}", "10 81 2F 09 1D 11 00"},
      {"{MMHH24}{SS}", "06 0D 1D 11 00"},
      {"{MM/M/MM}{SS}{S}{SS}", "0F 81 2F 10 81 2F 0F 1D 11 12 11 00"},
      {"{MM/MM}{HH24}{SS}", "06 81 2F 06 1D 0D 11 00"},
      // Escapes.
      {"{MM<NL>DD}", "06 82 0D 0A 09 00"},
      {"{MM<null><SO><SOH><BELL><SP><KSP>DD}", "06 86 00 0E 01 07 20 20 09 00"},
      {"{MM<<2F>><<e9>>DD}", "06 82 2F E9 09 00"},
      {"{MM</>DD}", "06 83 3C 2F 3E 09 00"},
      {"MM<<<CR><", "06 84 3C 3C 0D 3C 00"},
  };
  for (const auto& [format, expected] : cases) EXPECT_EQ(Compile(format), expected) << format;
}

// The limits lie right beside accepted cases: a range up to 16 digits is refused here, while 0-15
// compiles above. The range starting at 99999999999 checks a number that does not fit in 32 bits.
TEST(DateFormatCompiler, Refuses) {
  for (const char* format : {"{}",           "{MM",
                             "{MM{DD}}",     "MM]",
                             "YYY",          "{MMx}",
                             "MM\xE9",       "MM+/-Z",
                             "/MM",          "{MM/[/DD]}",
                             "{MM/DD/}",     "{MMDD}/",
                             "{HH24MMM}",    "{HH24HH12}",
                             "{HH24SS}",     "{HH12:MM AM/PM:SS}",
                             "{AM/PM MM}",   "{SSMM}",
                             "{MM1-3}",      "{SS.1}",
                             "{SS.1-16}",    "{SS.99999999999-1}",
                             "{SS.1-3.1-3}", "MM<<2F>"}) {
    EXPECT_EQ(Compile(format), "refused") << format;
  }
}

TEST(DateFormatCompiler, SplitsLongLiterals) {
  const std::string dots(120, '.');
  // The length of a literal has six bits, so one piece holds at most 63 bytes. The 120 dots become
  // BF with 63 of them and B9 with the other 57.
  EXPECT_EQ(Compile("DD" + dots),
            ToHex(AsBytes("\x09\xBF" + dots.substr(0, 63) + "\xB9" + dots.substr(63))) + " 00");
  // Here the literal has 121 characters, one more than the longest that is accepted above.
  EXPECT_EQ(Compile("DD." + dots), "refused");
  EXPECT_EQ(Compile("{DD}." + dots + "{MM}"), "refused");
}

// The room must be larger than the format, which then tells the size it needs.
TEST(DateFormatCompiler, ReportsTheSizeThatFixedRoomLacks) {
  std::array<uint8_t, 8> room{};
  // The compiled format takes three bytes, yet room for three is refused and room for four
  // accepted. The needed size comes back negated, which keeps it apart from a length that was
  // written.
  EXPECT_EQ(ExtToDTString(AsBytes("{MMDD}"), std::span(room).first(3)), -3);
  EXPECT_EQ(room[0], 0);
  EXPECT_EQ(ExtToDTString(AsBytes("{MMDD}"), std::span(room).first(4)), 3);
  EXPECT_EQ(ToHex(std::span(room).first(3)), "06 09 00");
  EXPECT_EQ(ExtToDTString(AsBytes("{MM/DD/YY}"), room), -8);
  // A bad format gives no value at all, so the caller can tell it from a lack of room.
  EXPECT_EQ(ExtToDTString(AsBytes("{}"), room), std::nullopt);
}

TEST(DateFormat, StaticFormatsAreWhatTheirTextsCompileTo) {
  const std::pair<DTEStr, const char*> cases[] = {
      {CurrentDateES, "{MM/DD/YY}"}, {CurrentTimeES, "{HH24:MM:SS}"}, {CurrentDTES, "{CCYYMMDDHH24MMSS}"},
      {STextToDateES, "{YYMMDD}"},   {LTextToDateES, "{CCYYMMDD}"},   {STextToTimeES, "{HH24MM}"},
      {LTextToTimeES, "{HH24MMSS}"},
  };
  for (const auto& [format, text] : cases) EXPECT_EQ(ToHex(format.bytes()), Compile(text));
}

TEST(DateFormat, StepsOverEveryLayoutAndNeverPastItsEnd) {
  // The zero byte inside the first text must not end the walk. C2 is an optional literal of two
  // bytes, 0x80 plus 0x40 plus 2, and 53 31 33 is an optional range of one to three digits.
  const std::vector<uint8_t> bytes = FromHex("01 02 00 41 1E 01 30 40 11 C2 00 2E 53 31 33 00");
  std::vector<DateElement> elements;
  for (const DateElement& element : DTEStr(bytes)) elements.push_back(element);
  ASSERT_EQ(elements.size(), 6u);
  EXPECT_EQ(ToHex(elements[0].text), "00 41");
  EXPECT_EQ(elements[1].code, DateCode::ZeroDateText);
  EXPECT_EQ(elements[2].code, DateCode::OptionalFromHere);
  EXPECT_TRUE(elements[4].code == DateCode::Literal && elements[4].optional);
  EXPECT_EQ(ToHex(elements[4].text), "00 2E");
  EXPECT_EQ(std::tuple(elements[5].minDigits, elements[5].maxDigits), std::tuple(1, 3));

  for (size_t length = 0; length <= bytes.size(); ++length) {
    // Every prefix gets a buffer of exactly its own length, so reading past the end leaves the
    // allocation, where a memory checker can notice it.
    const std::vector<uint8_t> cut(bytes.data(), bytes.data() + length);
    EXPECT_EQ(IsWellFormed(DTEStr(cut)), length == bytes.size()) << length;
  }
}

}  // namespace
}  // namespace nexapi
