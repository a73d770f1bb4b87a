#include "value/clock.h"

#include <chrono>
#include <mutex>

namespace nexapi {
namespace {

// The C library keeps the time zone in globals that tzset() rewrites, and that the conversion to local time
// reads and may rewrite too. Instances that run side by side take turns with them.
std::mutex timeZoneLock;

void ReadClock(TimeStamp& stamp) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  stamp.seconds = static_cast<uint32_t>(milliseconds / 1000);
  stamp.milliseconds = static_cast<uint16_t>(milliseconds % 1000);
}

}  // namespace

void Vorl_ftime(TimeStamp& stamp) {
  ReadClock(stamp);
  const std::lock_guard lock(timeZoneLock);
  tzset();
  const std::time_t seconds = stamp.seconds;
  std::tm local{};
  localtime_r(&seconds, &local);
  stamp.daylightSaving = local.tm_isdst > 0;
  stamp.minutesWest = static_cast<int16_t>(timezone / 60);
}

void RefreshTime(TimeStamp& stamp) { stamp.seconds == 0 ? Vorl_ftime(stamp) : ReadClock(stamp); }

std::tm LocalTime(const TimeStamp& stamp) {
  const std::time_t seconds = stamp.seconds;
  std::tm local{};
  const std::lock_guard lock(timeZoneLock);
  localtime_r(&seconds, &local);
  return local;
}

}  // namespace nexapi
