// Number formats as rules write them, such as L-'('3#','###10'.'2##4T-')'.
//
//   L T           the signs that follow are leading, or trailing
//   - + Z         the sign of negative values, of positive ones and of zero, each with its quoted text;
//                 - and + stand for themselves without one
//   3             a number by itself: the fewest integer digits
//   #','###10     the integer part, with its group separator and its most digits; both may be left out
//   '.'2##4       then the decimal separator with the fewest and the most places; all three may be left out
//   V2            or else implied places
//   [ ]           around a separator: it is optional; around a sign: it is read, but not written
//   { }           may enclose a format that has an integer part
//
// In a quoted text /' stands for a quote and // for a slash.
#pragma once

#include <cstdint>
#include <optional>

#include "base/buffer.h"
#include "base/bytes.h"

namespace nexapi {

// The digit limits that a format names; 0 is no limit.
struct FormatLimits {
  friend bool operator==(FormatLimits, FormatLimits) = default;

  uint8_t minIntegerDigits = 0;
  uint8_t maxIntegerDigits = 0;
  uint8_t minPlaces = 0;
  uint8_t maxPlaces = 0;
};

// Appends the NEStr, with its final zero byte. Nothing, and nothing appended, when the format is not valid.
// A zero byte ends `format` early.
std::optional<FormatLimits> ExtToNString(ByteView format, Buffer& out);

struct CompiledIntoRoom {
  int32_t size = 0;  // as CopyIntoRoom tells it
  FormatLimits limits;
};
// The same into room of a fixed size; nothing for a format that is not valid. Callers that keep the result
// should rather give a Buffer, which grows.
std::optional<CompiledIntoRoom> ExtToNString(ByteView format, MutableBytes room);

}  // namespace nexapi
