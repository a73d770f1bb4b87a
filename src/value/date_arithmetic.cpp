#include "value/date_arithmetic.h"

namespace nexapi {
namespace {

constexpr int64_t kMinutesPerHour = 60;
constexpr int64_t kHoursPerDay = 24;
constexpr int64_t kMinutesPerDay = kMinutesPerHour * kHoursPerDay;
constexpr int64_t kLastYear = 9999;

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

// The day of the year of a record, by its month and day, which need not agree with each other.
unsigned DayOfYear(DT& dt) { return dt.dayOfYear != 0 ? dt.dayOfYear : GetJDate(dt); }

// The hour of the 24-hour clock, from the hour as read and its half of the day.
int64_t Hour24(const DT& dt) {
  if (dt.pm && dt.hour < 12) return dt.hour + 12;
  if (!dt.pm && dt.hour == 12) return 0;
  return dt.hour;
}

constexpr Flags<DatePart> kWholeDate = {DatePart::Year, DatePart::Month, DatePart::Day};
constexpr Flags<DatePart> kAnyDate = {DatePart::Century, DatePart::Year, DatePart::Month, DatePart::Day,
                                      DatePart::Weekday};

// The record takes the day `day` of the calendar counted from DaysBeforeYear(0).
bool SetDayNumber(DT& dt, int64_t day) {
  if (day < 0 || day >= DaysBeforeYear(kLastYear + 1)) return false;
  const int64_t year = YearOfDay(day);
  const bool leap = IsLeapYear(static_cast<unsigned>(year));
  unsigned dayOfYear = static_cast<unsigned>(day - DaysBeforeYear(year)) + 1;
  uint16_t month = 1;
  for (; dayOfYear > DaysInMonth(month, leap); ++month) dayOfYear -= DaysInMonth(month, leap);
  dt.year = static_cast<uint16_t>(year);
  dt.century = static_cast<uint16_t>(year / 100);
  dt.yy = static_cast<uint16_t>(year % 100);
  dt.leapYear = leap;
  dt.month = month;
  dt.day = static_cast<uint16_t>(dayOfYear);
  dt.dayOfYear = 0;
  dt.dayOfWeek = GetDayOfWeek(dt);
  dt.dateFlags = {DatePart::Century, DatePart::Year, DatePart::Month, DatePart::Day};
  dt.week = 0;
  dt.quarter = 0;
  dt.era = 0;
  dt.eraYear = 0;
  DeriveEra(dt);
  return true;
}

}  // namespace

bool CanShift(const DT& dt, bool valid, DateUnit unit) {
  switch (unit) {
    case DateUnit::Days:
      return valid && dt.dateFlags.HasAll(kWholeDate);
    case DateUnit::Hours:
      return valid && dt.timeFlags.HasAll({TimePart::Hour, TimePart::Unambiguous});
    case DateUnit::Minutes:
      return valid || dt.timeFlags.HasAny({TimePart::Hour, TimePart::Unambiguous});
  }
  return false;
}

bool AddCarriedDays(DT& dt, int64_t days) {
  if (days == 0) return true;
  return SetDayNumber(dt, DaysBeforeYear(dt.year) + DayOfYear(dt) - 1 + days);
}

bool ShiftDate(DT& dt, DateShift shift) {
  const int64_t count = shift.backwards ? -static_cast<int64_t>(shift.count) : shift.count;
  if (shift.unit == DateUnit::Days) return AddCarriedDays(dt, count);
  const int64_t minutes = shift.unit == DateUnit::Hours ? count * kMinutesPerHour : count;
  const int64_t moved = Hour24(dt) * kMinutesPerHour + dt.minute + minutes;
  const int64_t days = FloorDiv(moved, kMinutesPerDay);
  const int64_t timeOfDay = moved - days * kMinutesPerDay;
  dt.hour = static_cast<uint16_t>(timeOfDay / kMinutesPerHour);
  dt.minute = static_cast<uint16_t>(timeOfDay % kMinutesPerHour);
  dt.pm = dt.hour >= 12 ? 1 : 0;
  if (days == 0) return true;
  if (dt.dateFlags.HasAll(kWholeDate)) return AddCarriedDays(dt, days);
  // A time of day alone goes round the clock.
  return !dt.dateFlags.HasAny(kAnyDate);
}

}  // namespace nexapi
