// Day numbers: the days counted from 1 January 1865, which is day 1, by the Gregorian calendar.
#pragma once

#include <cstdint>
#include <optional>

namespace nexapi {

struct CalendarDay {
  uint32_t year;
  uint16_t month;  // from 1
  uint16_t day;    // from 1
};

// The date of a day number; nothing for day 0 and for days past the year 65535.
std::optional<CalendarDay> DateOfDayNumber(uint32_t dayNumber);
// The day number of a date, whose month and day are in range; 0 before 1865.
uint32_t DayNumberOf(uint32_t year, unsigned month, unsigned day);

}  // namespace nexapi
