// Calling the ICU functions that write UTF-16 into an area of a given capacity.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstdint>

#include <unicode/utypes.h>

#include "unicode/utf16_text.h"

namespace nexapi {

// A Buffer holds too few bytes for the count of its units to overflow.
inline int32_t IcuLength(Utf16View text) { return static_cast<int32_t>(text.size()); }

// Appends what `write(destination, capacity, status)` produces, calling it again when `expectedUnits` were
// too few. On failure `out`, which must hold whole units, stays as it was.
template <typename Write>
bool AppendIcuOutput(Buffer& out, size_t expectedUnits, Write write) {
  assert(out.size() % sizeof(UChar) == 0);
  const size_t start = out.size();
  for (size_t capacity = std::max<size_t>(expectedUnits, 1);;) {
    UErrorCode status = U_ZERO_ERROR;
    auto* destination = reinterpret_cast<UChar*>(out.Extend(capacity * sizeof(UChar)).data());
    const auto units = static_cast<size_t>(write(destination, static_cast<int32_t>(capacity), &status));
    out.Truncate(U_SUCCESS(status) ? start + units * sizeof(UChar) : start);
    if (status != U_BUFFER_OVERFLOW_ERROR || units <= capacity) return U_SUCCESS(status);
    capacity = units;
  }
}

}  // namespace nexapi
