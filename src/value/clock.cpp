#include "value/clock.h"

#include <chrono>

namespace nexapi {
namespace {

void ReadClock(TimeStamp& stamp) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  stamp.seconds = static_cast<uint32_t>(milliseconds / 1000);
  stamp.milliseconds = static_cast<uint16_t>(milliseconds % 1000);
}

}  // namespace

void Vorl_ftime(TimeStamp& stamp) {
  tzset();
  ReadClock(stamp);
  stamp.daylightSaving = LocalTime(stamp).tm_isdst > 0;
  stamp.minutesWest = static_cast<int16_t>(timezone / 60);
}

void RefreshTime(TimeStamp& stamp) { stamp.seconds == 0 ? Vorl_ftime(stamp) : ReadClock(stamp); }

std::tm LocalTime(const TimeStamp& stamp) {
  const std::time_t seconds = stamp.seconds;
  std::tm local{};
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace nexapi
