// Matching and ordering text in any character set. Data always ends where its view ends. In a set that is not
// usable() nothing matches, and the order is -1.
#pragma once

#include <cstddef>

#include "charset/matching.h"
#include "unicode/encoding.h"

namespace nexapi {

struct MatchOptions {
  bool ignoreCase = false;
  size_t locale = 0;  // a type's language; it counts only where ICU serves a set
};

namespace match_detail {
Match MatchElements(Encoding encoding, ByteView data, BStr literal, MatchState& state, MatchOptions options);
Match MatchPatternCodes(Encoding encoding, ByteView data, ByteView pattern, MatchState& state,
                        MatchOptions options);
}  // namespace match_detail

// Whether a run of text matches its own bytes and nothing else, so that a caller may search for those.
inline bool MatchesBytewise(Encoding encoding, MatchOptions options = {}) {
  if (options.ignoreCase) return false;
  if (!encoding.usesIcu()) return !encoding.descriptor().equivTable;
  const IcuSet* set = encoding.icuSet();
  return set && !set->isStateful() && (options.locale == 0 || !set->isMultiByteTable());
}

// Whether the data begins with a compiled literal, or with a pattern, of its own character set.
inline Match MatchLiteral(Encoding encoding, ByteView data, BStr literal, MatchState& state,
                          MatchOptions options = {}) {
  if (const auto run = literal.SoleRun(); run && MatchesBytewise(encoding, options)) [[likely]]
    return MatchBytes(data, *run);
  return match_detail::MatchElements(encoding, data, literal, state, options);
}
// Where the set matches bytewise, the data and the pattern agree up to their first difference, and that
// byte of the pattern decides: a code is matched as such, any other byte is a mismatch.
inline Match MatchPattern(Encoding encoding, ByteView data, ByteView pattern, MatchState& state,
                          MatchOptions options = {}) {
  if (!MatchesBytewise(encoding, options)) [[unlikely]]
    return match_detail::MatchPatternCodes(encoding, data, pattern, state, options);
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (i < data.size() && data[i] == pattern[i]) continue;
    if (PatternCode{pattern[i]} >= PatternCode::ThreePart)
      return match_detail::MatchPatternCodes(encoding, data, pattern, state, options);
    return {.order = i == data.size() || data[i] < pattern[i] ? -1 : 1};
  }
  return {.length = pattern.size()};
}

// The same for a literal or a pattern that has a set of its own. If ICU serves either set, both sides are
// decoded, and compared by the collation of any locale but 0; otherwise it is converted at every call.
Match MatchForeignLiteral(Encoding encoding, ByteView data, Encoding literalEncoding, BStr literal,
                          MatchState& state, MatchOptions options = {});
Match MatchForeignPattern(Encoding encoding, ByteView data, Encoding patternEncoding, ByteView pattern,
                          MatchState& state, MatchOptions options = {});

// The order of two whole texts, as the comparison operators have it: -1, 0 or 1, a prefix first. The second
// is a pattern, unless the state says otherwise or it is made of whole characters of two or more bytes each.
int CompareTexts(Encoding firstEncoding, ByteView first, Encoding secondEncoding, ByteView second,
                 MatchState& state, size_t locale = 0);
// The order of a whole text and a literal.
int CompareWithLiteral(Encoding encoding, ByteView text, Encoding literalEncoding, BStr literal,
                       MatchState& state, size_t locale = 0);

}  // namespace nexapi
