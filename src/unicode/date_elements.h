// Reads one element of a date or a time from the front of a text, through ICU even in a built-in set. Names
// are those of a locale index, in any letter case. Nothing is returned when the element is not there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "unicode/encoding.h"

namespace nexapi {

struct NameReading {
  size_t length;  // in bytes, here and below
  uint8_t number;
  friend bool operator==(NameReading, NameReading) = default;
};

struct ZoneReading {
  size_t length;
  int32_t zone;  // hours times 100, plus minutes
  bool daylight = false;
  friend bool operator==(ZoneReading, ZoneReading) = default;
};

struct NumberReading {
  size_t length;
  uint64_t value;
  size_t digits;
  friend bool operator==(NumberReading, NumberReading) = default;
};

enum class NameForm : uint8_t { Full, Short };

// AM is 0 and PM is 1.
std::optional<NameReading> ICUGetMeridian(Encoding encoding, ByteView text, size_t locale);
// Sunday is 1.
std::optional<NameReading> ICUGetDayNoFromName(Encoding encoding, ByteView text, size_t locale,
                                               NameForm form);
// January is 1. White space may cut the name short, and is then taken with it: "ma " is the last month that
// begins so.
std::optional<NameReading> ICUGetMonthNoFromName(Encoding encoding, ByteView text, size_t locale,
                                                 NameForm form);
// Meiji is 0 and Heisei 3. Only the locale with the Japanese calendar has them; a macron may be left out.
std::optional<NameReading> ICUGetEmperorNoFromName(Encoding encoding, ByteView text, size_t locale);

// One of the three-character names of WNAMES.
std::optional<ZoneReading> ICUGetTimeZone(Encoding encoding, ByteView text);
// What the name at an index of WNAMES::zoneNames stands for, when it took `length` bytes.
constexpr ZoneReading NamedZone(size_t index, size_t length) {
  constexpr int32_t kFirstEastern = 13, kFirstDaylight = 24, kHoursAround = 24, kFirstDaylightHours = -5;
  const auto place = static_cast<int32_t>(index);
  if (place >= kFirstDaylight) return {length, (kFirstDaylightHours - (place - kFirstDaylight)) * 100, true};
  return {length, (place < kFirstEastern ? -place : kHoursAround - place) * 100};
}

// Numeric zones, or the lone letter Z. Minutes in brackets are required whenever the text goes on.
std::optional<ZoneReading> ICUGetTimeZone0(Encoding encoding, ByteView text);  // +hhmm
std::optional<ZoneReading> ICUGetTimeZone1(Encoding encoding, ByteView text);  // +hh:mm
std::optional<ZoneReading> ICUGetTimeZone2(Encoding encoding, ByteView text);  // +hh[mm]
std::optional<ZoneReading> ICUGetTimeZone3(Encoding encoding, ByteView text);  // +hh[:mm]

// From one to `maxDigits` decimal digits of any script, 19 at most.
std::optional<NumberReading> ICUGetNumber(Encoding encoding, ByteView text, size_t maxDigits);

}  // namespace nexapi
