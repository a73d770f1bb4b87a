/*
 * Asks ICU for the width of one unit at a time, stopping at the first hit; empty text gives false.
 */
#include "unicode/utf16_text.h"

#include <algorithm>

#include <unicode/uchar.h>

namespace nexapi {

bool icu_HasWideChars(Utf16View text) {
  return std::ranges::any_of(text, [](char16_t unit) {
    const int32_t width = u_getIntPropertyValue(unit, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_FULLWIDTH || width == U_EA_WIDE;
  });
}

}  // namespace nexapi
