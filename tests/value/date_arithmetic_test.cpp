// Moving date records by days, hours and minutes. The expected dates are those of Python's datetime.
#include "value/date_arithmetic.h"

#include <cstdint>
#include <tuple>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

// 2009-02-13 23:31:30 UTC.
constexpr TimeStamp kNow{.seconds = 1234567890};

struct Ymd {
  int year, month, day;
};
struct Stamp {
  int year, month, day, hour, minute;
};

// A complete record of the 24-hour clock, as reading a date and a time leaves it.
DT Record(const Stamp& s) {
  DT dt = DT::Blank();
  // The year is stored in two halves, so 2004 becomes century 20 and yy 4, and 108 becomes century
  // 1 and yy 8.
  dt.century = static_cast<uint16_t>(s.year / 100);
  dt.yy = static_cast<uint16_t>(s.year % 100);
  dt.month = static_cast<uint16_t>(s.month);
  dt.day = static_cast<uint16_t>(s.day);
  dt.dateFlags.Set({DatePart::Century, DatePart::Year, DatePart::Month, DatePart::Day});
  dt.hour = static_cast<uint16_t>(s.hour);
  dt.minute = static_cast<uint16_t>(s.minute);
  // pm has to agree with the hour, because SetDTStuff refuses an afternoon hour such as 15 while
  // pm is clear.
  dt.pm = s.hour >= 12 ? 1 : 0;
  dt.timeFlags = {TimePart::Hour, TimePart::Minute, TimePart::Unambiguous};
  // SetDTStuff fills in the derived fields that the tests compare later, such as year, weekday and
  // era. The check is an EXPECT because ASSERT needs a function that returns void.
  EXPECT_TRUE(SetDTStuff(dt, {}, kNow)) << s.year << "-" << s.month << "-" << s.day;
  return dt;
}

DT Record(const Ymd& d) { return Record({d.year, d.month, d.day, 0, 0}); }

// The cases sit where the leap rule changes: 1700, 1900 and 2100 have no 29 February, while 1600,
// 2000 and 2400 do. From the last day of 1999, 36525 days are 100 years of 365 days plus 25 leap
// days, which gives the last day of 2099. The Gregorian calendar also runs back unbroken, so 11
// days after 2 September 1752 is the 13th.
TEST(DateArithmetic, CarriesDaysAcrossMonthsYearsAndCenturies) {
  const struct {
    Ymd from;
    int64_t days;
    Ymd to;
    uint16_t weekday;  // from 1 for Sunday; 0 before 1601
  } cases[] = {
      {{1600, 2, 28}, 1, {1600, 2, 29}, 0},     {{1700, 2, 28}, 1, {1700, 3, 1}, 2},
      {{1900, 2, 28}, 1, {1900, 3, 1}, 5},      {{2000, 2, 28}, 1, {2000, 2, 29}, 3},
      {{2100, 3, 1}, -1, {2100, 2, 28}, 1},     {{2400, 3, 1}, -1, {2400, 2, 29}, 3},
      {{1601, 1, 1}, -1, {1600, 12, 31}, 0},    {{1999, 12, 31}, 36525, {2099, 12, 31}, 5},
      {{2024, 7, 15}, -700000, {108, 1, 2}, 0}, {{1601, 1, 1}, 3000000, {9814, 9, 22}, 5},
      {{2004, 2, 29}, -1461, {2000, 2, 29}, 3}, {{1752, 9, 2}, 11, {1752, 9, 13}, 4},
  };
  for (const auto& c : cases) {
    DT dt = Record(c.from);
    ASSERT_TRUE(AddCarriedDays(dt, c.days)) << c.days;
    EXPECT_EQ(dt.year, c.to.year) << c.days;
    EXPECT_EQ(dt.month, c.to.month) << c.days;
    EXPECT_EQ(dt.day, c.to.day) << c.days;
    // The year is held twice, whole in year and split into century and yy, and a move has to keep
    // both in step.
    EXPECT_EQ(dt.century * 100 + dt.yy, c.to.year) << c.days;
    EXPECT_EQ(dt.dayOfWeek, c.weekday) << c.days;
  }
}

