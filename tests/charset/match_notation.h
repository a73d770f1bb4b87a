// Data, patterns and literals as the tests of matching write them.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "charset/matching.h"

namespace nexapi {

inline void PrintTo(Match match, std::ostream* out) {
  *out << "order " << match.order << ", length " << match.length;
}

inline constexpr Match kLess{.order = -1}, kGreater{.order = 1};
constexpr Match Took(size_t length) { return {.length = length}; }

// Bytes stand for themselves, but {FD 0E} is hexadecimal, (...) a counted part and [...] a run of a literal.
// The block has just their size, so that reading past them is caught.
inline std::vector<uint8_t> Spell(std::string_view notation) {
  std::string bytes;
  std::vector<size_t> counts;
  bool inHex = false;
  for (size_t i = 0; i < notation.size(); ++i) {
    const char sign = notation[i];
    if (sign == '{' || sign == '}') {
      inHex = sign == '{';
    } else if (inHex) {
      if (sign != ' ')
        bytes += static_cast<char>(std::stoi(std::string(notation.substr(i++, 2)), nullptr, 16));
    } else if (sign == '(' || sign == '[') {
      if (sign == '[') bytes += static_cast<char>(LiteralCode::Run);
      counts.push_back(bytes.size());
      bytes += '\0';
    } else if (sign == ')' || sign == ']') {
      bytes[counts.back()] = static_cast<char>(bytes.size() - counts.back() - 1);
      counts.pop_back();
    } else {
      bytes += sign;
    }
  }
  return {bytes.begin(), bytes.end()};
}

}  // namespace nexapi
