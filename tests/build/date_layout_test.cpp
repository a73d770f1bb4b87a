#include "build/date_layout.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/edit_string.h"
#include "mapbuilder/text.h"
#include "validate/date_item.h"
#include "validate/validate_rig.h"
#include "value/date_format_compiler.h"

namespace nexapi {
namespace {

using namespace mapbuilder::date;
using mapbuilder::Charset;
using mapbuilder::Encoded;
using mapbuilder::Hex;

std::string Compiled(const std::vector<Element>& format) {
  std::string bytes;
  for (const Element& element : format) bytes += element.code;
  return bytes + '\0';
}

// A format as rules write it, such as {HH24:MM[:SS]}.
std::string Format(const std::string& format) {
  Buffer out;
  EXPECT_TRUE(ExtToDTString(AsBytes(format), out)) << format;
  return std::string(out.view().begin(), out.view().end());
}

struct Written {
  std::string text;
  bool valid;
};

class DateWriting : public ValidateRig {
 protected:
  void SetUp() override { Start(); }

  // The record that the reader makes of the text.
  DT Read(const std::string& format, const std::string& text, CharSet set = CharSet::ASCII,
          uint8_t language = 0) {
    is().values.currentES = AsBytes(format);
    const uint32_t matched = ValidateDateTime(is(), 0, set, AsBytes(text), nullptr, language);
    EXPECT_EQ(matched, text.size()) << "reading in set " << static_cast<int>(set) << ": " << text;
    return is().values.dt;
  }
  DT Read(const char* format, const std::string& text) { return Read(Format(format), text); }

