#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "base/bytes.h"
#include "charset/charset_id.h"
#include "charset/codec.h"

namespace nexapi {

// The mapping between the codes of a Japanese set and Unicode, taken from ICU when it is first needed and
// constant from then on. A code is a character's one or two bytes as a big-endian number.
class CodeTable {
 public:
  static const CodeTable& Sjis();
  static const CodeTable& Euc();  // also serves CII and JIS
  static const CodeTable& Qel();

  // A three-byte character of EUC goes by its last two bytes with this bit cleared.
  static constexpr uint16_t kTwoByteEucBit = 0x0080;
  static constexpr uint8_t kThreeByteEucLead = 0x8F;

  char32_t CodePoint(uint16_t code) const {
    const char16_t codePoint = codePoints_[code];
    return codePoint == kUnassigned ? kNoCodePoint : codePoint;
  }
  std::optional<uint16_t> Code(char32_t codePoint) const {
    if (codePoint >= codes_.size() || codes_[codePoint] == kUnassigned) return std::nullopt;
    return codes_[codePoint];
  }

 private:
  static constexpr uint16_t kUnassigned = 0xFFFF;

  CodeTable(CharSet set, const char* icuName);
  void UseStandardSymbols(CharSet set);
  void UseStandardDash();
  void AddTwins();

  std::array<char16_t, 0x10000> codePoints_;
  std::array<uint16_t, 0x10000> codes_;
};

}  // namespace nexapi
