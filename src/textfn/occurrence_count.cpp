// COUNTSTRING: how often a pattern occurs in a text. The search moves on by one unit after every position,
// whether or not the pattern was there, so occurrences that overlap all count; a match that takes no byte is
// none, as it is for SQUEEZE and SUBSTITUTE. The text is never copied, unless its set shifts between single
// and double bytes: a position inside a double-byte run cannot be read on its own, so such a text is searched
// in Unicode.
#include "textfn/number_text.h"
#include "textfn/pattern_matcher.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"

namespace nexapi {

namespace {

uint32_t CountOccurrences(Encoding units, ByteView text, PatternMatcher& matcher) {
  uint32_t count = 0;
  size_t at = 0;
  while (const std::optional<Occurrence> found = matcher.NextFrom(text, at, matcher.minimumLength())) {
    if (count < UINT32_MAX) ++count;
    at = found->start + UnitLength(units, text.subspan(found->start));
  }
  return count;
}

}  // namespace

Value CountString(Arguments& args) {
  IS& is = args.is;
  Value count = is.GetOperand();
  count->SetInteger(0);
  Value text = ReadText(args);
  if (text.IsNone()) return count;
  const ByteView bytes = is.GetDataPtr(*text);
  const CharSet set = WorkingSet(is, *text, NativeId::Kept);
  Value pattern = args.Next();
  if (TreatLikeNone(*pattern)) return count;
  const Encoding encoding = is.EncodingOf(set).OrderedLike(bytes);
  const CharSet patternSet = WorkingSet(is, *pattern, NativeId::Kept);
  if (!encoding.usable() || !is.EncodingOf(patternSet).usable()) return count;

  Buffer utf16 = is.NewBuffer();
  const bool inUnicode = encoding.isStateful();
  if (inUnicode && !encoding.ToUtf16(bytes, utf16)) return count;
  const CharSet searchedSet = inUnicode ? kNativeUnicode : set;
  const ByteView searched = inUnicode ? utf16.view() : bytes;

  Buffer scratch = is.NewBuffer();
  const TextPattern converted = PatternInSet(is, *pattern, patternSet, searchedSet, searched, scratch);
  const Encoding units = UnitsOf(is, searchedSet).OrderedLike(searched);
  PatternMatcher matcher(converted, inUnicode ? is.EncodingOf(kNativeUnicode) : encoding,
                         TablesOf(is, searchedSet), units);
  count->SetInteger(CountOccurrences(units, searched, matcher));
  return count;
}

}  // namespace nexapi
