/*
 * Serves text functions of rules by stepping through a text with CharReader and testing characters
 * with IsOfClass, or by handing pieces to a pattern matcher. Case conversion goes through UTF-16
 * and leaves its result there. Squeezing takes that way only for stateful sets, and then converts
 * the result back to the text's own set.
 */
#include "unicode/icu_text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "unicode/char_copier.h"
#include "unicode/icu_output.h"

namespace nexapi {
bool IsOfClass(char32_t codePoint, CharClass charClass) {
  if (codePoint == kNoCodePoint) return false;
  const auto character = static_cast<UChar32>(codePoint);
  switch (charClass) {
    case CharClass::Letter:
      return u_isalpha(character);
    case CharClass::Digit:
      return u_isdigit(character);
    case CharClass::LetterOrDigit:
      return u_isalnum(character);
    case CharClass::Printable:
      return u_isprint(character);
    case CharClass::LowerCase:
      return u_islower(character);
    case CharClass::UpperCase:
      return u_isupper(character);
  }
  return false;
}

namespace {

bool IsCombiningMark(char32_t codePoint) { return u_getCombiningClass(static_cast<UChar32>(codePoint)) > 0; }

// For a set in which any character can be read, and left out, without regard to its neighbours.
void SqueezeStateless(Encoding encoding, ByteView text, const PatternLength& patternLength, Buffer& out) {
  // Settled once from the whole text, because each rest begins somewhere inside it.
  const Encoding ordered = encoding.OrderedLike(text);
  const auto matchAt = [&](ByteView rest) {
    const size_t length = patternLength(ordered, rest);
    return length != 0 && CharReader(ordered, rest).SkipTo(length) ? length : 0;
  };

  // Whether the step just before was a match; if so, a match that follows directly is dropped.
  // With a hyphen as the pattern, a--b gives a-b. A shift counts as no match, so it is copied and
  // ends a run.
  bool afterMatch = false;
  for (CharReader reader(encoding, text); reader.Next();) {
    const size_t start = reader.offset();
    const size_t matched = reader.isShift() ? 0 : matchAt(text.subspan(start));
    reader.SkipTo(start + matched);
    if (matched == 0 || !afterMatch) out.Append(text.first(reader.endOffset()).subspan(start));
    afterMatch = matched != 0;
  }
}

}  // namespace

void ICULeaveSomething(Encoding encoding, ByteView text, CharClass kept, Buffer& out) {
  CharCopier copier(encoding, text, out);
  // A mark shares the fate of its base: with Letter kept, e and a following U+0301 both stay,
  // while 1 and U+0301 both go. A kept mark sets this again, so a chain of marks stays whole.
  bool marksStay = false;
  for (CharReader reader(encoding, text); reader.NextChar() && reader.codePoint() != 0;) {
    const bool stays =
        IsOfClass(reader.codePoint(), kept) || (marksStay && IsCombiningMark(reader.codePoint()));
    if (stays) copier.Copy(reader);
    marksStay = stays && kept != CharClass::Digit;
  }
  copier.Finish();
}

// Stops at the first character outside the class: for LowerCase, a1 fails at the 1. `any` is set
// after a character has passed, so an empty text gives false.
bool ICUIsUpLowMix(Encoding encoding, ByteView text, CharClass required) {
  if (!encoding.usable()) return true;
  bool any = false;
  for (CharReader reader(encoding, text); reader.NextChar() && reader.codePoint() != 0; any = true) {
    if (!IsOfClass(reader.codePoint(), required)) return false;
  }
  return any;
}

void ICUCaseConvert(Encoding encoding, ByteView text, LetterCase to, size_t locale, Buffer& out) {
  Buffer utf16 = out.Sibling();
  encoding.ToUtf16(text, utf16);
  const Utf16View source = AsUtf16(utf16);
  const auto mapCase = to == LetterCase::Upper ? u_strToUpper : u_strToLower;
  // Without a name ICU would follow the locale of the process.
  const char* localeName = LocaleName(locale < kLocaleCount ? locale : 0);
  // The source length is no upper bound for the result: ß uppercases to SS, two units for one.
  AppendIcuOutput(out, source.size(), [&](UChar* destination, int32_t capacity, UErrorCode* status) {
    return mapCase(destination, capacity, source.data(), IcuLength(source), localeName, status);
  });
}

void ICUSqueeze(Encoding encoding, ByteView text, const PatternLength& patternLength, Buffer& out) {
  if (!encoding.isStateful()) return SqueezeStateless(encoding, text, patternLength, out);

  // In a stateful set a character's meaning depends on earlier shifts, so runs are cut out of the
  // UTF-16 form instead. `patternLength` is then given that set, not the text's.
  Buffer utf16 = out.Sibling();
  Buffer squeezed = out.Sibling();
  encoding.ToUtf16(text, utf16);
  SqueezeStateless(Encoding(kNativeUnicode, encoding.cache()), utf16.view(), patternLength, squeezed);
  // Squeezing only leaves bytes out, so equal sizes mean nothing was dropped, and the original
  // bytes go out without a round trip.
  if (squeezed.size() == utf16.size()) return out.Append(text);
  encoding.FromUtf16(AsUtf16(squeezed), out);
}

void ICUSqueeze(Encoding encoding, ByteView text, SqueezePattern pattern, MatchState& state, size_t locale,
                Buffer& out) {
  const MatchOptions options{.locale = locale};
  const auto patternLength = [&](Encoding dataEncoding, ByteView data) {
    const Match match =
        pattern.isLiteral
            ? MatchForeignLiteral(dataEncoding, data, pattern.encoding, BStr(pattern.bytes), state, options)
            : MatchForeignPattern(dataEncoding, data, pattern.encoding, pattern.bytes, state, options);
    return match.length;
  };
  ICUSqueeze(encoding, text, patternLength, out);
}

}  // namespace nexapi
