/*
 * Checks how SetDTStuff completes and validates a date record, and how the clock and month names
 * are read. The helpers build a record with only some parts given; Complete then passes it on
 * together with a fixed time, so results do not depend on the day of the run. Parts marked
 * kFromClock are filled from that time in the local zone, which the fixture pins through the TZ
 * variable. The later clock tests read the real time instead, and compare it with a tolerance or
 * with another reading.
 */
#include "value/date.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "value/clock.h"
#include "value/month_name.h"

namespace nexapi {
namespace {

using namespace std::string_view_literals;

// 2009-02-13 23:31:30 UTC.
constexpr TimeStamp kNow{.seconds = 1234567890};

// Nothing is checked here, so impossible values reach SetDTStuff unchanged. A month or day of 0
// stands for a part that is not given.
DT Date(int year, int month, int day) {
  DT dt = DT::Blank();
  dt.century = static_cast<uint16_t>(year / 100);
  dt.yy = static_cast<uint16_t>(year % 100);
  dt.month = static_cast<uint16_t>(month);
  dt.day = static_cast<uint16_t>(day);
  dt.dateFlags.Set({DatePart::Century, DatePart::Year, DatePart::Month, DatePart::Day});
  return dt;
}

// With month and day at zero, the date has to be worked out from the day of the year.
DT DayOfYear(int year, int day) {
  DT dt = Date(year, 0, 0);
  dt.dayOfYear = static_cast<uint16_t>(day);
  return dt;
}

bool Complete(DT& dt) { return SetDTStuff(dt, {}, kNow); }
// The record is taken by value, since completing it changes it; the caller's record stays as it
// was built.
bool IsValid(DT dt) { return Complete(dt); }

// Five hours west of UTC, without daylight saving.
class DateTest : public testing::Test {
  void SetUp() override {
    setenv("TZ", "EST5", 1);
    // The C library takes over a changed TZ only when it reads the variable again, which tzset
    // forces.
    tzset();
  }
};

// Weeks in these cases are blocks of seven days from 1 January, whatever the weekday: day 7 is in
// week 1 and day 8 in week 2. The days left at the end of a year stay in week 52, as for days 365
// and 366. Weekdays count from 1 for Sunday.
TEST_F(DateTest, CalendarAgreesWithPythonsDatetime) {
  const struct {
    int year, month, day, dayOfYear, week, quarter, weekday;
  } cases[] = {
      {1601, 1, 1, 1, 1, 1, 2},      {1700, 3, 1, 60, 9, 1, 2},     {1900, 2, 28, 59, 9, 1, 4},
      {1999, 12, 31, 365, 52, 4, 6}, {2000, 1, 1, 1, 1, 1, 7},      {2000, 2, 29, 60, 9, 1, 3},
      {2000, 3, 31, 91, 13, 1, 6},   {2000, 4, 1, 92, 14, 2, 7},    {2001, 1, 7, 7, 1, 1, 1},
      {2001, 1, 8, 8, 2, 1, 2},      {2001, 3, 31, 90, 13, 1, 7},   {2001, 4, 1, 91, 13, 2, 1},
      {2004, 6, 30, 182, 26, 2, 4},  {2004, 7, 1, 183, 27, 3, 5},   {2023, 9, 30, 273, 39, 3, 7},
      {2023, 10, 1, 274, 40, 4, 1},  {2024, 12, 31, 366, 52, 4, 3}, {2400, 3, 1, 61, 9, 1, 4},
      {9999, 12, 31, 365, 52, 4, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day);
    DT dt = Date(c.year, c.month, c.day);
    ASSERT_TRUE(Complete(dt));
    EXPECT_EQ(GetWeek(dt), c.week);
    EXPECT_EQ(dt.dayOfYear, c.dayOfYear);
    EXPECT_EQ(GetQuarter(dt), c.quarter);
    EXPECT_EQ(GetDayOfWeek(dt), c.weekday);

    // The same case runs backwards, from the day of the year to month and day.
    dt = DayOfYear(c.year, c.dayOfYear);
    ASSERT_TRUE(Complete(dt));
    EXPECT_EQ(std::tuple(dt.month, dt.day), std::tuple(c.month, c.day));
  }
}

TEST_F(DateTest, RefusesImpossibleDates) {
  // 1900 is no leap year, so its 29 February is refused. The day of the year is bounded by the
  // year's length: 366 is too many for 2003 and 367 for 2004. A clock marker for just the month or
  // the day, beside given parts, is refused as well.
  for (const DT& dt : {Date(1900, 2, 29), Date(2000, 2, 30), Date(2001, 4, 31), Date(2001, 13, 1),
                       Date(2001, DT::kFromClock, 1), Date(2001, 1, DT::kFromClock), DayOfYear(2003, 366),
                       DayOfYear(2004, 367), DayOfYear(2004, 0)}) {
    EXPECT_FALSE(IsValid(dt)) << dt.yy << '-' << dt.month << '-' << dt.day << ", day " << dt.dayOfYear;
  }
  // A missing day or month is no error; the part that is given is still accepted.
  EXPECT_TRUE(IsValid(Date(2001, 4, 0)));
  EXPECT_TRUE(IsValid(Date(2001, 0, 31)));
}

TEST_F(DateTest, ChecksTheWeekdayFrom1601) {
  const auto on = [](uint16_t weekday, DT dt) {
    dt.dayOfWeek = weekday;
    return dt;
  };
  EXPECT_TRUE(IsValid(on(7, Date(2000, 1, 1))));
  EXPECT_FALSE(IsValid(on(2, Date(2000, 1, 1))));
  // 1 January 1600 was a Saturday, so weekday 2 is wrong, but before 1601 the weekday is not
  // compared.
  EXPECT_TRUE(IsValid(on(2, Date(1600, 1, 1))));
}

TEST_F(DateTest, AfternoonHoursNeedThePmFlag) {
  // Hours 12 and 24 pass with pm clear, whereas 15 needs it set.
  for (const auto& [hour, pm, valid] :
       {std::tuple(12, 0, true), {15, 0, false}, {15, 1, true}, {24, 0, true}}) {
    DT dt = DT::Blank();
    dt.hour = static_cast<uint16_t>(hour);
    dt.pm = pm;
    EXPECT_EQ(Complete(dt), valid) << hour;
  }
}

TEST_F(DateTest, GivesTwoDigitYearsACentury) {
  // The second number of the rule is where the century turns: with {19, 50}, 50 stays in 1950 and
  // 49 moves on to 2049. With {0, 50} and a clock in 2009, 75 becomes 2075.
  const std::tuple<int, CenturyRule, int> cases[] = {
      {49, {19, 50}, 2049}, {50, {19, 50}, 1950}, {75, {0, 50}, 2075}};
  for (const auto& [yy, rule, year] : cases) {
    DT dt = Date(yy, 1, 1);
    // Date has stored century 0 for these small years, so the century must be marked open before
    // the rule can supply it.
    dt.century = DT::kFromClock;
    ASSERT_TRUE(SetDTStuff(dt, rule, kNow));
    EXPECT_EQ(dt.year, year);
  }
}

// An era changes on a day, not at New Year, but its years are counted by calendar year. So 25
// December 1926 is already in year 1, and 7 January 1989 is in year 64 of the same era.
TEST_F(DateTest, DerivesTheJapaneseEra) {
  const std::tuple<DT, int, int> cases[] = {
      {Date(1865, 12, 31), 0, 0}, {Date(1866, 1, 1), 1, 1},    {Date(1912, 7, 29), 1, 47},
      {Date(1912, 7, 30), 2, 1},  {Date(1926, 12, 24), 2, 15}, {Date(1926, 12, 25), 3, 1},
      {Date(1989, 1, 7), 3, 64},  {Date(1989, 1, 8), 4, 1},    {Date(2020, 1, 1), 4, 32},
  };
  for (auto [dt, era, eraYear] : cases) {
    ASSERT_TRUE(Complete(dt));
    EXPECT_EQ(std::tuple(dt.era, dt.eraYear), std::tuple(era, eraYear)) << dt.year;
  }
}

TEST_F(DateTest, TakesOpenPartsFromTheLocalClock) {
  DT date = DT::Blank();
  date.yy = date.month = date.day = DT::kFromClock;
  ASSERT_TRUE(Complete(date));
  EXPECT_EQ(std::tuple(date.year, date.month, date.day), std::tuple(2009, 2, 13));
  EXPECT_EQ(date.dateFlags.bits(), 0x0F);
  EXPECT_EQ(date.timeFlags, TimePart::Nothing);

  DT time = DT::Blank();
  time.hour = time.minute = time.second = DT::kFromClock;
  ASSERT_TRUE(Complete(time));
  // 23:31:30 UTC is 18:31:30 five hours to the west, still on the same date, and an evening hour
  // sets pm.
  EXPECT_EQ(std::tuple(time.hour, time.minute, time.second, time.pm), std::tuple(18, 31, 30, 1u));
  EXPECT_EQ(time.timeFlags.bits(), 0x17);
  EXPECT_EQ(time.dateFlags, DatePart::Nothing);
}

TEST_F(DateTest, ReadsTheClockAndItsZone) {
  TimeStamp stamp;
  RefreshTime(stamp);
  EXPECT_NEAR(stamp.seconds, static_cast<double>(std::time(nullptr)), 60);
  EXPECT_EQ(stamp.minutesWest, 300);
  EXPECT_EQ(stamp.daylightSaving, 0);
}

// Instances that run side by side read the zone at once, which the C library keeps in globals. Without TZ,
// every reading takes the zone of the system anew.
TEST(Clock, ReadsTheZoneFromSeveralThreadsAtOnce) {
  // An earlier test may have left its own TZ in the environment, which all tests of the process
  // share.
  unsetenv("TZ");
  TimeStamp alone;
  RefreshTime(alone);
  // The hour is taken from a fixed instant, so it cannot change while the threads run, and one
  // reading made alone serves as the reference.
  const int hour = LocalTime(kNow).tm_hour;

  std::vector<std::thread> threads;
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&] {
      for (int reading = 0; reading < 200; ++reading) {
        TimeStamp stamp;
        RefreshTime(stamp);
        EXPECT_EQ(stamp.minutesWest, alone.minutesWest);
        EXPECT_EQ(LocalTime(kNow).tm_hour, hour);
      }
    });
  }
  // The threads use locals of this test by reference, so they must end before it returns.
  for (std::thread& thread : threads) thread.join();
}

