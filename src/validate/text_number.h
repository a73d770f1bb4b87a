// Reading numbers that are written as text, by a number format or by the plain rules.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "runtime/instance.h"
#include "value/number_format.h"

namespace nexapi {

struct TextNumber {
  enum class Verdict : uint8_t {
    Valid,
    ValidWithoutPlaces,  // the format has a decimal separator, and the places that it asks for do not count
    Invalid,
    DefaultOrZeroText,  // the data is the format's default or zero text; nothing is counted
  };
  Verdict verdict = Verdict::Invalid;
  uint32_t integerDigits = 0;
  uint32_t places = 0;
};

// How to read a text number that no type describes.
struct UntypedNumber {
  CharSet charset = CharSet::NATIVE;
  uint8_t pad = 0;  // a pad character that may stand around the number, or 0
  uint8_t options = 0;
};

// Reads the whole of `data` as a number of the item's type, by `format` when there is one. When the default
// text matches, the top level records it. A set for which ICU has no converter reads as the default text.
TextNumber ValidateNumber(IS& is, const NEStr* format, ByteView data, const TypeRec& item);
TextNumber ValidateNumber(IS& is, const NEStr* format, ByteView data, UntypedNumber how);

}  // namespace nexapi
