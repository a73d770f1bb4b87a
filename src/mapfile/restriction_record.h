// The parts of a character restriction record that both directions read: how a text's units are keyed into
// its byte table, and the alternatives of one element of a key list.
//
// In the two-byte sets a unit is keyed by its low-order byte: the second in UNICODE and CII, the first in
// UNICODEL. Every other set has one-byte units, each its own key. An element of a key list is its key byte, a
// u16 length, then alternatives {u8 match length, match, u8 replacement length, replacement}; an alternative
// with a match length of 0 ends the element.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "charset/charset_id.h"

namespace nexapi {

// The bytes of one unit and the byte that keys it in the table.
struct RestrictionUnit {
  size_t width = 1;
  size_t keyAt = 0;
  // In UCS-2 the byte that is not the key must be 0 where the table is to stand for the unit.
  bool otherMustBeZero = false;

  uint8_t KeyOf(ByteView unit) const { return unit[keyAt]; }
  bool OtherByteZero(ByteView unit) const { return !otherMustBeZero || unit[1 - keyAt] == 0; }
};

constexpr RestrictionUnit RestrictionUnitOf(CharSet set) {
  switch (set) {
    case CharSet::UNICODE:
      return {2, 1, true};
    case CharSet::UNICODEL:
      return {2, 0, true};
    case CharSet::CII:
      return {2, 1, false};
    default:
      return {};
  }
}

struct RestrictionAlternative {
  size_t matched = 0;
  ByteView replacement;
};

// The first alternative of a key-list element that the text begins with, matching at most `longest` bytes.
// An alternative that runs past the element ends the search.
inline std::optional<RestrictionAlternative> FirstAlternative(ByteView element, ByteView text,
                                                              size_t longest = SIZE_MAX) {
  for (size_t at = 3; at < element.size();) {
    const size_t matchLength = element[at];
    if (matchLength == 0 || at + 1 + matchLength >= element.size()) break;
    const ByteView match = element.subspan(at + 1, matchLength);
    const size_t replacementAt = at + 1 + matchLength;
    const size_t replacementLength = element[replacementAt];
    if (replacementAt + 1 + replacementLength > element.size()) break;
    if (matchLength <= longest && StartsWith(text, match)) {
      return RestrictionAlternative{matchLength, element.subspan(replacementAt + 1, replacementLength)};
    }
    at = replacementAt + 1 + replacementLength;
  }
  return std::nullopt;
}

}  // namespace nexapi