TEST_F(DateTest, ReadsTheClockOnceForTheInstancesRecordAndAlwaysForOthers) {
  // The stamp is passed by reference because SetDTStuff may refresh it, and the checks below look
  // at whether it did.
  const auto yearBy = [](TimeStamp& stamp, RecordOwner owner) {
    DT dt = DT::Blank();
    dt.yy = DT::kFromClock;
    EXPECT_TRUE(SetDTStuff(dt, {}, stamp, owner));
    return dt.year;
  };
  const auto thisYear =
      static_cast<uint16_t>(LocalTime({.seconds = static_cast<uint32_t>(std::time(nullptr))}).tm_year + 1900);

  TimeStamp stamp = kNow;
  // A filled stamp is used as it stands for the instance's record, giving 2009, while a caller's
  // record makes the clock be read anew.
  EXPECT_EQ(yearBy(stamp, RecordOwner::Instance), 2009);
  EXPECT_EQ(stamp.seconds, kNow.seconds);
  EXPECT_EQ(yearBy(stamp, RecordOwner::Caller), thisYear);
  EXPECT_NEAR(stamp.seconds, static_cast<double>(std::time(nullptr)), 60);

  // An empty stamp has no time to reuse, so the clock is read even for the instance's own record.
  TimeStamp empty;
  EXPECT_EQ(yearBy(empty, RecordOwner::Instance), thisYear);
  EXPECT_EQ(empty.minutesWest, 300);
}