// Minutes and hours that pass midnight must move the date too. For example, 4294967 minutes are
// 2982 days and 887 minutes; from noon the 14:47 left over passes one more midnight, so the date
// moves by 2983 days and the clock shows 02:47.
TEST(DateArithmetic, MovesTheClockAndCarriesItsDays) {
  const struct {
    Stamp from;
    DateUnit unit;
    int64_t count;
    Stamp to;
  } cases[] = {
      {{2004, 2, 28, 23, 59}, DateUnit::Minutes, 1, {2004, 2, 29, 0, 0}},
      {{2004, 12, 31, 0, 0}, DateUnit::Minutes, -1, {2004, 12, 30, 23, 59}},
      {{1999, 12, 31, 23, 0}, DateUnit::Hours, 25, {2000, 1, 2, 0, 0}},
      {{2000, 3, 1, 0, 30}, DateUnit::Hours, -1, {2000, 2, 29, 23, 30}},
      {{2004, 1, 1, 12, 0}, DateUnit::Minutes, 4294967, {2012, 3, 2, 2, 47}},
      {{2004, 1, 1, 12, 0}, DateUnit::Hours, -2000000, {1775, 11, 4, 4, 0}},
  };
  for (const auto& c : cases) {
    DT dt = Record(c.from);
    // A shift holds an unsigned count and a separate flag for going back, so -2000000 hours are
    // passed as 2000000 and true.
    const uint32_t magnitude = static_cast<uint32_t>(c.count < 0 ? -c.count : c.count);
    ASSERT_TRUE(ShiftDate(dt, {c.unit, magnitude, c.count < 0})) << c.count;
    EXPECT_EQ(dt.year, c.to.year) << c.count;
    EXPECT_EQ(dt.month, c.to.month) << c.count;
    EXPECT_EQ(dt.day, c.to.day) << c.count;
    EXPECT_EQ(dt.hour, c.to.hour) << c.count;
    EXPECT_EQ(dt.minute, c.to.minute) << c.count;
    EXPECT_EQ(dt.pm, c.to.hour >= 12 ? 1u : 0u) << c.count;
  }
}

// Midnight of the 12-hour clock is 12 AM: an hour later it is 01:00, and the date stays.
TEST(DateArithmetic, TwelveAmIsMidnight) {
  DT dt = Record(Stamp{2004, 3, 1, 0, 0});
  // Hour and pm are overwritten after the record is complete, so that ShiftDate meets 12 with pm
  // clear rather than hour 0.
  dt.hour = 12;
  dt.pm = 0;
  ASSERT_TRUE(ShiftDate(dt, {DateUnit::Hours, 1, false}));
  EXPECT_EQ(dt.hour, 1);
  EXPECT_EQ(dt.day, 1);
  // Two hours back from 01:00 on 1 March reach 23:00 of the day before, the 29th because 2004 is a
  // leap year. The result is on the 24-hour clock with pm set.
  ASSERT_TRUE(ShiftDate(dt, {DateUnit::Hours, 2, true}));
  EXPECT_EQ(dt.hour, 23);
  EXPECT_EQ(dt.day, 29);
  EXPECT_EQ(dt.pm, 1u);
}

// A new day gets its own era, and its week and quarter are left to be computed again; the zone stays.
TEST(DateArithmetic, ANewDayDerivesWhatDependsOnIt) {
  DT dt = Record(Ymd{1989, 1, 7});
  ASSERT_EQ(dt.era, 3);  // Showa
  dt.week = 1;
  dt.quarter = 1;
  dt.zone = -500;
  // A move by zero days must leave week and quarter as they were. The next move, by one day,
  // crosses into a new era and has to clear both.
  ASSERT_TRUE(AddCarriedDays(dt, 0));
  EXPECT_EQ(std::tuple(dt.era, dt.eraYear, dt.week, dt.quarter), std::tuple(3, 64, 1, 1));
  ASSERT_TRUE(AddCarriedDays(dt, 1));
  EXPECT_EQ(std::tuple(dt.era, dt.eraYear, dt.week, dt.quarter), std::tuple(4, 1, 0, 0));
  EXPECT_EQ(dt.zone, -500);
  // Before the first era there is none.
  ASSERT_TRUE(AddCarriedDays(dt, -200 * 365));
  EXPECT_EQ(std::tuple(dt.era, dt.eraYear), std::tuple(0, 0));
}

// Year 0 counts as a leap year, so 366 days back from 1 January of year 1 just reach 1 January of
// year 0, and 367 fall outside. A shift of zero succeeds even in the last minute of 9999.
// UINT32_MAX must be taken as a huge count: read as a signed 32-bit number it would be -1 and the
// shift would wrongly succeed.
TEST(DateArithmetic, YearsStayWithinZeroTo9999) {
  const struct {
    Stamp from;
    DateShift shift;
    bool moves;
  } cases[] = {
      {{9999, 12, 31, 0, 0}, {DateUnit::Days, 1, false}, false},
      {{9999, 12, 31, 23, 59}, {DateUnit::Minutes, 1, false}, false},
      {{9999, 12, 31, 23, 59}, {DateUnit::Minutes, 0, false}, true},
      {{1, 1, 1, 0, 0}, {DateUnit::Days, 366, true}, true},
      {{1, 1, 1, 0, 0}, {DateUnit::Days, 367, true}, false},
      {{2004, 1, 1, 0, 0}, {DateUnit::Days, UINT32_MAX, false}, false},
      {{2004, 1, 1, 0, 0}, {DateUnit::Days, UINT32_MAX, true}, false},
      {{2004, 1, 1, 0, 0}, {DateUnit::Hours, UINT32_MAX, false}, false},
  };
  for (const auto& c : cases) {
    DT dt = Record(c.from);
    EXPECT_EQ(ShiftDate(dt, c.shift), c.moves) << c.shift.count;
  }
}

}  // namespace
}  // namespace nexapi
