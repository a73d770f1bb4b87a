// The characters that numbers are written with in an item's set: digits, the letters of zoned signs, and the
// "#" of an overflow field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/buffer.h"
#include "unicode/encoding.h"

namespace nexapi {

class NumberChars {
 public:
  // `arabicIndic` asks for the digits from U+0660 in a set served by ICU.
  NumberChars(Encoding encoding, bool arabicIndic);

  // False in a set that ICU serves without a converter.
  bool usable() const { return encoding_.usable(); }
  void AppendDigit(uint8_t digit, Buffer& out) const {
    if (ownDigits_) return out.Append((*ownDigits_)[digit]);
    AppendOtherDigit(digit, out);
  }
  // A digit with the sign overpunched: "{" and "A" to "I" for 0 to 9 of a positive value, "}" and "J" to
  // "R" of a negative one.
  void AppendSignedDigit(uint8_t digit, bool negative, Buffer& out) const;
  // The bytes of one digit.
  size_t digitWidth() const;
  // 0x23 for each character, even in EBCDIC; both orders of UCS-2 widen it.
  void AppendOverflow(size_t count, Buffer& out) const;
  // The bytes of one "#" of AppendOverflow.
  size_t overflowWidth() const;

 private:
  void AppendClassChar(uint8_t ascii, uint8_t own, Buffer& out) const;
  void AppendOtherDigit(uint8_t digit, Buffer& out) const;

  Encoding encoding_;
  bool arabicIndic_;
  // The digits of a set whose class table holds them as single bytes, taken once; none in the other sets.
  std::optional<std::array<uint8_t, 10>> ownDigits_;
};

}  // namespace nexapi
