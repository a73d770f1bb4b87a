#include "validate/date_item.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/edit_string.h"
#include "mapbuilder/text.h"
#include "validate_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder::date;
using mapbuilder::Charset;
using mapbuilder::Encoded;

std::string Compiled(const std::vector<Element>& format) {
  std::string bytes;
  for (const Element& element : format) bytes += element.code;
  return bytes + '\0';
}

class DateReading : public ValidateRig {
 protected:
  void SetUp() override { Start(); }

  // The bytes that the format matches at the front of the text, with the date in is().values.dt.
  uint32_t Read(const std::vector<Element>& format, const std::string& text, CharSet set = CharSet::ASCII) {
    format_ = Compiled(format);
    is().values.currentES = AsBytes(format_);
    return ValidateDateTime(is(), 0, set, AsBytes(text), &level_, 0);
  }
  const DT& dt() { return is().values.dt; }

  std::string format_;
  LS level_;
};

struct Case {
  std::vector<Element> format;
  std::string text;
  uint32_t matched;
};

TEST_F(DateReading, MatchesWholeElementsOrNothing) {
  const std::vector<Element> mdy = {MM, "/", DD, "/", YY};
  const std::vector<Element> time = {HH24, ":", MI, Maybe(":"), SS};
  const std::vector<Case> cases = {
      {mdy, "12/31/99", 8},
      {mdy, "13/31/99", 0},
      {mdy, "12/31", 0},
      {mdy, "12/31/99 and more", 8},
      {time, "23:15", 5},
      {time, "23:15:07", 8},
      {time, "24:00", 5},
      {time, "24:01", 0},
      {time, "23:60", 0},
      {{ZeroText("0000"), HH24, ":", MI}, "00:00", 0},
      {{ZeroText("0000"), HH24, ":", MI}, "00:01", 5},
      {{HH12, AMPM}, "11PM", 4},
      {{HH24, AMPM}, "13AM", 0},
      {{HH24, AMPM}, "13pm", 4},
      {{DD}, "5", 1},
      {{D}, "05", 0},
      {{MM}, "5", 0},
      {{M}, "5", 1},
      {{CCYY, MM, DD}, "20240229", 8},
      {{CCYY, MM, DD}, "20230229", 0},
      {{CCYY, MM, DD}, "19000229", 0},
      {{DD, MON, CCYY}, "05mar2024", 9},
      {{MONTH, " ", DD}, "September 30", 12},
      {{DAY}, "wednesday", 9},
      {{DY}, "Sat", 3},
      {{Q}, "Q3", 2},
      {{Q}, "Q5", 0},
      {{W}, "07", 0},
      {{WW}, "52", 2},
      {{WW}, "53", 0},
      {{DDD}, "366", 3},
      {{DDD}, "367", 0},
      {{YY, Maybe("-"), Maybe(MM)}, "99", 2},
      {{YY, Maybe("-"), Maybe(MM)}, "99-12", 5},
      {{Maybe(HH24), ":", MI}, ":30", 3},
      {{HH24, Maybe(":"), MI}, "12:30", 5},
      {{HH24, Maybe(":"), MI}, "12", 2},
      {{HH24, Maybe(":"), MI}, "1230", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.format, c.text), c.matched) << c.text;
  }
}

TEST_F(DateReading, StoresTheParts) {
  ASSERT_EQ(Read({MM, "/", DD, "/", YY}, "12/31/99"), 8u);
  EXPECT_EQ(dt().month, 12);
  EXPECT_EQ(dt().day, 31);
  EXPECT_EQ(dt().yy, 99);
  EXPECT_FALSE(dt().hasTime());

  ASSERT_EQ(Read({HH24, ":", MI, Maybe(":"), SS}, "23:15"), 5u);
  EXPECT_EQ(dt().hour, 23);
  EXPECT_EQ(dt().minute, 15);
  EXPECT_EQ(dt().pm, 1u);
  EXPECT_FALSE(dt().timeFlags.Has(TimePart::Second));
  EXPECT_FALSE(dt().hasDate());

  ASSERT_EQ(Read({HH12, AMPM}, "11PM"), 4u);
  EXPECT_EQ(dt().hour, 11);
  EXPECT_EQ(dt().pm, 1u);

  ASSERT_EQ(Read({Fraction(1, 3)}, "5"), 1u);
  EXPECT_EQ(dt().fraction[0], '5');
  EXPECT_EQ(dt().fraction[1], 0);

  ASSERT_EQ(Read({Q}, "Q3"), 2u);
  EXPECT_EQ(dt().quarter, 3);

  ASSERT_EQ(Read({DAY}, "wednesday"), 9u);
  EXPECT_EQ(dt().dayOfWeek, 4);
}

