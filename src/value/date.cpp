/*
 * Completes a date record from what was read, the clock and the century rule, and computes
 * calendar values from it. SetDTStuff runs one DateCompletion: date parts come from the clock
 * first, then the year, since month lengths need its leap flag, then the era and the weekday
 * check, and the time last. Week and quarter go by the cached dayOfYear, so code that moves the
 * date must zero it.
 */
#include "value/date.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace nexapi {
namespace {

constexpr unsigned kMonths = 12;
constexpr unsigned kFirstYearWithWeekdays = 1601;

unsigned DayOfYear(const DT& dt) {
  unsigned days = dt.day;
  // The second bound keeps a month of kFromClock from reading past the table of month lengths.
  for (unsigned month = 1; month < dt.month && month <= kMonths; ++month) {
    days += DaysInMonth(month, dt.leapYear);
  }
  return days;
}

unsigned KnownDayOfYear(DT& dt) { return dt.dayOfYear != 0 ? dt.dayOfYear : GetJDate(dt); }

class DateCompletion {
 public:
  DateCompletion(DT& dt, CenturyRule rule, const TimeStamp& now) : dt_(dt), rule_(rule), now_(now) {}

  bool Run() {
    TakeDateFromClock();
    if (dt_.hasDate()) {
      CompleteYear();
      if (!CompleteMonthAndDay()) return false;
      if (dt_.era == 0) DeriveEra(dt_);
      if (!WeekdayAgrees()) return false;
    }
    TakeTimeFromClock();
    // An hour such as 13 needs pm set beforehand, as TakeTimeFromClock does; 24 passes without it.
    if (dt_.hour > 12 && dt_.hour != 24 && !dt_.pm) return false;
    if (dt_.hasTime()) dt_.timeFlags.Clear(TimePart::Nothing);
    return true;
  }

 private:
  // Most records never need it.
  const std::tm& Clock() {
    if (!clock_) clock_ = LocalTime(now_);
    return *clock_;
  }
  int KnownOrCurrentYear() { return dt_.year != 0 ? dt_.year : Clock().tm_year + 1900; }

  void Fill(uint16_t& field, int value, DatePart part) {
    field = static_cast<uint16_t>(value);
    dt_.dateFlags.Set(part);
  }
  void Fill(uint16_t& field, int value, Flags<TimePart> parts) {
    field = static_cast<uint16_t>(value);
    dt_.timeFlags.Set(parts);
  }

  void TakeDateFromClock() {
    if (dt_.yy == DT::kFromClock) Fill(dt_.yy, KnownOrCurrentYear() % 100, DatePart::Year);
    // A month or day whose flag is already set keeps the marker, so that CompleteMonthAndDay can
    // take it from the day of the year.
    if (dt_.month == DT::kFromClock && !dt_.dateFlags.Has(DatePart::Month)) {
      Fill(dt_.month, Clock().tm_mon + 1, DatePart::Month);
    }
    if (dt_.day == DT::kFromClock && !dt_.dateFlags.Has(DatePart::Day)) {
      Fill(dt_.day, Clock().tm_mday, DatePart::Day);
    }
  }

  void TakeTimeFromClock() {
    if (dt_.hour == DT::kFromClock) {
      Fill(dt_.hour, Clock().tm_hour, {TimePart::Hour, TimePart::Unambiguous});
      if (dt_.hour > 11) dt_.pm = 1;
    }
    if (dt_.minute == DT::kFromClock) Fill(dt_.minute, Clock().tm_min, TimePart::Minute);
    if (dt_.second == DT::kFromClock) Fill(dt_.second, Clock().tm_sec, TimePart::Second);
  }

  int DefaultCentury() {
    if (dt_.year != 0 || rule_.baseCentury == 0) return KnownOrCurrentYear() / 100;
    // With base 19 and pivot 50, year 49 gives century 20 and year 50 gives 19.
    return rule_.baseCentury + (dt_.yy < rule_.centuryPivot ? 1 : 0);
  }

  void CompleteYear() {
    if (dt_.century == DT::kFromClock) Fill(dt_.century, DefaultCentury(), DatePart::Century);
    dt_.dateFlags.Clear(DatePart::Nothing);
    if (dt_.year == 0) dt_.year = static_cast<uint16_t>(dt_.century * 100 + dt_.yy);
    dt_.leapYear = IsLeapYear(dt_.year);
  }

