/*
 * Checks the readers that recognise a date element at the front of a text: meridians, day, month
 * and era names, time zones and numbers. Each returns the bytes it consumed with the value, or
 * nothing, so a caller can step over the element and read on. Lengths are in bytes of the text's
 * own encoding, not in characters.
 */
#include "unicode/date_elements.h"

#include <string>

#include <unicode/uloc.h>

#include "charset/match_notation.h"
#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

// Positions in the table of locales. kLocaleCount lies just past its end, and the readers answer
// it with no reading.
constexpr size_t kEnglish = 0, kJapanese = 1, kFrench = 2, kGerman = 3, kSpanish = 5, kKorean = 7;
constexpr std::nullopt_t kAbsent = std::nullopt;

NameReading Name(size_t length, uint8_t number) { return {length, number}; }

class DateElementsTest : public UnicodeFixture {
 protected:
  // Runs a reader on UTF-8.
  template <typename Reader, typename... Arguments>
  auto Read(Reader reader, const char* text, Arguments... arguments) {
    // Spell turns hex in braces into raw bytes, so {C2A0} is a no-break space in UTF-8.
    return reader(In(CharSet::IcuUtf8), Spell(text), arguments...);
  }
};

TEST_F(DateElementsTest, ReadsMeridians) {
  EXPECT_EQ(Read(ICUGetMeridian, "pm!", kEnglish), Name(2, 1));
  EXPECT_EQ(Read(ICUGetMeridian, "AM", kJapanese), Name(2, 0));
  // The no-break space takes two bytes, which makes 6 in all. The next line has an ordinary space
  // instead, is matched too and takes 5.
  EXPECT_EQ(Read(ICUGetMeridian, "p.{C2A0}m.", kSpanish), Name(6, 1));
  EXPECT_EQ(Read(ICUGetMeridian, "a. m.", kSpanish), Name(5, 0));
  EXPECT_EQ(Read(ICUGetMeridian, "오후", kKorean), Name(6, 1));
  EXPECT_EQ(Read(ICUGetMeridian, "P", kEnglish), kAbsent);
  EXPECT_EQ(Read(ICUGetMeridian, "PM", kLocaleCount), kAbsent);
  EXPECT_EQ(ICUGetMeridian(In(kAbsentSet), Spell("PM"), kEnglish), kAbsent);
}

TEST_F(DateElementsTest, ReadsDaysAndMonths) {
  using enum NameForm;
  // Days count from Sunday as 1, so Monday is 2 and Saturday 7. Case does not matter, and text
  // after the name is left alone: the short form takes just 3 bytes of SUNDAY.
  EXPECT_EQ(Read(ICUGetDayNoFromName, "Monday,", kEnglish, Full), Name(6, 2));
  EXPECT_EQ(Read(ICUGetDayNoFromName, "SUNDAY", kEnglish, Short), Name(3, 1));
  EXPECT_EQ(Read(ICUGetDayNoFromName, "samedi", kFrench, Full), Name(6, 7));
  EXPECT_EQ(Read(ICUGetDayNoFromName, "Mon", kEnglish, Full), kAbsent);
  EXPECT_EQ(Read(ICUGetMonthNoFromName, "December 1", kEnglish, Full), Name(8, 12));
  EXPECT_EQ(Read(ICUGetMonthNoFromName, "january", kEnglish, Short), Name(3, 1));
  EXPECT_EQ(Read(ICUGetMonthNoFromName, "ma 1", kEnglish, Full), Name(3, 5));
  EXPECT_EQ(Read(ICUGetMonthNoFromName, "ma", kEnglish, Full), kAbsent);
  // Leading blanks are not skipped, so the caller has to place the text at the name.
  EXPECT_EQ(Read(ICUGetMonthNoFromName, " May", kEnglish, Full), kAbsent);
  // Four bytes in Latin-1, where the same name would take five in UTF-8.
  EXPECT_EQ(ICUGetMonthNoFromName(In(CharSet::LATIN1), Spell("M{C4}RZ"), kGerman, Full), Name(4, 3));
}

TEST_F(DateElementsTest, ReadsTheFourEras) {
  EXPECT_EQ(Read(ICUGetEmperorNoFromName, "Meiji45", kJapanese), Name(5, 0));
  // Eras count from 0. The long o takes two bytes, so six letters make a length of 7.
  EXPECT_EQ(Read(ICUGetEmperorNoFromName, "Taishō", kJapanese), Name(7, 1));
  EXPECT_EQ(Read(ICUGetEmperorNoFromName, "SHOWA", kJapanese), Name(5, 2));
  EXPECT_EQ(Read(ICUGetEmperorNoFromName, "Heisei", kJapanese), Name(6, 3));
  EXPECT_EQ(Read(ICUGetEmperorNoFromName, "Reiwa", kJapanese), kAbsent);
  EXPECT_EQ(Read(ICUGetEmperorNoFromName, "AD", kEnglish), kAbsent);
}

