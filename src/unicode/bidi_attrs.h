// How a text in a right-to-left script is stored. Every text type has these attributes, and so has every
// value.
#pragma once

#include <cstdint>

#include "base/flags.h"

namespace nexapi {

enum class BidiShape : uint8_t {
  Shapeable = 0x01,
  Off = 0x02,
  On = 0x04,
};

enum class BidiLayout : uint8_t {
  Logical = 0x01,  // in the order of reading
  Visual = 0x02,   // in the order of display
  LeftToRight = 0x04,
  RightToLeft = 0x08,
  Mirrored = 0x40,  // paired characters, such as brackets, are swapped
  NotMirrored = 0x80,
};

struct BidiAttrs {
  Flags<BidiShape> shape;
  Flags<BidiLayout> layout;  // empty for a text without attributes

  static constexpr BidiAttrs FromBytes(uint8_t shapeByte, uint8_t layoutByte) {
    return {Flags<BidiShape>::FromBits(shapeByte), Flags<BidiLayout>::FromBits(layoutByte)};
  }

  friend bool operator==(BidiAttrs, BidiAttrs) = default;
};

}  // namespace nexapi
