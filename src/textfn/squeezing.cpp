// SQUEEZE: every run of adjacent occurrences of a pattern becomes its first occurrence.
//
// The multi-byte sets squeeze by their routines, which take the pattern as text. The sets of ICU, on either
// side, match through Unicode, the pattern in its own set. The single-byte sets match here, a literal pattern
// with its codes. An occurrence that takes no bytes is none, or a run of them would never end.
#include "charset/multibyte_text.h"
#include "textfn/number_text.h"
#include "textfn/pattern_matcher.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/icu_text.h"

namespace nexapi {
namespace {

void SqueezeByTables(ByteView text, PatternMatcher& matcher, Buffer& out) {
  size_t at = 0;
  while (const std::optional<Occurrence> found = matcher.NextFrom(text, at, 1)) {
    // The text up to a run and the run's first occurrence stay; the occurrences that follow at once go.
    const size_t end = found->start + found->length;
    out.Append(text.subspan(at, end - at));
    at = end;
    while (text.size() - at >= matcher.minimumLength()) {
      const size_t again = matcher.MatchedAt(text.subspan(at));
      if (again == 0) break;
      at += again;
    }
  }
  out.Append(text.subspan(at));
}

}  // namespace

Value Squeeze(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const ByteView bytes = is.GetDataPtr(*text);
  const CharSet set = WorkingSet(is, *text, NativeId::Kept);
  Value pattern = args.Next();
  if (TreatLikeNone(*pattern)) return text;
  MakeValueText(is, *pattern);
  const CharSet patternSet = WorkingSet(is, *pattern, NativeId::Kept);
  const CSDESC& chars = TablesOf(is, set);
  const Encoding encoding = is.EncodingOf(set);
  const Encoding units = UnitsOf(is, set);

  Buffer out = is.NewBuffer();
  if (WeShouldUseICU(set) || WeShouldUseICU(patternSet)) {
    const Encoding patternEncoding = is.EncodingOf(patternSet);
    if (!encoding.usable() || !patternEncoding.usable()) return text;
    const bool literal = IsLiteral(*pattern);
    const ByteView patternBytes = literal ? pattern->literal.bytes() : is.GetDataPtr(*pattern);
    MatchState state;
    ICUSqueeze(encoding, bytes, {patternEncoding, patternBytes, literal}, state, 0, out);
  } else {
    Buffer scratch = is.NewBuffer();
    // The routines read the pattern as text, whatever it was written as.
    if (chars.hasRoutines()) pattern->literal = {};
    const TextPattern converted = PatternInSet(is, *pattern, patternSet, set, bytes, scratch);
    if (chars.hasRoutines()) {
      multibyte::Squeeze(chars.id, bytes, converted.bytes, out);
    } else {
      PatternMatcher matcher(converted, encoding, chars, units);
      SqueezeByTables(bytes, matcher, out);
    }
  }
  // An empty text stays empty, not NONE.
  return Reworked(std::move(text), std::move(out));
}

}  // namespace nexapi
