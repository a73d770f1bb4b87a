// Bytes as tests write them: "05 01 2D 00".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace nexapi {

inline std::string ToHex(ByteView bytes) {
  std::string hex;
  for (const uint8_t byte : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += {"0123456789ABCDEF"[byte >> 4], "0123456789ABCDEF"[byte & 15]};
  }
  return hex;
}

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  // Each byte takes two digits and a space, except that the last has no space: "05 01" has 5
  // characters, and (5 + 1) / 3 gives 2. An empty string gives no bytes.
  std::vector<uint8_t> bytes((hex.size() + 1) / 3);
  for (size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<uint8_t>(std::stoi(hex.substr(3 * i, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace nexapi