  Written Write(const std::string& format, DT& dt, DateLayout layout = {}) {
    Buffer out;
    const DateText result = WriteDateText(dt, DTEStr(AsBytes(format)), layout, is().icu, out);
    return {std::string(out.view().begin(), out.view().end()), result.valid};
  }
};

struct Case {
  const char* readFormat;
  std::string readText;
  const char* writeFormat;
  std::string written;
  bool valid = true;
};

TEST_F(DateWriting, ElementsAndAbsentParts) {
  const std::vector<Case> cases = {
      {"{CCYYMMDD}", "20240131", "{MM/DD/YY}", "01/31/24"},
      {"{CCYYMMDD}", "20240131", "{DDD CCYY M/D}", "031 2024 1/31"},
      {"{CCYYMMDD}", "20241231", "{Q W WW}", "Q4 52 52"},
      {"{CCYYMMDD}", "20240105", "{W/WW}", "1/01"},
      // An optional time part takes the literal before it along; an optional date part keeps it.
      {"{HH24:MM}", "13:45", "{HH24:MM[:SS]}", "13:45"},
      {"{CCYY}", "2024", "{CCYY[-MM]}", "2024-"},
      {"{CCYY}", "2024", "{CCYY[-MM]-DD}", "2024--"},
      {"{CCYY}", "2024", "{CCYY-MM}", "2024-##", false},
      // An optional element that was written keeps its text from a later drop.
      {"{CCYYMMDD}", "20240131", "{MM/[DD][H24]}", "01/31"},
      // Twelve-hour and 24-hour clocks.
      {"{HH24:MM}", "00:30", "{HH12:MM}", "12:30"},
      {"{HH12:MM AM/PM}", "12:00 AM", "{HH24:MM}", "00:00"},
      {"{HH12:MM AM/PM}", "12:00 PM", "{HH24:MM}", "12:00"},
      {"{HH12:MM AM/PM}", "03:00 PM", "{H24:MM AM/PM}", "15:00 PM"},
      {"{HH24:MM}", "03:07", "{H24:M}", "3:7"},
      {"{HH24:MM}", "24:00", "{HH12:MM AM/PM}", "12:00 PM"},
      {"{HH24:MM}", "00:00", "{HH12:MM AM/PM}", "12:00 AM"},
      {"{HH24:MM}", "12:30", "{HH24:MM}", "12:30"},
      {"{HH24:MM}", "12:30", "{HH12:MM AM/PM}", "12:30 PM"},
      {"{HH24:MM}", "15:00", "{AM/PM}", "PM"},
      // An hour read from a 12-hour field without AM or PM is no hour of the 24-hour clock.
      {"{HH12:MM}", "03:00", "{HH24:MM}", "##:00", false},
      {"{HH12:MM}", "03:00", "{HH24:MM AM/PM}", "##:00 ##", false},
      // A date alone is its midnight; a time alone has no date.
      {"{CCYYMMDD}", "20240131", "{CCYYMMDDHH24MMSS}", "20240131000000"},
      {"{HH24}", "13", "{HH24:MM:SS.3-3}", "13:00:00.000"},
      {"{MM:SS}", "45:10", "{HH24:MM:SS}", "##:45:10", false},
      {"{HH24:MM:SS}", "13:45:10", "{CCYYMMDDHH24MMSS}", "########134510", false},
      {"{HH24:MM:SS}", "13:45:10", "{YY MONTH MON}", "## ######### ###", false},
      // Zones.
      {"{HH24:MM+/-ZZZZ}", "12:00-0500", "{+/-ZZZZ|+/-ZZ:ZZ|ZZZ}", "-0500|-05:00|EST"},
      {"{HH24:MM+/-ZZZZ}", "12:00+0530", "{+/-ZZ:ZZ}", "+05:30"},
      {"{HH24:MM ZZZ}", "12:00 EDT", "{ZZZ +/-ZZZZ}", "EDT -0500"},
      {"{HH24:MM}", "12:00", "{HH24:MM +/-ZZZZ}", "12:00 #####", false},
      {"{HH24:MM}", "12:00", "{HH24:MM[ +/-ZZZZ]}", "12:00"},
      // Fractions are completed to their minimum, and cut to their maximum.
      {"{HH24:MM:SS.1-9}", "10:11:12.5", "{HH24:MM:SS.3-6}", "10:11:12.500"},
      {"{HH24:MM:SS.1-9}", "10:11:12.1234567", "{SS.1-4}", "12.1234"},
      {"{HH24:MM:SS}", "10:11:12", "{SS.2-4}", "12.00"},
      {"{HH24:MM}", "10:11", "{HH24:MM[:SS[.1-3]]}", "10:11"},
      // Names.
      {"{CCYYMMDD}", "20240215", "{MONTH|MON|DAY|DY}", "February|Feb|Thursday|Thu"},
      {"{CCYYMMDD}", "20240131", "{DAY DY}", "Wednesday Wed"},
      {"{CCYYMMDD}", "16000131", "{DAY|DY}", "#########|###"},
      {"{HH24:MM}", "15:00", "{HH12 AM/PM}", "03 PM"},
      {"{HH24:MM}", "09:00", "{HH12[ AM/PM]}", "09 AM"},
      {"{CCYYMMDD}", "19890108", "{EY}", "H01"},
      {"{CCYYMMDD}", "18000108", "{EY}", "###"},
  };
  for (const Case& c : cases) {
    DT dt = Read(c.readFormat, c.readText);
    const Written out = Write(Format(c.writeFormat), dt);
    EXPECT_EQ(out.text, c.written) << c.writeFormat << " of " << c.readText;
    EXPECT_EQ(out.valid, c.valid) << c.writeFormat << " of " << c.readText;
  }
}

TEST_F(DateWriting, ZoneNamesByOffset) {
  const std::vector<std::pair<std::string, std::string>> zones = {
      {"+0000", "GMT"}, {"+0100", "CET"}, {"+0900", "JST"},
      {"-1200", "NZT"}, {"+1200", "NZT"}, {"-0800", "PST"},
  };
  for (const auto& [offset, zoneName] : zones) {
    DT dt = Read("{+/-ZZZZ}", offset);
    EXPECT_EQ(Write(Format("{ZZZ}"), dt).text, zoneName) << offset;
  }
  // Offsets of a day or more, which the reader lets pass, have no name.
  for (const char* offset : {"+2500", "-9900", "-2500", "+2400", "-2400"}) {
    DT far = Read("{+/-ZZZZ}", offset);
    const Written written = Write(Format("{ZZZ}"), far);
    EXPECT_EQ(written.text, "###") << offset;
    EXPECT_FALSE(written.valid) << offset;
  }
  // Less than an hour east of Greenwich is Greenwich.
  DT near = Read("{+/-ZZZZ}", "+0030");
  EXPECT_EQ(Write(Format("{ZZZ}"), near).text, "GMT");
}

TEST_F(DateWriting, ZonesWithOptionalMinutes) {
  DT dt = Read("{+/-ZZZZ}", "-0500");
  EXPECT_EQ(Write(Compiled({ZoneHHOptionalMM, "|", ZoneHHOptionalColonMM}), dt).text, "-05|-05");
  dt = Read("{+/-ZZZZ}", "+0530");
  EXPECT_EQ(Write(Compiled({ZoneHHOptionalMM, "|", ZoneHHOptionalColonMM}), dt).text, "+0530|+05:30");
  DT none = Read("{HH24}", "12");
  const Written marks = Write(Compiled({ZoneHHOptionalMM, "|", ZoneHHOptionalColonMM}), none);
  EXPECT_EQ(marks.text, "###|###");
  EXPECT_FALSE(marks.valid);
}

TEST_F(DateWriting, RecordTakesTheComputedParts) {
  DT dt = Read("{CCYYMMDD HH24:MM:SS.1-3}", "20240301 13:05:00.5");
  ASSERT_EQ(dt.dayOfYear, 0);
  EXPECT_EQ(Write(Compiled({DDD, " ", Q, " ", WW, " ", HH12, " ", H12, " ", HH24, " ", H24, " ", SS, ".",
                            Fraction(3, 6)}),
                  dt)
                .text,
            "061 Q1 09 01 1 13 13 00.500");
  EXPECT_EQ(dt.dayOfYear, 61);  // Python: date(2024, 3, 1).timetuple().tm_yday
  EXPECT_EQ(dt.quarter, 1);
  EXPECT_EQ(dt.pm, 1u);
  EXPECT_EQ(std::string(dt.fraction.begin(), dt.fraction.begin() + 4), std::string("500\0", 4));
  // A minimum wider than the record's ten digits is met in the text alone.
  EXPECT_EQ(Write(Compiled({Fraction(12, 15)}), dt).text, "500000000000");
  EXPECT_EQ(std::string(dt.fraction.begin(), dt.fraction.end()), "5000000000");
}

TEST_F(DateWriting, DefaultAndZeroDateTexts) {
  const std::string format = Compiled({DefaultText("NONE"), ZeroText("00000000"), CCYY, MM, DD});
  DT none = DT::Blank();
  EXPECT_EQ(Write(format, none, {.valueIsNone = true}).text, "NONE");
  DT zero = Read("{HH24:MM:SS}", "00:00:00");
  EXPECT_EQ(Write(format, zero).text, "00000000");
  DT date = Read("{CCYYMMDD}", "20240131");
  EXPECT_EQ(Write(format, date).text, "20240131");
}

TEST_F(DateWriting, NothingToWrite) {
  DT blank = DT::Blank();
  const Written empty = Write(Format("{CCYYMMDD}"), blank);
  EXPECT_EQ(empty.text, "");
  EXPECT_TRUE(empty.valid);
  DT dt = Read("{CCYYMMDD}", "20240131");
  EXPECT_EQ(Write(std::string(1, '\0'), dt).text, "");
}

TEST_F(DateWriting, ZeroYearOfTheMap) {
  DT dt{};
  dt.dateFlags = {DatePart::Century, DatePart::Year, DatePart::Month, DatePart::Day};
  dt.month = dt.day = 1;
  DT copy = dt;
  EXPECT_EQ(Write(Format("{CCYYMMDD}"), dt).text, "00000101");
  const Written missing = Write(Format("{CCYYMMDD}"), copy, {.zeroYearIsMissing = true});
  EXPECT_EQ(missing.text, "########");
  EXPECT_FALSE(missing.valid);
  EXPECT_FALSE(copy.dateFlags.Has(DatePart::Month));
}

TEST_F(DateWriting, BrokenRecordsWriteMarks) {
  // Parts that no reading gives, as a record from elsewhere may hold them.
  DT dt = Read("{CCYYMMDD}", "20240131");
  dt.month = 13;
  Written out = Write(Format("{MONTH|MON}"), dt);
  EXPECT_EQ(out.text, "#########|###");
  EXPECT_FALSE(out.valid);
  dt = Read("{CCYYMMDD}", "20240131");
  dt.eraYear = 120;
  out = Write(Format("{EY}"), dt);
  EXPECT_EQ(out.text, "H##");
  EXPECT_FALSE(out.valid);
}

// Written in one set, read back in that set to the same date.
TEST_F(DateWriting, ReadsBackInEverySet) {
  struct InSet {
    CharSet set;
    Charset encoding;
  };
  const DT source = Read("{CCYYMMDD HH24:MM:SS.1-3 +/-ZZZZ}", "20240131 15:04:05.250 -0330");
  for (const InSet in :
       {InSet{CharSet::ASCII, Charset::Ascii}, InSet{CharSet::EBCDIC, Charset::Ebcdic},
        InSet{CharSet::UNICODE, Charset::Ucs2Be}, InSet{CharSet::UNICODEL, Charset::Ucs2Le},
        InSet{CharSet::UTF8, Charset::Utf8}, InSet{CharSet::LATIN1, Charset::Latin1},
        InSet{CharSet::EUC, Charset::Euc}, InSet{CharSet::SJIS, Charset::Sjis},
        InSet{CharSet::QEL, Charset::Qel}, InSet{CharSet::JIS, Charset::Jis},
        InSet{CharSet::IcuUtf8, Charset::IcuUtf8}, InSet{CharSet::IcuUtf16BE, Charset::IcuUtf16Be},
        InSet{CharSet::IcuUtf16LE, Charset::IcuUtf16Le}}) {
    const auto lit = [&](const char* text) { return Element(Encoded(text, in.encoding)); };
    // QEL writes a month name as its number, which the reader does not take for a name; the reader does not
    // know the words for AM and PM of the sets with shifts.
    const bool shifted = in.set == CharSet::QEL || in.set == CharSet::JIS;
    const Element month = in.set == CharSet::QEL ? Element(MM) : Element(MON);
    std::vector<Element> elements = {DAY,      lit(" "), DD,
                                     lit(" "), month,    lit(" "),
                                     CCYY,     lit(" "), shifted ? HH24 : HH12,
                                     lit(":"), MI,       lit(":"),
                                     SS,       lit("."), Fraction(3, 3),
                                     lit(" ")};
    if (!shifted) elements.insert(elements.end(), {AMPM, lit(" ")});
    elements.push_back(ZoneHHColonMM);
    const std::string format = Compiled(elements);
    DT dt = source;
    const Written out = Write(format, dt, {.set = in.set});
    EXPECT_TRUE(out.valid) << static_cast<int>(in.set);
    if (in.set == CharSet::ASCII) {
      EXPECT_EQ(out.text, "Wednesday 31 Jan 2024 03:04:05.250 PM -03:30");
    }
    const DT back = Read(format, out.text, in.set);
    EXPECT_EQ(back.century * 100 + back.yy, 2024) << static_cast<int>(in.set);
    EXPECT_EQ(back.month, 1);
    EXPECT_EQ(back.day, 31);
    EXPECT_EQ(back.hour % 12 + (back.pm ? 12 : 0), 15);
    EXPECT_EQ(back.minute, 4);
    EXPECT_EQ(back.second, 5);
    EXPECT_EQ(std::string(back.fraction.begin(), back.fraction.begin() + 3), "250");
    EXPECT_EQ(back.zone, -330);
    EXPECT_EQ(back.dayOfWeek, 4);
  }
}

TEST_F(DateWriting, WidenedSetsAndEbcdic) {
  DT dt = Read("{CCYYMMDD HH24}", "20240215 15");
  const std::string format = Compiled({MON, Encoded(" ", Charset::Ucs2Be), HH12, AMPM});
  EXPECT_EQ(Write(format, dt, {.set = CharSet::UNICODE}).text, Encoded("Feb 03PM", Charset::Ucs2Be));
  EXPECT_EQ(Write(Compiled({MON, HH12, AMPM}), dt, {.set = CharSet::UNICODEL}).text,
            Encoded("Feb03PM", Charset::Ucs2Le));
  EXPECT_EQ(Write(Compiled({MON, HH12, AMPM}), dt, {.set = CharSet::EBCDIC}).text,
            Hex("C6 85 82 F0 F3 D7 D4"));
  // CII widens with 0x23, and QEL writes the month's number for its name.
  EXPECT_EQ(Write(Compiled({YY}), dt, {.set = CharSet::CII}).text, Hex("23 32 23 34"));
  EXPECT_EQ(Write(Compiled({MONTH, MON}), dt, {.set = CharSet::QEL}).text, Hex("F0 F2 F0 F2"));
  // The map's own set, here EBCDIC, writes with that set's tables.
  ICUCACHE ebcdicMap(CharSet::EBCDIC);
  Buffer native;
  WriteDateText(dt, DTEStr(AsBytes(Compiled({YY, MON}))), {.set = CharSet::NATIVE}, ebcdicMap, native);
  EXPECT_EQ(std::string(native.view().begin(), native.view().end()), Hex("F2 F4 C6 85 82"));
}

TEST_F(DateWriting, JapaneseWords) {
  DT dt = Read("{CCYYMMDD HH24}", "19890108 15");
  dt.dayOfWeek = 0;
  const DateLayout sjis = {.set = CharSet::SJIS, .language = 1};
  // Python: "平成01".encode("shift_jis"), "(日)", "日曜日", "午後".
  EXPECT_EQ(Write(Compiled({EEYY}), dt, sjis).text, Hex("95BD 90AC 3031"));
  EXPECT_EQ(Write(Compiled({EY}), dt, sjis).text, "H01");
  EXPECT_EQ(Write(Compiled({DAY, DY}), dt, sjis).text, Hex("93FA 976A 93FA 28 93FA 29"));
  EXPECT_EQ(Write(Compiled({AMPM}), dt, sjis).text, Hex("8CDF 8CE3"));
  const DateLayout euc = {.set = CharSet::EUC, .language = 1};
  EXPECT_EQ(Write(Compiled({EEYY, AMPM}), dt, euc).text, Hex("CABF C0AE 3031 B8E1 B8E5"));
  const DateLayout utf8 = {.set = CharSet::UTF8, .language = 1};
  EXPECT_EQ(Write(Compiled({EEYY}), dt, utf8).text, Hex("E5B9B3 E68890 3031"));
  // Without a language, UTF-8 writes western names.
  EXPECT_EQ(Write(Compiled({DY, AMPM}), dt, {.set = CharSet::UTF8}).text, "SunPM");
  // The reader takes them back.
  for (const auto& layout : {sjis, euc, utf8}) {
    const std::string format = Compiled({EEYY, MM, DD, HH12, AMPM, DAY});
    DT copy = dt;
    const Written out = Write(format, copy, layout);
    const DT back = Read(format, out.text, layout.set, 1);
    EXPECT_EQ(back.century * 100 + back.yy, 1989) << static_cast<int>(layout.set);
    EXPECT_EQ(back.dayOfWeek, 1) << static_cast<int>(layout.set);
    EXPECT_EQ(back.pm, 1u) << static_cast<int>(layout.set);
  }
}

TEST_F(DateWriting, MissingErasAndMeridians) {
  DT dt = Read("{CCYYMMDD HH12}", "18000108 03");
  const std::vector<std::tuple<CharSet, std::string, std::string>> cases = {
      // The era is missing before Meiji, and the hour came without AM or PM.
      {CharSet::SJIS, "######", "####"},
      {CharSet::UTF8, "########", "####"},
      {CharSet::UNICODE, Encoded("####", Charset::Ucs2Be), Encoded("##", Charset::Ucs2Be)},
      {CharSet::ASCII, "######", "##"},
  };
  for (const auto& [set, era, meridian] : cases) {
    DT copy = dt;
    const Written eraText = Write(Compiled({EEYY}), copy, {.set = set, .language = 1});
    EXPECT_EQ(eraText.text, era) << static_cast<int>(set);
    EXPECT_TRUE(eraText.valid) << static_cast<int>(set);
    const Written meridianText = Write(Compiled({AMPM}), copy, {.set = set, .language = 1});
    EXPECT_EQ(meridianText.text, meridian) << static_cast<int>(set);
    EXPECT_FALSE(meridianText.valid) << static_cast<int>(set);
  }
}

TEST_F(DateWriting, ShiftedRunsOfQelAndJis) {
  DT dt = Read("{CCYYMMDD}", "20240131");
  // iconv's IBM930 for 水曜日 and 年.
  const std::string kanjiDay = Hex("0E 459C 4BFE 4562 0F");
  const std::string kanji = Hex("0E 459C 0F");
  const DateLayout qel = {.set = CharSet::QEL, .language = 1};
  EXPECT_EQ(Write(Compiled({DAY}), dt, qel).text, kanjiDay);
  EXPECT_EQ(Write(Compiled({DY}), dt, qel).text, Hex("4D") + kanji + Hex("5D"));
  // A literal that ends a double-byte run: the weekday goes on in the same run.
  const std::string literal = Hex("0E 4560 0F");
  ASSERT_EQ(literal.back(), '\x0F');
  const std::string joined = Write(Compiled({Element(literal), DAY}), dt, qel).text;
  EXPECT_EQ(joined, literal.substr(0, literal.size() - 1) + kanjiDay.substr(1));
  EXPECT_EQ(Read(Compiled({Element(literal), DAY}), joined, CharSet::QEL, 1).dayOfWeek, 4);
  // AM and PM join the run too; an era name opens one of its own. iconv's IBM930 for 午後 and 平成.
  DT heisei = Read("{CCYYMMDD HH24}", "19890108 15");
  EXPECT_EQ(Write(Compiled({Element(literal), AMPM}), heisei, qel).text,
            literal.substr(0, literal.size() - 1) + Hex("45DF 45E5 0F"));
  EXPECT_EQ(Write(Compiled({Element(literal), EEYY}), heisei, qel).text,
            literal + Hex("0E 458D 45BA 0F F0F1"));
  const DateLayout jis = {.set = CharSet::JIS, .language = 1};
  // iconv's ISO-2022-JP, which ends the run with ESC ( B where JIS's own words end it with ESC ( J.
  EXPECT_EQ(Write(Compiled({DAY}), dt, jis).text, Hex("1B2442 3F65 4D4B 467C 1B284A"));
  DT afternoon = Read("{HH24}", "15");
  const std::string pm = Write(Compiled({AMPM}), afternoon, jis).text;
  EXPECT_EQ(pm, Hex("1B2442 3861 3865 1B284A"));
}

TEST_F(DateWriting, IcuSetsTakeTheLocaleSymbols) {
  DT dt = Read("{CCYYMMDD HH24}", "20240306 15");
  const std::string format =
      Compiled({DAY, Encoded(" ", Charset::IcuUtf16Be), MONTH, Encoded(" ", Charset::IcuUtf16Be), AMPM});
  EXPECT_EQ(Write(format, dt, {.set = CharSet::IcuUtf16BE}).text,
            Encoded("Wednesday March PM", Charset::IcuUtf16Be));
  constexpr uint8_t kFrench = 2;
  const std::string french = Compiled({DAY, " ", MONTH});
  const Written out = Write(french, dt, {.set = CharSet::IcuUtf8, .language = kFrench});
  EXPECT_EQ(out.text, "mercredi mars");
  // Pieces carry no byte-order mark, and so are big-endian, as unmarked text is read.
  EXPECT_EQ(Write(Compiled({YY, MON}), dt, {.set = CharSet::IcuUtf16}).text,
            Encoded("24Mar", Charset::IcuUtf16Be));
  // Eras are those of the Japanese calendar only.
  DT heisei = Read("{CCYYMMDD}", "19890108");
  EXPECT_EQ(Write(Compiled({EY}), heisei, {.set = CharSet::IcuUtf8}).text, "H01");
  // Row 1 has the Japanese calendar, with English names.
  EXPECT_EQ(Write(Compiled({EEYY}), heisei, {.set = CharSet::IcuUtf8, .language = 1}).text, "Heisei01");
  const Written era = Write(Compiled({EEYY}), heisei, {.set = CharSet::IcuUtf8});
  EXPECT_EQ(era.text, "##01");
  EXPECT_FALSE(era.valid);
}

TEST_F(DateWriting, NoConverterIsNoSuccess) {
  DT dt = Read("{CCYYMMDD}", "20240131");
  const Written out = Write(Compiled({CCYY}), dt, {.set = static_cast<CharSet>(119)});
  EXPECT_EQ(out.text, "");
  EXPECT_FALSE(out.valid);
}

}  // namespace
}  // namespace nexapi
