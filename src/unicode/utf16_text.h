// UTF-16 in the machine's byte order, as ICU takes it, kept in a Buffer.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/buffer.h"

namespace nexapi {

using Utf16View = std::u16string_view;

// A Buffer's bytes are aligned for this; those of a ByteView need not be.
inline Utf16View AsUtf16(const Buffer& text) {
  return {reinterpret_cast<const char16_t*>(text.data()), text.size() / sizeof(char16_t)};
}

inline ByteView AsBytes(Utf16View text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t)};
}

// Whether a unit is East Asian wide or full-width.
bool icu_HasWideChars(Utf16View text);

}  // namespace nexapi
