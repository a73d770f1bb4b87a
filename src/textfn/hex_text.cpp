#include "textfn/hex_text.h"

#include <optional>

#include <unicode/uchar.h>

namespace nexapi {
namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

// Sets whose every character is one byte of their class table.
bool ReadByTables(Encoding encoding) {
  return !encoding.usesIcu() && (encoding.set() == CharSet::MIXED || !IsMultiByte(encoding.set()));
}

std::optional<uint8_t> TableValue(const CSCLASS& chars, uint8_t byte) {
  if (byte >= chars.digits[0] && byte <= chars.digits[9]) return static_cast<uint8_t>(byte - chars.digits[0]);
  if (byte >= chars.upper[0] && byte <= chars.upper[5])
    return static_cast<uint8_t>(10 + byte - chars.upper[0]);
  if (byte >= chars.lower[0] && byte <= chars.lower[5])
    return static_cast<uint8_t>(10 + byte - chars.lower[0]);
  return std::nullopt;
}

std::optional<uint8_t> CodePointValue(char32_t codePoint) {
  const auto upper = static_cast<char32_t>(u_toupper(static_cast<UChar32>(codePoint)));
  if (upper >= U'0' && upper <= U'9') return static_cast<uint8_t>(upper - U'0');
  if (upper >= U'A' && upper <= U'F') return static_cast<uint8_t>(10 + upper - U'A');
  return std::nullopt;
}

// Pairs digits into bytes.
class NibblePairs {
 public:
  explicit NibblePairs(Buffer& out) : out_(out) {}
  void Add(uint8_t nibble) {
    if (high_ >= 0) {
      out_.Append(static_cast<uint8_t>(high_ << 4 | nibble));
      high_ = -1;
    } else {
      high_ = nibble;
    }
  }
  bool complete() const { return high_ < 0; }

 private:
  Buffer& out_;
  int high_ = -1;  // the digit waiting for its partner
};

}  // namespace

bool AppendHexDecoded(Encoding encoding, const CSDESC& tables, ByteView text, Buffer& out) {
  out.Reserve(out.size() + text.size() / 2);
  NibblePairs pairs(out);
  if (ReadByTables(encoding)) {
    for (const uint8_t byte : text) {
      if (const std::optional<uint8_t> value = TableValue(tables.classTable, byte)) {
        pairs.Add(*value);
      } else if (!tables.charTypes.IsSpace(byte)) {
        return false;
      }
    }
    return pairs.complete();
  }
  for (CharReader reader(encoding, text); reader.NextChar();) {
    if (const std::optional<uint8_t> value = CodePointValue(reader.codePoint())) {
      pairs.Add(*value);
    } else if (reader.codePoint() == kNoCodePoint || !reader.IsWhiteSpace()) {
      return false;
    }
  }
  return pairs.complete();
}

void AppendHexDigits(Encoding encoding, const CSDESC& tables, ByteView bytes, Buffer& out) {
  if (ReadByTables(encoding)) {
    const CSCLASS& chars = tables.classTable;
    const auto digit = [&](unsigned nibble) {
      return static_cast<uint8_t>(nibble < 10 ? chars.digits[0] + nibble : chars.upper[0] + nibble - 10);
    };
    out.Reserve(out.size() + bytes.size() * 2);
    for (const uint8_t byte : bytes) {
      out.Append(digit(byte >> 4));
      out.Append(digit(byte & 0x0F));
    }
    return;
  }
  std::string digits;
  digits.reserve(bytes.size() * 2);
  for (const uint8_t byte : bytes) {
    digits += kDigits[byte >> 4];
    digits += kDigits[byte & 0x0F];
  }
  encoding.WithoutMark().AppendAscii(digits, out);
}

}  // namespace nexapi
