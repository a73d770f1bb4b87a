// Reading the text of a number format or a date format.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/bytes.h"

namespace nexapi {

// The most bytes that a quoted text, or literal text between two elements, may have.
inline constexpr size_t kMaxFormatText = 120;

// ASCII letters only.
constexpr bool IsAlpha(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

// A position in an ASCII-based text, which ends at its first zero byte if it has one.
class FormatScanner {
 public:
  explicit FormatScanner(ByteView text) : rest_(AsText(text).substr(0, AsText(text).find('\0'))) {}

  bool atEnd() const { return rest_.empty(); }
  bool atDigit() const { return peek() >= '0' && peek() <= '9'; }
  // Zero at the end.
  char peek() const { return atEnd() ? '\0' : rest_.front(); }
  std::string_view rest() const { return rest_; }

  void Skip(size_t count) { rest_.remove_prefix(count); }
  // There must be a character left.
  uint8_t Next() {
    const char character = rest_.front();
    Skip(1);
    return static_cast<uint8_t>(character);
  }

  // Steps over `word` if it comes next. Its letters are capitals, and match small letters too.
  bool Accept(std::string_view word) {
    const auto upper = [](char c) { return IsAlpha(c) ? static_cast<char>(c & ~0x20) : c; };
    if (!std::ranges::equal(rest_.substr(0, word.size()), word, {}, upper)) return false;
    Skip(word.size());
    return true;
  }

  // Reads the decimal digits that follow, which may be none: that is 0. Nothing when the number is above
  // `limit`.
  std::optional<uint8_t> Number(uint8_t limit = UINT8_MAX) {
    int number = 0;
    while (atDigit()) {
      number = number * 10 + (Next() - '0');
      if (number > limit) return std::nullopt;
    }
    return static_cast<uint8_t>(number);
  }

 private:
  std::string_view rest_;
};

}  // namespace nexapi
