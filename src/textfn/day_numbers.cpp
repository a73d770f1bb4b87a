// NUMBERTODATE and DATETONUMBER, between a date and its day number.
#include "textfn/day_numbers.h"

#include <array>

#include "textfn/data_word.h"
#include "textfn/text_functions.h"
#include "validate/date_item.h"
#include "value/date.h"
#include "value/date_format.h"

namespace nexapi {
namespace {

constexpr uint32_t kFirstYear = 1865;
// The largest year that the 16-bit year of a DT can hold.
constexpr uint32_t kLastYear = 65535;
// Day 1 counted from 1 January of the year 0, as DaysBeforeYear counts.
constexpr int64_t kDayOne = DaysBeforeYear(kFirstYear);

// The days before each month, from 1, of a common year.
constexpr std::array<uint16_t, 13> wFirstOfMon = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

std::optional<CalendarDay> DateOfDayNumber(uint32_t dayNumber) {
  if (dayNumber == 0) return std::nullopt;
  // The sum is made in 64 bits, so the largest day number cannot wrap. Day 1 gives kDayOne itself,
  // 1 January 1865.
  const int64_t days = kDayOne + dayNumber - 1;
  const int64_t year64 = YearOfDay(days);
  if (year64 > kLastYear) return std::nullopt;
  const auto year = static_cast<uint32_t>(year64);
  // The day of the year, from 1.
  auto day = static_cast<uint32_t>(days - DaysBeforeYear(year) + 1);
  const bool leap = IsLeapYear(year);
  // The month table is for a common year and has no place for 29 February. Later days of a leap
  // year move back by one: day 61 becomes 60, and 60 - 59 is 1 March.
  if (leap && day == 60) return CalendarDay{year, 2, 29};
  if (leap && day > 60) --day;
  // The search stops at the last month with fewer days before it than `day`. Since `day` is at
  // least 1 and January's entry is 0, it cannot run below month 1.
  uint16_t month = 12;
  while (wFirstOfMon[month] >= day) --month;
  return CalendarDay{year, month, static_cast<uint16_t>(day - wFirstOfMon[month])};
}

uint32_t DayNumberOf(uint32_t year, unsigned month, unsigned day) {
  if (year < kFirstYear) return 0;
  const auto daysBefore = static_cast<uint32_t>(DaysBeforeYear(year) - kDayOne);
  // 1 March 1865 gives 0 + 59 + 1 = 60. The month indexes the table unchecked, so callers must
  // keep it in range.
  return daysBefore + wFirstOfMon[month] + day + (IsLeapYear(year) && month > 2 ? 1 : 0);
}

Value NumberToDate(Arguments& args) {
  IS& is = args.is;
  Value number = args.Next();
  if (number.IsNone()) return number;
  // A negative day number counts by its magnitude.
  const std::optional<SignedWord> word = DataWordOf(is, *number);
  const std::optional<CalendarDay> date = word ? DateOfDayNumber(word->magnitude) : std::nullopt;
  if (!date) return None(std::move(number));

  DT dt{};
  dt.year = static_cast<uint16_t>(date->year);
  // The year 1999 is split into century 19 and yy 99.
  dt.century = static_cast<uint16_t>(date->year / 100);
  dt.yy = static_cast<uint16_t>(date->year % 100);
  dt.month = date->month;
  dt.day = date->day;
  dt.dateFlags = {DatePart::Year, DatePart::Month, DatePart::Day};
  if (!SetDTStuff(dt, is.centuryRule(), is.values.tbNow, RecordOwner::Instance))
    return None(std::move(number));

  ByteView format = LTextToDateES.bytes();
  while (!format.empty() && format.back() == 0) format = format.first(format.size() - 1);
  number->SetDate(dt, is.pool);
  number->flags = {OperandFlag::OwnsBuffer, OperandFlag::Value};
  number->itemClass = ItemClass::DateTime;
  number->presentation = Presentation::Plain;
  number->format = is.editStrings.FindString(format);
  number->offset = 0;
  number->literal = {};
  number->diaddr = {};
  return number;
}

Value DateToNumber(Arguments& args) {
  IS& is = args.is;
  Value date = args.Next();
  if (date.IsNone()) return date;
  if (!date->isDateTime()) return None(std::move(date));
  DT dt;
  if (date->isText()) {
    // ValidateDateTime leaves its result in the instance's shared record, which is blanked first
    // so that no earlier date shows through.
    is.values.dt = DT::Blank();
    ValidateDateTime(is, date->format, date->charset, is.GetDataPtr(*date), nullptr, date->language);
    dt = is.values.dt;
  } else {
    dt = date->date();
  }
  // A record without a month in range, which no date has, is no date either.
  const bool known = dt.year < kFirstYear || (dt.month >= 1 && dt.month <= 12);
  // A year before 1865 passes with any month, because DayNumberOf returns 0 before it reads the
  // table.
  if (!known) return None(std::move(date));
  date->SetInteger(DayNumberOf(dt.year, dt.month, dt.day));
  date->flags = {OperandFlag::Inline, OperandFlag::Numeric, OperandFlag::Value};
  date->format = 0;
  // Read before the class is overwritten: Number is the one class that the result keeps, and
  // DateTime goes.
  const bool number = date->itemClass.Has(ItemClass::Number);
  date->itemClass = number ? Flags<ItemClass>{ItemClass::Number} : Flags<ItemClass>{};
  date->literal = {};
  date->diaddr = {};
  return date;
}

}  // namespace nexapi
