// The matchers for text that ICU decodes; unicode/match.h chooses between these and the built-in ones.
#pragma once

#include "unicode/match.h"

namespace nexapi {

// A text and the usable set, served by ICU, that it is in.
struct IcuText {
  Encoding encoding;
  ByteView bytes;
};

// The literal or pattern is in the data's set. Characters that differ match when they differ only in case and
// that is ignored, or when a multi-byte table set has a locale in which, folded to half width, they collate
// alike.
Match ICUZCompareNoConvert(IcuText data, BStr literal, MatchState& state, MatchOptions options);
Match ICUXCompareNoConvert(IcuText data, ByteView pattern, MatchState& state, MatchOptions options);

// Each side has its own set, and every locale but 0 collates.
Match ICUZCompare(IcuText data, Encoding literalEncoding, BStr literal, MatchState& state,
                  MatchOptions options);
Match ICUXCompare(IcuText data, IcuText pattern, MatchState& state, MatchOptions options);

// Orders two whole texts by the first character at which they part: by code point in locales 0 and 1, else by
// the collation.
int ICUYCompare(IcuText first, IcuText second, const MatchState& state, MatchOptions options);

}  // namespace nexapi
