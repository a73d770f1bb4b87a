// Looking for a pattern, already in a text's set, at one position of that text after another.
#pragma once

#include <algorithm>

#include "charset/matching.h"
#include "textfn/text_arguments.h"
#include "unicode/icu_match.h"

namespace nexapi {

class PatternMatcher {
 public:
  // By the comparisons of ICU when `encoding` uses it, else by the tables of `chars`, which may be a copy
  // without equivalents for matching byte for byte.
  PatternMatcher(const TextPattern& pattern, Encoding encoding, const CSDESC& chars)
      : pattern_(pattern), encoding_(encoding), chars_(chars) {}

  // The bytes of `data` that the pattern takes at its front; 0 when it is not there, or takes no bytes.
  size_t MatchedAt(ByteView data) {
    const Match match = Compare(data);
    return match ? std::min(match.length, data.size()) : 0;
  }
  // Whether the pattern is at the front of `data`, if only with no bytes.
  bool MatchesAt(ByteView data) { return static_cast<bool>(Compare(data)); }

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
  MatchState state_;
};

}  // namespace nexapi