TEST_F(DateReading, Zones) {
  struct Zone {
    std::vector<Element> format;
    std::string text;
    uint32_t matched;
    int16_t zone;
  };
  const std::vector<Zone> zones = {
      {{ZoneName}, "EST", 3, -500},
      {{ZoneName}, "nzt", 3, -1200},
      {{ZoneName}, "JST", 3, 900},
      {{ZoneName}, "AT ", 3, -200},
      {{ZoneHHMM}, "+0530", 5, 530},
      {{ZoneHHMM}, "-0800", 5, -800},
      {{ZoneHHMM}, "Z", 1, 0},
      {{ZoneHHColonMM}, "+05:30", 6, 530},
      {{ZoneHHOptionalMM}, "+05", 3, 500},
      {{ZoneHHOptionalMM}, "+0530", 5, 530},
      {{ZoneHHOptionalColonMM}, "-05", 3, -500},
      {{ZoneHHOptionalColonMM}, "-05:30", 6, -530},
      {{ZoneHHOptionalColonMM}, "-0530", 0, 0},
  };
  for (const Zone& z : zones) {
    ASSERT_EQ(Read(z.format, z.text), z.matched) << z.text;
    if (z.matched != 0) {
      EXPECT_EQ(dt().zone, z.zone) << z.text;
    }
  }
  ASSERT_EQ(Read({ZoneName}, "EDT"), 3u);
  EXPECT_EQ(dt().zone, -500);
  EXPECT_TRUE(dt().dateFlags.Has(DatePart::DaylightSaving));
  ASSERT_EQ(Read({YY, ZoneName}, "99EDT"), 5u);
  EXPECT_FALSE(dt().dateFlags.Has(DatePart::DaylightSaving));
}

TEST_F(DateReading, DefaultAndZeroTexts) {
  ASSERT_EQ(Read({DefaultText("NONE"), CCYY, MM, DD}, "NONE"), 4u);
  EXPECT_TRUE(level_.byState.Has(LevelState::DefaultMatched));
  level_ = {};
  ASSERT_EQ(Read({DefaultText("NONE"), ZeroText("00000000"), CCYY, MM, DD}, "00000000"), 8u);
  EXPECT_EQ(dt().century, 0);
  EXPECT_FALSE(level_.byState.Has(LevelState::DefaultMatched));
  EXPECT_EQ(Read({DefaultText("NONE"), CCYY, MM, DD}, "NONEX"), 0u);
}

TEST_F(DateReading, NoConverterReadsNothing) { EXPECT_EQ(Read({YY}, "12", static_cast<CharSet>(119)), 0u); }

TEST_F(DateReading, NoFormatReadsNothing) {
  is().values.currentES = {};
  EXPECT_EQ(ValidateDateTime(is(), 0, CharSet::ASCII, AsBytes(std::string("12")), nullptr, 0), 0u);
}

TEST_F(DateReading, ReadsInEveryKindOfSet) {
  struct InSet {
    CharSet set;
    Charset encoding;
  };
  for (const InSet in :
       {InSet{CharSet::EBCDIC, Charset::Ebcdic}, InSet{CharSet::UNICODE, Charset::Ucs2Be},
        InSet{CharSet::UNICODEL, Charset::Ucs2Le}, InSet{CharSet::IcuUtf16BE, Charset::IcuUtf16Be},
        InSet{CharSet::UTF8, Charset::Utf8}}) {
    const std::string slash = Encoded("/", in.encoding);
    const std::vector<Element> mdy = {MM, slash, DD, slash, YY};
    const std::string text = Encoded("12/31/99", in.encoding);
    ASSERT_EQ(Read(mdy, text, in.set), text.size()) << static_cast<int>(in.set);
    EXPECT_EQ(dt().month, 12);
    EXPECT_EQ(dt().day, 31);
    EXPECT_EQ(dt().yy, 99);
    EXPECT_EQ(Read(mdy, Encoded("13/31/99", in.encoding), in.set), 0u);
    const std::string zone = Encoded("EST", in.encoding);
    ASSERT_EQ(Read({ZoneName}, zone, in.set), zone.size());
    EXPECT_EQ(dt().zone, -500);
    const std::string day = Encoded("Friday", in.encoding);
    ASSERT_EQ(Read({DAY}, day, in.set), day.size());
    EXPECT_EQ(dt().dayOfWeek, 6);
  }
}

