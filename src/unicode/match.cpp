/*
 * Chooses how two texts are compared. If neither set needs ICU, the second text is converted to
 * the first one's set and compared there by its descriptor; otherwise both sides are decoded
 * through ICU, or the result is kUnusable. The whole-text comparisons build on the prefix matches
 * and use OrderOfWhole to account for data left over. The compare mode in the caller's MatchState
 * is shared by these calls and replaced through ScopedValue.
 */
#include "unicode/match.h"

#include "base/scoped.h"
#include "unicode/conversion.h"
#include "unicode/icu_match.h"

namespace nexapi {
namespace {

constexpr Match kUnusable{.order = -1};

bool EitherUsesIcu(Encoding a, Encoding b) { return a.usesIcu() || b.usesIcu(); }
bool BothDecode(Encoding a, Encoding b) { return a.ThroughIcu().usable() && b.ThroughIcu().usable(); }

// From one built-in set to another, which cannot fail.
ByteView InBuiltInSet(Encoding from, Encoding to, ByteView text, Buffer& scratch) {
  return InEncoding(from, to, text, scratch).value_or(text);
}

// A text that goes on beyond its match is the greater.
int OrderOfWhole(Encoding encoding, ByteView text, Match match) {
  // A mismatch, or a match that uses up the text, already has its order. ABC against AB matches 2
  // bytes, C is left, and the order is 1. Leftover bytes that yield no further character do not
  // make the text greater.
  if (!match || match.length == text.size()) return match.order;
  return CharReader(encoding.OrderedLike(text), text.subspan(match.length)).NextChar() ? 1 : 0;
}

// A code is a lone byte. Among wide characters that are all complete, the same byte is part of one.
CompareMode ModeFor(Encoding encoding, ByteView pattern, CompareMode mode) {
  // With a width of 2, a pattern of 6 bytes is compared as Plain, while one of 5 keeps the given
  // mode. The width is tested first, so a width of 0 is never a divisor.
  const size_t width = encoding.fixedWidth();
  return width > 1 && pattern.size() % width == 0 ? CompareMode::Plain : mode;
}

}  // namespace

// Reached when MatchLiteral cannot compare bytes directly. The locale is passed on only to ICU; a
// built-in set uses just `ignoreCase`.
Match match_detail::MatchElements(Encoding encoding, ByteView data, BStr literal, MatchState& state,
                                  MatchOptions options) {
  if (!encoding.usesIcu()) return ZCompare(encoding.descriptor(), data, literal, state, options.ignoreCase);
  return encoding.usable() ? ICUZCompareNoConvert({encoding, data}, literal, state, options) : kUnusable;
}

Match match_detail::MatchPatternCodes(Encoding encoding, ByteView data, ByteView pattern, MatchState& state,
                                      MatchOptions options) {
  if (!encoding.usesIcu()) return XCompare(encoding.descriptor(), data, pattern, state, options.ignoreCase);
  return encoding.usable() ? ICUXCompareNoConvert({encoding, data}, pattern, state, options) : kUnusable;
}

Match MatchForeignLiteral(Encoding encoding, ByteView data, Encoding literalEncoding, BStr literal,
                          MatchState& state, MatchOptions options) {
  if (!EitherUsesIcu(encoding, literalEncoding)) {
    // Holds the converted literal, so it must live until MatchLiteral has returned.
    Buffer scratch;
    return MatchLiteral(encoding, data, ConvertLiteral(literalEncoding, encoding, literal, scratch), state,
                        options);
  }
  if (!BothDecode(encoding, literalEncoding)) return kUnusable;
  return ICUZCompare({encoding.ThroughIcu(), data}, literalEncoding.ThroughIcu(), literal, state, options);
}

Match MatchForeignPattern(Encoding encoding, ByteView data, Encoding patternEncoding, ByteView pattern,
                          MatchState& state, MatchOptions options) {
  if (!EitherUsesIcu(encoding, patternEncoding)) {
    Buffer scratch;
    return MatchPattern(encoding, data, InBuiltInSet(patternEncoding, encoding, pattern, scratch), state,
                        options);
  }
  if (!BothDecode(encoding, patternEncoding)) return kUnusable;
  // Judged by the pattern's own set, since its bytes are still unconverted here. When CompareTexts
  // has already chosen the mode for the same pattern, the choice comes out the same.
  const ScopedValue mode(state.byCompareMode, ModeFor(patternEncoding, pattern, state.byCompareMode));
  return ICUXCompare({encoding.ThroughIcu(), data}, {patternEncoding.ThroughIcu(), pattern}, state, options);
}

int CompareTexts(Encoding firstEncoding, ByteView first, Encoding secondEncoding, ByteView second,
                 MatchState& state, size_t locale) {
  if (first.empty()) return second.empty() ? 0 : -1;
  if (second.empty()) return 1;
  // Identical bytes are equal even where some of them would be read as codes. In a set that is not
  // usable they go on to the checks below.
  if (firstEncoding.set() == secondEncoding.set() && Equal(first, second) && firstEncoding.usable()) return 0;

  Buffer scratch;
  const bool builtIn = !EitherUsesIcu(firstEncoding, secondEncoding);
  if (builtIn) {
    // This has to come before the mode and the sizes are looked at, as both must be those of the
    // converted text.
    second = InBuiltInSet(secondEncoding, firstEncoding, second, scratch);
    secondEncoding = firstEncoding;
  } else if (!BothDecode(firstEncoding, secondEncoding)) {
    return kUnusable.order;
  }

  // Only between texts of one length do the quotes and the three-part construct count as codes.
  const ScopedValue mode(state.byCompareMode, ModeFor(secondEncoding, second, state.byCompareMode));
  if (first.size() == second.size()) {
    // Equal byte counts need not mean that a match covers `first`: ABCD in a one-byte set against
    // AB in UTF-16 is 4 bytes on each side, yet the match ends after 2, and OrderOfWhole gives 1.
    const Match match = builtIn ? XCompare(firstEncoding.descriptor(), first, second, state)
                                : MatchForeignPattern(firstEncoding, first, secondEncoding, second, state,
                                                      {.locale = locale});
    return OrderOfWhole(firstEncoding, first, match);
  }
  if (builtIn) return YCompare(firstEncoding.descriptor(), first, second, state);
  return ICUYCompare({firstEncoding.ThroughIcu(), first}, {secondEncoding.ThroughIcu(), second}, state,
                     {.locale = locale});
}

int CompareWithLiteral(Encoding encoding, ByteView text, Encoding literalEncoding, BStr literal,
                       MatchState& state, size_t locale) {
  return OrderOfWhole(
      encoding, text,
      MatchForeignLiteral(encoding, text, literalEncoding, literal, state, {.locale = locale}));
}

}  // namespace nexapi
