// Moving a date record by whole days, hours or minutes.
#pragma once

#include <cstdint>

#include "value/date.h"

namespace nexapi {

enum class DateUnit : uint8_t { Days, Hours, Minutes };

// A signed count of units, as a rule gives it: a magnitude and a sign.
struct DateShift {
  DateUnit unit;
  uint32_t count;
  bool backwards;
};

// Whether a record that SetDTStuff has completed, to the result `valid`, has what a move by `unit` needs: a
// year, month and day for days; an unambiguous hour for hours; for minutes a valid record, or an hour at all
// in one whose date is not.
bool CanShift(const DT& dt, bool valid, DateUnit unit);

// Moves the record. The clock goes round a record without a date; a record with only part of a date cannot
// change its day. False, with the record spoilt, when it cannot move or lands outside the years 0 to 9999.
bool ShiftDate(DT& dt, DateShift shift);

// Moves the date, which has a year, month and day, by `days` whole days; the day may lie outside its month
// or year, and is carried into the next ones. When the day changes, what depends on it is derived anew, and
// the week and quarter are left to be computed. False when the year leaves 0 to 9999.
bool AddCarriedDays(DT& dt, int64_t days);

}  // namespace nexapi