TEST_F(DateReading, JapaneseDigitsErasAndDays) {
  // Heisei 12 is 2000; full-width digits are read like the others.
  ASSERT_EQ(Read({EEYY}, Hex("95BD 90AC") + "12", CharSet::SJIS), 6u);
  EXPECT_EQ(dt().era, 4);
  EXPECT_EQ(dt().century, 20);
  EXPECT_EQ(dt().yy, 0);
  EXPECT_EQ(dt().eraYear, 12);
  ASSERT_EQ(Read({EY}, "H12", CharSet::SJIS), 3u);
  EXPECT_EQ(dt().eraYear, 12);
  // A year below 10 may have its leading zero, as the writer puts it.
  ASSERT_EQ(Read({EY}, "H05", CharSet::SJIS), 3u);
  EXPECT_EQ(dt().eraYear, 5);
  ASSERT_EQ(Read({EY}, "H5", CharSet::SJIS), 2u);
  EXPECT_EQ(dt().eraYear, 5);
  EXPECT_EQ(Read({EY}, "H00", CharSet::SJIS), 0u);
  EXPECT_EQ(Read({EY}, "X12", CharSet::SJIS), 0u);
  ASSERT_EQ(Read({YY}, Hex("8250 8251"), CharSet::SJIS), 4u);
  EXPECT_EQ(dt().yy, 12);
  ASSERT_EQ(Read({HH12, AMPM}, "11" + Hex("8CDF 8CE3"), CharSet::SJIS), 6u);
  EXPECT_EQ(dt().pm, 1u);
  ASSERT_EQ(Read({EEYY}, Hex("E5B9B3 E68890 EFBC91 EFBC92"), CharSet::UTF8), 12u);
  EXPECT_EQ(dt().eraYear, 12);
  // Wednesday, alone and between full-width parentheses.
  ASSERT_EQ(Read({DAY}, Hex("9085"), CharSet::SJIS), 2u);
  EXPECT_EQ(dt().dayOfWeek, 4);
  ASSERT_EQ(Read({DY}, Hex("8169 9085 816A"), CharSet::SJIS), 6u);
  EXPECT_EQ(dt().dayOfWeek, 4);
}

TEST_F(DateReading, NamesOfALanguageComeFromIcu) {
  const std::string format = Compiled({DD, " ", MONTH, " ", CCYY, " ", DAY});
  is().values.currentES = AsBytes(format);
  const std::string french = "06 mars 2024 mercredi";
  constexpr uint8_t kFrench = 2;
  ASSERT_EQ(ValidateDateTime(is(), 0, CharSet::ASCII, AsBytes(french), nullptr, kFrench), french.size());
  EXPECT_EQ(dt().month, 3);
  EXPECT_EQ(dt().dayOfWeek, 4);
  EXPECT_EQ(ValidateDateTime(is(), 0, CharSet::ASCII, AsBytes(french), nullptr, 0), 0u);
}

TEST_F(DateReading, NeverReadsPastTheText) {
  const std::string text = "12/31/99";
  const std::vector<Element> mdy = {MM, "/", DD, "/", YY};
  for (size_t cut = 0; cut + 1 < text.size(); ++cut) {
    EXPECT_EQ(Read(mdy, text.substr(0, cut)), 0u) << cut;
  }
  // The one-digit year that the last cut leaves is a year of its own.
  EXPECT_EQ(Read(mdy, text.substr(0, 7)), 7u);
}

