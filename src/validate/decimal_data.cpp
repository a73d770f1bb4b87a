// Packed decimal, BCD and zoned decimal data.
#include <algorithm>

#include "unicode/encoding.h"
#include "validate/item_tests.h"

namespace nexapi {
namespace {

constexpr uint8_t kPlusSign = 0x0C, kMinusSign = 0x0D, kUnsigned = 0x0F;

constexpr uint8_t High(uint8_t byte) { return byte >> 4; }
constexpr uint8_t Low(uint8_t byte) { return byte & 0x0F; }

// The digit that a zoned character stands for, and whether it may only stand last, where it carries the sign.
struct ZonedChar {
  bool digit = false;
  bool overpunch = false;
};

// '{' and 'A' to 'I' are the positive digits 0 to 9 of an overpunched sign, '}' and 'J' to 'R' the negative.
ZonedChar Classify(char32_t code, char32_t zero, char32_t leftBrace, char32_t rightBrace, auto letterPlace) {
  // Both results false means that the character has no place in zoned data. `letterPlace` gives
  // the place in the alphabet or -1, so A to R are 0 to 17 and S, at 18, is refused.
  if (code >= zero && code <= zero + 9) return {.digit = true};
  if (code == leftBrace || code == rightBrace) return {.overpunch = true};
  const int place = letterPlace(code);
  return {.overpunch = place >= 0 && place <= 'R' - 'A'};
}

std::optional<uint32_t> ZonedThroughIcu(ByteView data, const Encoding& encoding) {
  uint32_t digits = 0;
  bool last = false;
  for (CharReader reader(encoding, data); reader.NextChar();) {
    // An overpunched character ends the number, and anything after it makes the data invalid:
    // "12C" has 3 digits, "1C2" is refused.
    if (last) return std::nullopt;
    const char32_t code = reader.codePoint();
    const ZonedChar zoned =
        reader.DigitValue() ? ZonedChar{.digit = true} : Classify(code, U'0', U'{', U'}', [](char32_t c) {
          return c >= U'A' && c <= U'Z' ? static_cast<int>(c - U'A') : -1;
        });
    if (!zoned.digit && !zoned.overpunch) return std::nullopt;
    last = zoned.overpunch;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return digits;
}

}  // namespace

std::optional<uint32_t> ValidatePacked(ByteView data) {
  if (data.empty()) return std::nullopt;
  uint32_t digits = 0;
  const auto count = [&](uint8_t nibble) {
    if (nibble > 9) return false;
    // Leading zeros are checked but not counted: the bytes 00 12 3C give 3 digits. The single byte
    // 0C gives 0, which is still valid and differs from nullopt.
    if (nibble != 0 || digits != 0) ++digits;
    return true;
  };
  // The last byte is left out, since its low half is the sign and not a digit.
  for (size_t i = 0; i + 1 < data.size(); ++i) {
    if (!count(High(data[i])) || !count(Low(data[i]))) return std::nullopt;
  }
  const uint8_t last = data.back();
  const uint8_t sign = Low(last);
  if (!count(High(last)) || (sign != kPlusSign && sign != kMinusSign && sign != kUnsigned))
    return std::nullopt;
  return digits;
}

std::optional<uint32_t> ValidateBCD(ByteView data) {
  const auto good = [](uint8_t nibble) { return nibble <= 9 || nibble == kMinusSign || nibble == kUnsigned; };
  if (!std::ranges::all_of(data, [&](uint8_t byte) { return good(High(byte)) && good(Low(byte)); }))
    return std::nullopt;
  // Each half-byte counts here, leading zeros and D or F included, so two bytes give 4. Empty data
  // passes with 0, unlike in ValidatePacked.
  return static_cast<uint32_t>(2 * data.size());
}

// Counts characters, not bytes: two-byte digits are one digit each.
std::optional<uint32_t> ValidateZoned(ByteView data, CharSet set, ICUCACHE& cache) {
  const Encoding encoding(set, cache);
  if (encoding.usesIcu()) {
    if (!encoding.usable()) return std::nullopt;
    return ZonedThroughIcu(data, encoding);
  }
  const CSDESC& descriptor = encoding.descriptor();
  const CharSet id = encoding.set();
  const bool wide = IsUcs2(id) || id == CharSet::CII;
  const size_t width = wide ? 2 : 1;
  // Half a character at the end is refused here, so the loop can take whole characters without
  // further tests.
  if (data.empty() || data.size() % width != 0) return std::nullopt;
  // Offset of the byte that is classified: 1 in the two-byte sets except UNICODEL, where it is 0,
  // and 0 where the width is 1.
  const size_t low = id == CharSet::UNICODEL ? 0 : width - 1;
  const uint8_t otherByte = id == CharSet::CII ? descriptor.langTable->digitLead : 0;
  const CSCLASS& chars = descriptor.classTable;
  const auto letterPlace = [&](char32_t byte) {
    const auto found = std::ranges::find(chars.upper, static_cast<uint8_t>(byte));
    return found == chars.upper.end() ? -1 : static_cast<int>(found - chars.upper.begin());
  };
  const size_t count = data.size() / width;
  for (size_t i = 0; i < count; ++i) {
    const ByteView character = data.subspan(i * width, width);
    if (wide && character[1 - low] != otherByte) return std::nullopt;
    // In CII the full-width digits are the set's own; its single-byte table stands for the other characters.
    const uint8_t code = character[low];
    const char32_t zero = id == CharSet::CII ? descriptor.langTable->digitFirst : chars.digits[0];
    ZonedChar zoned = Classify(code, zero, chars.leftBrace, chars.rightBrace, letterPlace);
    // Classify takes ten codes in a row from `zero`; the table is searched as well, so that digits
    // which do not run on from the first are found.
    if (id != CharSet::CII && !zoned.digit) {
      zoned.digit = std::ranges::find(chars.digits, code) != chars.digits.end();
    }
    // The sign may be overpunched on the last character only, which can also be the first: a lone
    // "C" in a single-byte set is valid with 1 digit.
    if (!zoned.digit && !(zoned.overpunch && i + 1 == count)) return std::nullopt;
  }
  return static_cast<uint32_t>(count);
}

}  // namespace nexapi
