#include "mapbuilder/literal.h"

#include "mapbuilder/big_endian.h"

namespace mapbuilder {
namespace {

enum Code { kRun = 1, kWhiteSpace, kOptionalWhiteSpace, kOpeningQuote, kClosingQuote, kThreeParts };

// Even, so that a run never ends inside a two-byte character.
constexpr size_t kLongestRun = 254;

}  // namespace

Literal::Literal(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size(); at += kLongestRun) {
    code_ += U8(kRun) + Counted8(bytes.substr(at, kLongestRun));
  }
}

Literal Literal::Compiled(std::string code) {
  Literal literal;
  literal.code_ = std::move(code);
  return literal;
}

Literal operator+(const Literal& left, const Literal& right) {
  return Literal::Compiled(left.code() + right.code());
}

Literal WhiteSpace() { return Literal::Compiled(U8(kWhiteSpace)); }
Literal OptionalWhiteSpace() { return Literal::Compiled(U8(kOptionalWhiteSpace)); }
Literal OpeningQuote() { return Literal::Compiled(U8(kOpeningQuote)); }
Literal ClosingQuote() { return Literal::Compiled(U8(kClosingQuote)); }

Literal ThreeParts(const Literal& first, const Literal& middle, const Literal& last) {
  return Literal::Compiled(U8(kThreeParts) + Counted8(first.code()) + Counted8(middle.code()) +
                           Counted8(last.code()));
}

}  // namespace mapbuilder
