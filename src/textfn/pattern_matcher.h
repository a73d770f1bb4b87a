// Looking for a pattern, already in a text's set, at one position of that text after another.
#pragma once

#include <algorithm>
#include <optional>

#include "charset/codec.h"
#include "charset/matching.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "unicode/icu_match.h"

namespace nexapi {

// The bytes that alone make an occurrence of the pattern: in a set of single bytes without shifts or
// equivalents, a pattern or a literal of one run, none of whose bytes could be a pattern code, matches
// where its bytes stand and nowhere else. Nothing for any other pattern, and for an empty one.
inline std::optional<ByteView> PlainBytesOf(const TextPattern& pattern, const CSDESC& chars) {
  if (chars.equivTable || HasShifts(chars.id) || IsMultiByte(chars.id)) return std::nullopt;
  const std::optional<ByteView> bytes = pattern.literal ? pattern.literal->SoleRun() : pattern.bytes;
  const auto isCode = [](uint8_t byte) {
    return byte >= static_cast<uint8_t>(PatternCode::ThreePart) &&
           byte <= static_cast<uint8_t>(PatternCode::Space);
  };
  if (!bytes || bytes->empty() || std::ranges::any_of(*bytes, isCode)) return std::nullopt;
  return bytes;
}

// Where a pattern was found, and the bytes it took.
struct Occurrence {
  size_t start;
  size_t length;
};

class PatternMatcher {
 public:
  // By the comparisons of ICU when `encoding` uses it, else by the tables of `chars`, which may be a copy
  // without equivalents for matching byte for byte. The text is tried where each of its `units` begins.
  PatternMatcher(const TextPattern& pattern, Encoding encoding, const CSDESC& chars, Encoding units)
      : pattern_(pattern), encoding_(encoding), chars_(chars), units_(units) {
    if (!encoding.usesIcu() && !units.usesIcu() && units.fixedWidth() == 1)
      plainBytes_ = PlainBytesOf(pattern, chars);
  }

  // The bytes of `data` that the pattern takes at its front; 0 when it is not there, or takes no bytes.
  size_t MatchedAt(ByteView data) {
    if (plainBytes_) return StartsWith(data, *plainBytes_) ? plainBytes_->size() : 0;
    const Match match = Compare(data);
    return match ? std::min(match.length, data.size()) : 0;
  }
  // Whether the pattern is at the front of `data`, if only with no bytes.
  bool MatchesAt(ByteView data) { return static_cast<bool>(Compare(data)); }

  // The first occurrence that takes bytes at or after `from`, where a unit begins and no fewer than `least`
  // bytes are left.
  std::optional<Occurrence> NextFrom(ByteView text, size_t from, size_t least) {
    if (plainBytes_) {
      const std::optional<size_t> found = FindBytes(text, from, *plainBytes_);
      if (!found || text.size() - *found < least) return std::nullopt;
      return Occurrence{*found, plainBytes_->size()};
    }
    for (size_t at = from; at < text.size() && text.size() - at >= least;) {
      const ByteView rest = text.subspan(at);
      if (const size_t matched = MatchedAt(rest)) return Occurrence{at, matched};
      at += UnitLength(units_, rest);
    }
    return std::nullopt;
  }

  size_t minimumLength() const { return pattern_.minimumLength(); }

 private:
  Match Compare(ByteView data) {
    if (encoding_.usesIcu()) {
      const IcuText text{encoding_, data};
      return pattern_.literal ? ICUZCompareNoConvert(text, *pattern_.literal, state_, {})
                              : ICUXCompareNoConvert(text, pattern_.bytes, state_, {});
    }
    return pattern_.literal ? ZCompare(chars_, data, *pattern_.literal, state_)
                            : XCompare(chars_, data, pattern_.bytes, state_);
  }

  const TextPattern& pattern_;
  Encoding encoding_;
  const CSDESC& chars_;
  Encoding units_;
  std::optional<ByteView> plainBytes_;  // when a byte search finds what the comparisons would
  MatchState state_;
};

}  // namespace nexapi
