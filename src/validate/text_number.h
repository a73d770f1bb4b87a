// Reading numbers that are written as text, by a number format or by the plain rules.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "runtime/instance.h"
#include "value/number_format.h"
#include "value/number_format_compiler.h"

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
  static constexpr uint8_t kPadsAfterSign = 0x01;  // pads may stand between a leading sign and the digits
  static constexpr uint8_t kRightJustified = 0x02;

  CharSet charset = CharSet::NATIVE;
  uint8_t pad = 0;  // a pad character that may stand around the number, or 0; as a digit's low byte
  uint8_t options = 0;
};

// Reads the whole of `data` as a number of the item's type, by `format` when there is one. When the default
// text matches, the top level records it. In a set for which ICU has no converter nothing is valid.
TextNumber ValidateNumber(IS& is, const NEStr* format, ByteView data, const TypeRec& item);
TextNumber ValidateNumber(IS& is, const NEStr* format, ByteView data, UntypedNumber how);

// Whether a number that was read counts as many digits as the limits of its format allow.
bool WithinLimits(const TextNumber& number, const FormatLimits& limits);

}  // namespace nexapi