TEST_F(DateReading, SkippedPartsGroupsAndFractions) {
  const std::vector<Element> stamp = {CCYY, MM, DD, Maybe(SecondGroup), " ", HH24, MI};
  const std::vector<Case> cases = {
      // A missing optional element lets the next ones go missing, but not a required week.
      {{YY, Maybe("-"), WW}, "99x", 0},
      {{YY, Maybe("-"), Maybe(WW)}, "99x", 2},
      // An optional second group may go missing as a whole, the text in front of it too.
      {stamp, "20240229", 8},
      {stamp, "20240229 1230", 13},
      {{CCYY, MM, DD, SecondGroup, " ", HH24, MI}, "20240229", 0},
      // At hour 24 nothing after the hour may be above zero.
      {{HH24, ":", MI, ".", Fraction(1, 3)}, "24:00.5", 0},
      {{HH24, ":", MI, ".", Fraction(1, 3)}, "24:00.0", 7},
      // ZP6 is a zone name, not the letter Z of UTC.
      {{ZoneName}, "ZP6", 3},
      {{ZoneHHMM}, "ZP6", 0},
      {{EY}, "S64", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Read(c.format, c.text), c.matched) << c.text;
  ASSERT_EQ(Read({ZoneName}, "zp6"), 3u);
  EXPECT_EQ(dt().zone, 600);
  // The digits of a fraction are kept in the map's set, whatever the set of the text.
  const std::string wide = Encoded("57", Charset::Ucs2Be);
  ASSERT_EQ(Read({Fraction(1, 3)}, wide, CharSet::UNICODE), 4u);
  EXPECT_EQ(dt().fraction[0], '5');
  EXPECT_EQ(dt().fraction[1], '7');
  EXPECT_EQ(dt().fraction[2], 0);
}

TEST_F(DateReading, QelShiftsBehindTheDateAreTaken) {
  is().match.byShift = ShiftState::Single;
  EXPECT_EQ(Read({YY}, Hex("F1F2 0E"), CharSet::QEL), 3u);
  EXPECT_EQ(is().match.byShift, ShiftState::Double);
  // After a shift-out the bytes are double-byte characters until the shift-in.
  EXPECT_EQ(Read({YY}, Hex("F1F2 0F"), CharSet::QEL), 0u);
  EXPECT_EQ(Read({YY}, Hex("0F F1F2"), CharSet::QEL), 3u);
  EXPECT_EQ(is().match.byShift, ShiftState::Single);
  // Other sets leave those bytes alone.
  EXPECT_EQ(Read({YY}, Hex("F1F2 0E"), CharSet::EBCDIC), 2u);
}

// The Japanese words of QEL and JIS stand in double-byte runs that the shifts around them open and close.
// The bytes are those that iconv's IBM930 and Python's iso2022_jp give.
TEST_F(DateReading, JapaneseWordsWithTheirShifts) {
  struct Word {
    std::vector<Element> format;
    std::string text;
    CharSet set;
    uint16_t DT::*field;
    uint16_t value;
  };
  const std::vector<Word> words = {
      // 11 午後, 午後 11, 11 午前
      {{HH12, AMPM}, "F1F1 0E45DF45E50F", CharSet::QEL, &DT::hour, 11},
      {{AMPM, HH12}, "0E45DF45E50F F1F1", CharSet::QEL, &DT::hour, 11},
      {{HH12, AMPM}, "F1F1 0E45DF45AF0F", CharSet::QEL, &DT::hour, 11},
      {{HH12, AMPM}, "3131 1B2442 38613865 1B284A", CharSet::JIS, &DT::hour, 11},
      {{AMPM, HH12}, "1B2442 38613865 1B2842 3131", CharSet::JIS, &DT::hour, 11},
      {{HH12, AMPM}, "3131 1B2442 38614130 1B284A", CharSet::JIS, &DT::hour, 11},
      // 水曜日, 水, （水）
      {{DAY}, "0E459C4BFE45620F", CharSet::QEL, &DT::dayOfWeek, 4},
      {{DAY}, "0E459C0F", CharSet::QEL, &DT::dayOfWeek, 4},
      {{DY}, "0E424D459C425D0F", CharSet::QEL, &DT::dayOfWeek, 4},
      {{DAY}, "1B2442 3F654D4B467C 1B2842", CharSet::JIS, &DT::dayOfWeek, 4},
      {{DY}, "1B2442 214A3F65214B 1B2842", CharSet::JIS, &DT::dayOfWeek, 4},
      // (水) as the date writer puts it: single-byte parentheses around a run of its own
      {{DY}, "4D 0E459C0F 5D", CharSet::QEL, &DT::dayOfWeek, 4},
      {{DY}, "28 1B2442 3F65 1B284A 29", CharSet::JIS, &DT::dayOfWeek, 4},
      {{DY}, "28 9085 29", CharSet::SJIS, &DT::dayOfWeek, 4},
      // 平成12, with full-width digits in JIS
      {{EEYY}, "0E458D45BA0F F1F2", CharSet::QEL, &DT::eraYear, 12},
      {{EEYY}, "1B2442 4A3F402E 1B284A 3132", CharSet::JIS, &DT::eraYear, 12},
      {{EEYY}, "1B2442 4A3F402E23312332 1B2842", CharSet::JIS, &DT::eraYear, 12},
  };
  for (const Word& word : words) {
    const std::string text = Hex(word.text);
    is().match.byShift = ShiftState::Single;
    ASSERT_EQ(Read(word.format, text, word.set), text.size()) << word.text;
    EXPECT_EQ(dt().*word.field, word.value) << word.text;
    EXPECT_EQ(is().match.byShift, ShiftState::Single) << word.text;
  }
  ASSERT_EQ(Read({HH12, AMPM}, Hex("F1F1 0E45DF45E50F"), CharSet::QEL), 8u);
  EXPECT_EQ(dt().pm, 1u);
  ASSERT_EQ(Read({HH12, AMPM}, Hex("3131 1B2442 38614130 1B284A"), CharSet::JIS), 12u);
  EXPECT_EQ(dt().pm, 0u);
  ASSERT_EQ(Read({EEYY}, Hex("0E458D45BA0F F1F2"), CharSet::QEL), 6u + 2u);
  EXPECT_EQ(dt().era, 4);
  EXPECT_EQ(dt().century, 20);
  EXPECT_EQ(dt().yy, 0);
  // A 24-hour time still decides the meridian, and a word that is not one leaves the shift state alone.
  EXPECT_EQ(Read({HH24, AMPM}, Hex("F1F3 0E45DF45AF0F"), CharSet::QEL), 0u);
  EXPECT_EQ(Read({HH24, AMPM}, Hex("F1F3 0E45DF45E50F"), CharSet::QEL), 8u);
  EXPECT_EQ(Read({HH12, AMPM}, Hex("F1F1 0E459C0F"), CharSet::QEL), 0u);
  bool pm = true;
  EXPECT_EQ(GetMeridian(DescriptorOf(CharSet::QEL), AsBytes(Hex("0E459C0F")), pm, is().match), 0u);
  EXPECT_EQ(is().match.byShift, ShiftState::Single);
  uint16_t day = 0;
  // An EBCDIC parenthesis inside a double-byte run is half of a character, not a parenthesis.
  EXPECT_EQ(Read({DY}, Hex("0E 4D459C5D 0F"), CharSet::QEL), 0u);
  const std::string unclosed = Hex("0E424D459C0F");
  EXPECT_EQ(
      GetDayNoFromName(DescriptorOf(CharSet::QEL), AsBytes(unclosed), DayNameForm::Short, day, is().match),
      0u);
  EXPECT_EQ(is().match.byShift, ShiftState::Single);
}

struct Getter {
  CharSet set;
  std::string text;
};

TEST(DateParts, NumbersStopAtTheirMostDigits) {
  ShiftState shift = ShiftState::Single;
  DateNumber number;
  EXPECT_EQ(GetNumber(DescriptorOf(CharSet::ASCII), AsBytes(std::string("12345")), 4, number, shift), 4u);
  EXPECT_EQ(number.value, 1234u);
  EXPECT_EQ(GetNumber(DescriptorOf(CharSet::ASCII), AsBytes(std::string("x1")), 4, number, shift), 0u);
  EXPECT_EQ(number.digits, 0u);
  const std::string le = Hex("31 00 32 00 33");
  EXPECT_EQ(GetNumber(DescriptorOf(CharSet::UNICODEL), AsBytes(le), 4, number, shift), 4u);
  EXPECT_EQ(number.value, 12u);
  // QEL: a double-byte run of full-width digits between shift-out and shift-in.
  const std::string qel = Hex("0E 42F1 42F2 0F");
  EXPECT_EQ(GetNumber(DescriptorOf(CharSet::QEL), AsBytes(qel), 4, number, shift), qel.size());
  EXPECT_EQ(number.value, 12u);
  EXPECT_EQ(shift, ShiftState::Single);
}

}  // namespace
}  // namespace nexapi
