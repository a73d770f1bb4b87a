#pragma once

#include <string>
#include <string_view>

namespace mapbuilder {

// A compiled literal: runs of bytes that stand as they are, and codes for what depends on the character set.
class Literal {
 public:
  Literal() = default;
  Literal(std::string_view bytes);
  Literal(const std::string& bytes) : Literal(std::string_view(bytes)) {}
  Literal(const char* text) : Literal(std::string_view(text)) {}

  // A literal given by its codes, without the end code.
  static Literal Compiled(std::string code);

  // Without the end code.
  const std::string& code() const { return code_; }
  bool empty() const { return code_.empty(); }

 private:
  std::string code_;
};

Literal operator+(const Literal& left, const Literal& right);

// Matches white space and writes one blank.
Literal WhiteSpace();
// Matches white space or nothing, and writes nothing.
Literal OptionalWhiteSpace();
Literal OpeningQuote();
Literal ClosingQuote();
// Only the middle part is written.
Literal ThreeParts(const Literal& first, const Literal& middle, const Literal& last);

}  // namespace mapbuilder
