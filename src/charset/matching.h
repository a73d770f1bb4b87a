// Matching and ordering text in the built-in character sets. Callers that may meet any set use
// unicode/match.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/bytes.h"
#include "charset/codec.h"
#include "charset/descriptor.h"
#include "charset/literal.h"

namespace nexapi {

// A pattern is text in which these bytes, where a character begins and the data has another byte, do what the
// elements of a literal do.
enum class PatternCode : uint8_t {
  ThreePart = 250,  // three counted patterns follow
  CloseQuote = 251,
  OpenQuote = 252,
  OptionalSpace = 253,
  Space = 254,
};

enum class CompareMode : uint8_t {
  WithCodes,
  Plain,  // every byte of a pattern stands for itself
};

// What outlasts one comparison.
struct MatchState {
  // The state in which QEL data is read; it follows the shifts of data that matched.
  ShiftState byShift = ShiftState::Single;
  CompareMode byCompareMode = CompareMode::WithCodes;
  Quote byOpenQuote = Quote::None;  // no matcher ever clears it
};

// True when the data begins with what was looked for, which may take no bytes at all.
struct Match {
  constexpr explicit operator bool() const { return order == 0; }
  friend bool operator==(Match, Match) = default;

  int order = 0;      // -1 when the data orders first or ends too soon, 1 when it orders last
  size_t length = 0;  // in bytes of the data; 0 for a mismatch
};

// Whether the data begins with exactly these bytes. Syntax is short and mostly differs at once, so a loop
// beats a call.
constexpr Match MatchBytes(ByteView data, ByteView bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == data.size()) return {.order = -1};
    if (data[i] != bytes[i]) return {.order = data[i] < bytes[i] ? -1 : 1};
  }
  return {.length = bytes.size()};
}

// In all of these a full-width character matches its single-byte equivalent, and `ignoreCase` concerns only
// the single-byte letters.

// Matches a pattern. With `ignoreCase` it has no codes.
Match XCompare(const CSDESC& set, ByteView data, ByteView pattern, MatchState& state,
               bool ignoreCase = false);

// Matches a compiled literal.
Match ZCompare(const CSDESC& set, ByteView data, BStr literal, MatchState& state, bool ignoreCase = false);

// Matches the text of one run.
Match ZCompLit(const CSDESC& set, ByteView data, ByteView run, MatchState& state, bool ignoreCase = false);

// Orders two whole texts: -1, 0 or 1. The second may hold the two codes for white space.
int YCompare(const CSDESC& set, ByteView first, ByteView second, const MatchState& state,
             bool ignoreCase = false);

// Appends to `key` the rank of each character of a text in a set with equivalents and without shifts: its
// value, the bytes that follow it, and a zero. Where no character is cut short and no byte that follows a
// value is zero, two such keys order by their bytes as YCompare, and XCompare without codes, order the texts;
// otherwise it returns false and leaves `key` as it was.
bool AppendRankKey(const CSDESC& set, ByteView text, std::vector<uint8_t>& key);

// Orders two characters, neither of them empty.
int TestEquivalents(const CSDESC& set, ByteView first, ByteView second);

}  // namespace nexapi