  bool CompleteMonthAndDay() {
    if (dt_.month >= 1 && dt_.month <= kMonths) return dt_.day <= DaysInMonth(dt_.month, dt_.leapYear);
    const auto isOpen = [](uint16_t field) { return field == 0 || field == DT::kFromClock; };
    // Month 13 fails here, while month 0 with day 15 passes. With both open, a set flag calls for
    // the day of the year.
    if (!isOpen(dt_.month) || !isOpen(dt_.day)) return dt_.month == 0;
    return !dt_.dateFlags.HasAny({DatePart::Month, DatePart::Day}) || SplitDayOfYear();
  }

  bool SplitDayOfYear() {
    unsigned day = dt_.dayOfYear;
    // This bound also ends the loop below by December. Day 60 becomes 29 February in a leap year
    // and 1 March otherwise.
    if (day == 0 || day > (dt_.leapYear ? 366 : 365)) return false;
    uint16_t month = 1;
    for (; day > DaysInMonth(month, dt_.leapYear); ++month) day -= DaysInMonth(month, dt_.leapYear);
    dt_.month = month;
    dt_.day = static_cast<uint16_t>(day);
    return true;
  }

  bool WeekdayAgrees() const {
    if (dt_.dayOfWeek == 0 || dt_.day == 0 || dt_.month == 0) return true;
    return dt_.year < kFirstYearWithWeekdays || GetDayOfWeek(dt_) == dt_.dayOfWeek;
  }

  DT& dt_;
  const CenturyRule rule_;
  const TimeStamp& now_;
  std::optional<std::tm> clock_;
};

}  // namespace

void DeriveEra(DT& dt) {
  for (uint16_t index = EraTables.size() - 1; index > 0; --index) {
    const JapaneseEra& era = EraTables[index];
    const int eraYear = dt.year - era.yearBefore();
    // The latest era is tried first. For 7 January 1989 Heisei gives (1, 1, 7), below (1, 1, 8),
    // so Showa takes it as year 64.
    if (std::tuple(eraYear, dt.month, dt.day) < std::tuple(1, era.wEMonth, era.wEDate)) continue;
    dt.era = index;
    dt.eraYear = static_cast<uint16_t>(eraYear);
    return;
  }
}

bool SetDTStuff(DT& dt, CenturyRule rule, const TimeStamp& now) {
  return DateCompletion(dt, rule, now).Run();
}

bool SetDTStuff(DT& dt, CenturyRule rule, TimeStamp& stamp, RecordOwner owner) {
  if (owner == RecordOwner::Caller || stamp.seconds == 0) RefreshTime(stamp);
  return SetDTStuff(dt, rule, stamp);
}

uint16_t GetJDate(DT& dt) { return dt.dayOfYear = static_cast<uint16_t>(DayOfYear(dt)); }

uint16_t GetWeek(DT& dt) {
  // Day 7 gives week 1 and day 8 week 2; day 365 would give 53 and is held at 52.
  return dt.week = static_cast<uint16_t>(std::min((KnownDayOfYear(dt) + 6) / 7, 52u));
}

uint16_t GetQuarter(DT& dt) {
  const unsigned day = KnownDayOfYear(dt);
  dt.quarter = 1;
  // The first days of April, July and October in a common year; a leap year moves each by one.
  for (const unsigned firstDay : {91, 182, 274}) {
    if (day >= firstDay + (dt.leapYear ? 1 : 0)) ++dt.quarter;
  }
  return dt.quarter;
}

uint16_t GetDayOfWeek(const DT& dt) {
  if (dt.year < kFirstYearWithWeekdays) return 0;
  const unsigned years = dt.year - kFirstYearWithWeekdays;
  // The divisions count the leap days of the finished years. 1 January 1601 gives day 1, hence 2
  // for Monday.
  const unsigned days = years * 365 + years / 4 - years / 100 + years / 400 + DayOfYear(dt);
  return static_cast<uint16_t>(days % 7 + 1);  // day 1 was a Monday
}

}  // namespace nexapi