TEST(MonthNames, AreFoundInAnyCaseAndSet) {
  const struct {
    CharSet set;
    // Texts with zero bytes are written as string_view literals, which keep their full length; a
    // plain C string would end at the first zero.
    std::string_view text;
    // 0 means that no month was found. The short name needs just three letters, so "sept ember"
    // matches by it but not by the full name, and text after the name, as in "SEPTEMBER2001", does
    // no harm.
    int byShortName, byFullName;
  } cases[] = {
      {CharSet::ASCII, "sep", 9, 0},
      {CharSet::ASCII, "sept ember", 9, 0},
      {CharSet::ASCII, "SEPTEMBER2001", 9, 9},
      {CharSet::ASCII, "Ju", 0, 0},
      {CharSet::EBCDIC, "\x91\xE4\x93\xE8", 7, 7},  // jUlY
      {CharSet::UNICODE, "\0M\0a\0y"sv, 5, 5},
      {CharSet::UNICODEL, "J\0u\0n\0e"sv, 6, 0},  // the last character is cut
  };
  for (const auto& c : cases) {
    const CSDESC& set = DescriptorOf(c.set);
    EXPECT_EQ(GetMonthNoFromName(AsBytes(c.text), set, set.classTable.space, true), c.byShortName) << c.text;
    EXPECT_EQ(GetMonthNoFromName(AsBytes(c.text), set, set.classTable.space, false), c.byFullName) << c.text;
  }
}

}  // namespace
}  // namespace nexapi
