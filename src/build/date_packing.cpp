/*
 * Converts between digit characters and packed nibbles. Packing starts at the last digit, collects
 * the bytes backwards and reverses them at the end, so an odd nibble is left at the front;
 * unpacking walks forwards and treats the first and last nibble specially. Neither function keeps
 * state between calls.
 */
#include "build/date_packing.h"

#include <algorithm>

namespace nexapi {
namespace {

constexpr uint8_t kOverflow = 0x23;
constexpr uint8_t kUnsigned = 0x0F, kPositive = 0x0C;

}  // namespace

bool PackDateDigits(Buffer& text, BinaryKind kind, const CSCLASS& chars) {
  if ((kind != BinaryKind::Packed && kind != BinaryKind::BCD) || text.empty()) return true;
  const size_t length = text.size();
  const bool allDigits = std::ranges::all_of(
      text, [&](uint8_t c) { return std::ranges::find(chars.digits, c) != chars.digits.end(); });
  if (!allDigits) {
    text.Clear();
    text.AppendCopies(length / 2 + 1, kOverflow);
    return false;
  }
  Buffer packed;
  size_t end = length;
  if (kind == BinaryKind::Packed) {
    // The last digit shares its byte with the sign: "123" gives 3F, then 12, and reversed 12 3F.
    packed.Append(static_cast<uint8_t>((text[--end] & 0x0F) << 4 | kUnsigned));
  }
  for (; end >= 2; end -= 2) {
    packed.Append(static_cast<uint8_t>((text[end - 2] & 0x0F) << 4 | (text[end - 1] & 0x0F)));
  }
  if (end == 1) {
    // "123" as BCD packs to F1 23, which UnpackBcdDate returns as "0123", or as "123" when
    // fixedSize is 3.
    const uint8_t high = kind == BinaryKind::BCD ? 0xF0 : 0x00;
    packed.Append(static_cast<uint8_t>(high | (text[0] & 0x0F)));
  }
  std::ranges::reverse(packed);
  text.Assign(packed.view());
  return true;
}

std::optional<Buffer> UnpackBcdDate(ByteView bcd, uint16_t fixedSize) {
  Buffer digits;
  for (size_t at = 0; at < 2 * bcd.size(); ++at) {
    const uint8_t nibble = at % 2 == 0 ? bcd[at / 2] >> 4 : bcd[at / 2] & 0x0F;
    const bool last = at + 1 == 2 * bcd.size();
    if (nibble <= 9) {
      digits.Append(static_cast<uint8_t>('0' + nibble));
    } else if (at == 0 && nibble == kUnsigned) {
      digits.Append(uint8_t{'0'});
    } else if (!(last && (nibble == kPositive || nibble == kUnsigned))) {
      return std::nullopt;
    }
  }
  if (fixedSize != 0 && digits.size() > fixedSize) digits.Erase(0, digits.size() - fixedSize);
  return digits;
}

}  // namespace nexapi
