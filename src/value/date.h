// The record that holds a date and a time of day, and the calendar.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "base/flags.h"
#include "value/clock.h"

namespace nexapi {

enum class TimePart : uint8_t {
  Hour = 0x01,
  Minute = 0x02,
  Second = 0x04,
  Fraction = 0x08,
  Unambiguous = 0x10,  // the hour is of the 24-hour clock, or came with AM or PM
  ZoneName = 0x20,
  ZoneNumber = 0x40,
  Nothing = 0x80,
};

enum class DatePart : uint8_t {
  Century = 0x01,
  Year = 0x02,
  Month = 0x04,
  Day = 0x08,
  DaylightSaving = 0x10,  // of the zone; no part of the date
  Weekday = 0x20,
  Nothing = 0x80,
};

inline constexpr Flags<TimePart> kTimeParts = {TimePart::Hour,      TimePart::Minute,      TimePart::Second,
                                               TimePart::Fraction,  TimePart::Unambiguous, TimePart::ZoneName,
                                               TimePart::ZoneNumber};
inline constexpr Flags<DatePart> kDateParts = {DatePart::Century, DatePart::Year, DatePart::Month,
                                               DatePart::Day, DatePart::Weekday};

struct DT {
  // In century, yy, month, day, hour, minute or second: SetDTStuff is to fill this part in.
  static constexpr uint16_t kFromClock = 100;

  // The record that reading a text starts from.
  static constexpr DT Blank() {
    return {.century = kFromClock, .timeFlags = TimePart::Nothing, .dateFlags = DatePart::Nothing};
  }

  constexpr bool hasDate() const { return dateFlags.HasAny(kDateParts); }
  constexpr bool hasTime() const { return timeFlags.HasAny(kTimeParts); }

  uint32_t leapYear = 0;
  uint32_t pm = 0;
  uint16_t era = 0;  // an index of EraTables; 0 for none, or not derived yet
  uint16_t century = 0;
  uint16_t yy = 0;
  uint16_t eraYear = 0;  // from 1
  uint16_t year = 0;     // 0 when not set
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t dayOfYear = 0;  // 0 when not computed
  uint16_t hour = 0;       // as read, 0 to 24: up to 12 it is `pm` that tells the half of the day
  uint16_t minute = 0;
  uint16_t second = 0;
  int16_t zone = 0;  // hours * 100 + minutes
  uint16_t quarter = 0;
  uint16_t week = 0;
  uint16_t dayOfWeek = 0;              // from 1 for Sunday; 0 when not computed
  std::array<uint8_t, 10> fraction{};  // digit characters, then zero bytes
  Flags<TimePart> timeFlags;
  Flags<DatePart> dateFlags;
  std::array<uint8_t, 10> reserved{};
};
static_assert(sizeof(DT) == 60 && std::is_trivially_copyable_v<DT>);

// Indexed by month, from 1. February has 28 days.
inline constexpr std::array<uint8_t, 13> byDaysInMon = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// The lengths of the English month names.
inline constexpr std::array<uint8_t, 13> byMonNmLen = {0, 7, 8, 5, 5, 3, 4, 4, 6, 9, 7, 8, 8};

struct JapaneseEra {
  constexpr int yearBefore() const { return wECentury * 100 + wEYears; }

  uint16_t wECentury;  // these two make the year before the era's first
  uint16_t wEYears;
  uint16_t wEMonth;  // its first day; zeros for the start of the year
  uint16_t wEDate;
};

inline constexpr std::array<JapaneseEra, 5> EraTables = {{
    {0, 0, 0, 0},
    {18, 65, 0, 0},    // Meiji
    {19, 11, 7, 30},   // Taisho
    {19, 25, 12, 25},  // Showa
    {19, 88, 1, 8},    // Heisei
}};

// The century of a two-digit year: `baseCentury`, or the next one for years below `centuryPivot`. Without a
// base century it is the clock's.
struct CenturyRule {
  uint16_t baseCentury = 0;
  uint16_t centuryPivot = 0;
};

// Completes the record: the parts left to the clock, the century, the full year, the month and day of a day
// of the year, the era. False when the date or the hour is impossible; what was filled in until then stays.
// Day 0 passes, and so does any day without a month.
bool SetDTStuff(DT& dt, CenturyRule rule, const TimeStamp& now);

// The Japanese era of the date and the year in it. Before the first era both stay as they are.
void DeriveEra(DT& dt);

// Whose record is completed decides how fresh the clock must be.
enum class RecordOwner : uint8_t {
  Caller,    // the clock is read anew for every record
  Instance,  // the instance's own record: the clock is read the first time only, while the stamp is empty
};
// SetDTStuff by the clock of `stamp`, which it reads first as the owner asks.
bool SetDTStuff(DT& dt, CenturyRule rule, TimeStamp& stamp, RecordOwner owner);

constexpr bool IsLeapYear(unsigned year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days from 1 January of the year 0 of the Gregorian calendar, carried backwards, which was a leap year, to
// 1 January of `year`.
constexpr int64_t DaysBeforeYear(int64_t year) {
  if (year <= 0) return 0;
  const int64_t before = year - 1;
  return year * 365 + before / 4 - before / 100 + before / 400 + 1;
}

// The year in which the day `day` falls, counted from 0 on 1 January of the year 0; `day` is not negative.
constexpr int64_t YearOfDay(int64_t day) {
  // A first guess by the mean year, set right by at most one on either side.
  int64_t year = day * 400 / 146097;
  while (DaysBeforeYear(year + 1) <= day) ++year;
  while (DaysBeforeYear(year) > day) --year;
  return year;
}

// `month` is from 1 to 12.
constexpr unsigned DaysInMonth(unsigned month, bool leapYear) {
  return byDaysInMon[month] + (month == 2 && leapYear ? 1 : 0);
}

// These go by `leapYear`, as SetDTStuff leaves it. The first three also store their result in the record, and
// the week and the quarter come from `dayOfYear` unless that is 0.
uint16_t GetJDate(DT& dt);
// Weeks are counted from 1 January; the last days of the year belong to week 52.
uint16_t GetWeek(DT& dt);
uint16_t GetQuarter(DT& dt);
// 0 before 1601.
uint16_t GetDayOfWeek(const DT& dt);

}  // namespace nexapi
