// The system clock.
#pragma once

#include <cstdint>
#include <ctime>

namespace nexapi {

struct TimeStamp {
  uint32_t seconds = 0;  // since 1970; 0 until the clock has been read
  uint16_t milliseconds = 0;
  int16_t minutesWest = 0;  // of UTC, in standard time
  int16_t daylightSaving = 0;
};

// Reads the clock and, anew from the environment, the time zone.
void Vorl_ftime(TimeStamp& stamp);
// Reads the clock, but the time zone only for a stamp that is still empty. Cheap enough for every record.
void RefreshTime(TimeStamp& stamp);

std::tm LocalTime(const TimeStamp& stamp);

}  // namespace nexapi
