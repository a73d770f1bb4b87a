// NUMBERTODATE and DATETONUMBER. Day numbers are those of Python's datetime: date.toordinal() less that of
// 31 December 1864.
#include "textfn/day_numbers.h"

#include <cstdio>
#include <string_view>

#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr NumberToDate(const Expr& number) { return Call(Op::NUMBERTODATE, number); }
Expr DateToNumber(const Expr& date) { return Call(Op::DATETONUMBER, date); }
Expr DateText(const Expr& date) { return Call(Op::DATETOTEXT, date); }
Expr TextToDate(const Expr& text) { return Call(Op::TEXTTODATE, text); }
// A binary result read as the digits of a number.
Expr Digits(const Expr& number) { return number + Int(0); }

struct DayCase {
  uint32_t dayNumber;
  const char* date;  // CCYYMMDD
};

const DayCase kDays[] = {
    {1, "18650101"},     {365, "18651231"},   {366, "18660101"},    {1155, "18680229"},
    {1156, "18680301"},  {12842, "19000228"}, {12843, "19000301"},  {49367, "20000229"},
    {49368, "20000301"}, {58439, "20241231"}, {146098, "22650101"}, {2971247, "99991231"},
};

class DayNumberRule : public RuleRig {};

TEST_F(DayNumberRule, BothWaysAgreeWithTheCalendar) {
  for (const DayCase& c : kDays) {
    EXPECT_EQ(Shown(Evaluate(DateText(NumberToDate(Int(static_cast<int32_t>(c.dayNumber)))))), c.date)
        << c.dayNumber;
    EXPECT_EQ(Shown(Evaluate(Digits(DateToNumber(TextToDate(Text(c.date)))))), std::to_string(c.dayNumber))
        << c.date;
  }
}

TEST_F(DayNumberRule, NoneAndTheEdges) {
  EXPECT_RULES({
      {NumberToDate(Int(0)), kNone},
      {NumberToDate(mapbuilder::None()), kNone},
      {NumberToDate(Text("abc")), kNone},
      // Only the magnitude counts, and places are cut off.
      {DateText(NumberToDate(Int(-366))), "18660101"},
      {DateText(NumberToDate(Decimal("366.9"))), "18660101"},
      {DateText(NumberToDate(Text("1155"))), "18680229"},
      // The last day of the year 65535 is the last there is.
      {Digits(DateToNumber(NumberToDate(Int(23255354)))), "23255354"},
      {NumberToDate(Int(23255355)), kNone},
      {NumberToDate(Int(2147483647)), kNone},
      // Day numbers past 32 bits do not wrap round to the first days.
      {NumberToDate(Decimal("4294967297")), kNone},
      {NumberToDate(Decimal("-4294967297")), kNone},
      {NumberToDate(Text("4294967296")), kNone},
      {Digits(DateToNumber(TextToDate(Text("18641231")))), "0"},
      {DateToNumber(Text("18650101")), kNone},
      // A time has no year, and so lies before 1865.
      {Digits(DateToNumber(Call(Op::TEXTTOTIME, Text("1230")))), "0"},
      {DateToNumber(Int(5)), kNone},
      {DateToNumber(mapbuilder::None()), kNone},
  });
}

// Day numbers read from a card; those past the year 65535 give none, even past 32 bits.
TEST(DayNumbers, FromACard) {
  Map map;
  const Item day = map.NumberItem("Day");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ";", {Many(day)}));
  const Item date = map.TextItem("Date");
  map.Output("Out", map.Delimited("Dates", ",", {Many(date)}),
             {{date, Either(DateText(NumberToDate(in[day])), Text("none"))}});
  const test::RunResult result = test::RunMap(map, {"1155;4294967297;12843;23255355"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "18680229,none,19000301,none");
}

// Every day number of four centuries, and some beyond, comes back from its date.
TEST(DayNumbers, RoundTrip) {
  for (uint32_t day = 1; day < 150000; ++day) {
    const std::optional<CalendarDay> date = DateOfDayNumber(day);
    ASSERT_TRUE(date) << day;
    ASSERT_EQ(DayNumberOf(date->year, date->month, date->day), day) << day;
  }
  for (uint32_t day = 23255354 - 2000; day <= 23255354; day += 7) {
    const std::optional<CalendarDay> date = DateOfDayNumber(day);
    ASSERT_TRUE(date) << day;
    ASSERT_EQ(DayNumberOf(date->year, date->month, date->day), day) << day;
  }
  EXPECT_FALSE(DateOfDayNumber(0));
  EXPECT_FALSE(DateOfDayNumber(23255355));
  EXPECT_FALSE(DateOfDayNumber(UINT32_MAX));
}

// Every day up to the end of the year 9999 has the date that Python's datetime gives it, and so have the
// last four centuries there are, by the Gregorian cycle of 146097 days in 400 years. The dates, as CCCCCMMDD
// one after the other, hash as Python hashed them; each day comes back from its date.
uint64_t HashOfDates(uint32_t first, uint32_t last) {
  uint64_t hash = 1469598103934665603u;
  for (uint32_t day = first; day <= last; ++day) {
    const std::optional<CalendarDay> date = DateOfDayNumber(day);
    if (!date) return 0;
    if (DayNumberOf(date->year, date->month, date->day) != day) return 1;
    char text[32];
    std::snprintf(text, sizeof text, "%05u%02u%02u", date->year, unsigned{date->month}, unsigned{date->day});
    for (const char byte : std::string_view(text))
      hash = (hash ^ static_cast<uint8_t>(byte)) * 1099511628211u;
  }
  return hash;
}

TEST(DayNumbers, WholeRangeAgreesWithPython) {
  EXPECT_EQ(HashOfDates(1, 2971247), 0x74a3bd4df6467488u);
  EXPECT_EQ(HashOfDates(23255354 - 146097 + 1, 23255354), 0x165906681a318371u);
}

}  // namespace
}  // namespace nexapi