// The Japanese row names no language of its own, so ICU would fall back on the process's locale for it.
TEST_F(DateElementsTest, JapaneseNamesDoNotFollowTheProcess) {
  // Copied before the default changes, so that restoring it does not rest on the pointer ICU
  // returned.
  const std::string previous = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("de_DE", &status);
  // Both names are read under the German default, whose own names would be Montag and März, and
  // checked only after the old locale is back.
  const auto monday = Read(ICUGetDayNoFromName, "Monday", kJapanese, NameForm::Full);
  const auto march = Read(ICUGetMonthNoFromName, "March", kJapanese, NameForm::Full);
  uloc_setDefault(previous.c_str(), &status);
  EXPECT_EQ(monday, Name(6, 2));
  EXPECT_EQ(march, Name(5, 3));
}

TEST_F(DateElementsTest, ReadsZones) {
  // An offset is hours times 100 plus minutes, with the sign over both: -08:15 gives -815 and
  // -0030 gives -30. PDT gives its standard offset of -800 with the third member true. Numeric
  // readers differ in the colon and in whether minutes may be missing; leftover digits, as in
  // +053, spoil the reading.
  const struct {
    decltype(&ICUGetTimeZone) reader;
    const char* text;
    std::optional<ZoneReading> expected;
  } cases[] = {
      {ICUGetTimeZone, "est", {{3, -500}}},    {ICUGetTimeZone, "PDT", {{3, -800, true}}},
      {ICUGetTimeZone, "NZT", {{3, -1200}}},   {ICUGetTimeZone, "JST", {{3, 900}}},
      {ICUGetTimeZone, "WAT", {{3, -100}}},    {ICUGetTimeZone, "UTC", kAbsent},
      {ICUGetTimeZone, "AT", kAbsent},         {ICUGetTimeZone0, "+0530", {{5, 530}}},
      {ICUGetTimeZone0, "-0030", {{5, -30}}},  {ICUGetTimeZone0, "z", {{1, 0}}},
      {ICUGetTimeZone0, "Z1", {{1, 0}}},       {ICUGetTimeZone0, "ZP4", kAbsent},
      {ICUGetTimeZone0, "+05x0", kAbsent},     {ICUGetTimeZone0, "10530", kAbsent},
      {ICUGetTimeZone1, "+05:30", {{6, 530}}}, {ICUGetTimeZone1, "+05-30", kAbsent},
      {ICUGetTimeZone1, "+05", kAbsent},       {ICUGetTimeZone2, "+05", {{3, 500}}},
      {ICUGetTimeZone2, "+0530", {{5, 530}}},  {ICUGetTimeZone2, "+053", kAbsent},
      {ICUGetTimeZone3, "-08", {{3, -800}}},   {ICUGetTimeZone3, "-08:15", {{6, -815}}},
      {ICUGetTimeZone3, "-0815", kAbsent},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.reader, c.text), c.expected) << c.text;
  EXPECT_EQ(ICUGetTimeZone2(In(CharSet::IcuUtf16BE), Spell("{002B 0030 0035}")), (ZoneReading{6, 500}));
}

TEST_F(DateElementsTest, ReadsDigitsOfAnyScript) {
  // A reading holds bytes, value and digit count, and the last argument limits the digits. A
  // full-width 0 of 3 bytes and an Arabic 7 of 2 give 5 bytes, value 7 and 2 digits. Ten nines
  // need more than 32 bits.
  EXPECT_EQ(Read(ICUGetNumber, "123", 2u), (NumberReading{2, 12, 2}));
  EXPECT_EQ(Read(ICUGetNumber, "7x", 2u), (NumberReading{1, 7, 1}));
  EXPECT_EQ(Read(ICUGetNumber, "０٧", 4u), (NumberReading{5, 7, 2}));
  EXPECT_EQ(Read(ICUGetNumber, "9999999999", 10u), (NumberReading{10, 9999999999, 10}));
  EXPECT_EQ(Read(ICUGetNumber, "{80}1", 2u), kAbsent);
  // Full-width １２ and an ideographic space, in CII and in Shift_JIS.
  EXPECT_EQ(ICUGetNumber(In(CharSet::CII), Spell("{2331 2332 2121}"), 4u), (NumberReading{4, 12, 2}));
  EXPECT_EQ(ICUGetNumber(In(CharSet::SJIS), Spell("{8250 8251 8140}"), 4u), (NumberReading{4, 12, 2}));
}

}  // namespace
}  // namespace nexapi
