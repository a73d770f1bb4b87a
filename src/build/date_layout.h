// Writes a date and time as text by a compiled date format, the way the reader of dates takes it back.
//
// The format's elements are written in turn. A part that the record lacks is written as "#" marks in the
// element's width, which make the object invalid, or is left out where the element is optional: then the
// literal just before it goes too, for a time of day ({HH24:MM[:SS]} of 13:45 gives 13:45), or stays and
// makes the rest optional, for a date ({CCYY[-MM]} of a year gives 2024-). A date without a time of day
// writes zeros for the required time parts ({CCYYMMDDHH24MMSS} ends in 000000).
#pragma once

#include <cstdint>

#include "base/buffer.h"
#include "charset/charset_id.h"
#include "unicode/icu_cache.h"
#include "value/date.h"
#include "value/date_format.h"

namespace nexapi {

struct DateLayout {
  CharSet set = CharSet::ASCII;  // resolved
  uint8_t language = 0;          // the locale row in the ICU sets, and western or Japanese names
  // The map counts the year 0000 as no year at all.
  bool zeroYearIsMissing = false;
  // The value is NONE: only the format's default text is written, if it has one.
  bool valueIsNone = false;
};

struct DateText {
  // False when some part had to be written as marks, or could not be written at all (no converter, no
  // date symbols, a failed conversion). The bytes written stand either way.
  bool valid = true;
};

// Appends the text of `dt` to `out`. The record is updated as the elements compute or imply their parts:
// the day of the year, the week and the quarter when 0, `pm` for the 12-hour clock, the fraction completed
// to its minimum digits, and the year, month and day cleared when the year is missing.
DateText WriteDateText(DT& dt, DTEStr format, const DateLayout& layout, ICUCACHE& cache, Buffer& out);

}  // namespace nexapi
