/*
 * Chooses a route for each pair of sets and appends the converted text to the caller's buffer.
 * ConvertText takes ICU if either set needs it, else a built-in routine; the fragment, literal and
 * no-copy forms build on it. The ICU route sends sets that ICU would misread through UTF-8 first,
 * then streams the text through a UTF-16 pivot. Intermediate results lie in sibling buffers, since
 * source and destination must not overlap.
 */
#include "unicode/conversion.h"

#include <unicode/ucnv.h>

#include "charset/convert.h"
#include "unicode/converter_names.h"

namespace nexapi {
namespace {

constexpr size_t kLongestRun = 254;

// ISO-2022-KR announces its double-byte set once, in front of the whole text.
constexpr std::string_view kKoreanHeader = "\x1B$)C";

bool EitherUsesIcu(Encoding from, Encoding to) { return from.usesIcu() || to.usesIcu(); }

void Transcode(UConverter* from, UConverter* to, ByteView text, Buffer& out) {
  // ICU takes at most 2 GiB at a time.
  constexpr size_t kLongestStep = size_t{1} << 24;
  constexpr size_t kRoomForShifts = 16;

  UChar pivot[1024];
  // Both pointers live outside the loop because characters may still wait in the pivot when the
  // target is full; resetting them would lose those.
  UChar* pivotSource = pivot;
  UChar* pivotTarget = pivot;
  for (bool more = true; more;) {
    const std::string_view step = AsText(Take(text, kLongestStep));
    // Only the last step flushes. A character split between two steps stays in the converter until
    // its remaining bytes arrive.
    const bool isLast = step.size() == text.size();
    const char* source = step.data();
    // A guess, not a bound: 10 bytes get room for 36, and a text that needs more takes another
    // round.
    const MutableBytes room = out.Extend(2 * step.size() + kRoomForShifts);
    char* target = reinterpret_cast<char*>(room.data());
    const char* targetEnd = target + room.size();

    UErrorCode status = U_ZERO_ERROR;
    ucnv_convertEx(to, from, &target, targetEnd, &source, step.data() + step.size(), pivot, &pivotSource,
                   &pivotTarget, std::end(pivot), false, isLast, &status);
    // Gives back the unused room: of 36 bytes with 12 written, 24 are dropped.
    out.Truncate(out.size() - static_cast<size_t>(targetEnd - target));
    text = text.subspan(static_cast<size_t>(source - step.data()));
    // A full target is no failure but calls for another round, even with the source used up, to
    // empty the pivot. Any other error ends the loop and keeps what was written.
    more = status == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(status) && !isLast);
  }
}

// Appends the text as runs that each hold whole characters.
void AppendRuns(Encoding encoding, ByteView text, Buffer& out) {
  size_t start = 0;
  for (CharReader reader(encoding, text); text.size() - start > kLongestRun && reader.Next();) {
    // The run closes before the character that would pass the limit, and that character opens the
    // next one. With three-byte characters the run ends at 252, since the next would reach 255.
    if (reader.endOffset() - start <= kLongestRun) continue;
    AppendRun(text.subspan(start, reader.offset() - start), out);
    start = reader.offset();
  }
  AppendRun(text.subspan(start), out);
}

bool ICUConvertCharSetLD(Encoding from, Encoding to, BStr literal, LostRun lostRun, Buffer& out) {
  bool anyLost = false;
  Buffer converted = out.Sibling();
  const auto convertRun = [&](ByteView text, Buffer& elements) {
    converted.Clear();
    ConvertFragment(from, to, text, converted);
    // Only a run that had bytes and yields none counts as lost; an empty run stays empty without
    // harm.
    anyLost |= converted.empty() && !text.empty();
    AppendRuns(to.WithoutMark(), converted.view(), elements);
  };
  RewriteRuns(literal, convertRun, out);
  // False makes ConvertLiteral return the whole original literal, not just the lost run.
  return !anyLost || lostRun == LostRun::LeaveEmpty;
}

}  // namespace

bool NeedsConversion(Encoding from, Encoding to) {
  return from.set() != to.set() && (EitherUsesIcu(from, to) || Cnv_Rtns(from.set(), to.set()));
}

bool ConvertText(Encoding from, Encoding to, ByteView text, Buffer& out) {
  if (from.set() != to.set() && EitherUsesIcu(from, to))
    return ICUConvertCharSetToCharSet(from.cache(), from.set(), to.set(), text, out);
  if (!ConvertCharSet(from.set(), to.set(), text, out)) out.Append(text);
  return true;
}

bool ConvertFragment(Encoding from, Encoding to, ByteView text, Buffer& out) {
  const size_t start = out.size();
  if (!ConvertText(from, to.WithoutMark(), text, out)) return false;
  // The converter writes this header even for a set without a mark, and in the middle of a text it
  // would be stray bytes. Only what this call appended is examined.
  if (to.usesIcu() && to.isStateful() && AsText(out.view().subspan(start)).starts_with(kKoreanHeader))
    out.Erase(start, kKoreanHeader.size());
  return true;
}

std::optional<ByteView> InEncoding(Encoding from, Encoding to, ByteView text, Buffer& scratch) {
  if (!NeedsConversion(from, to)) return text;
  scratch.Clear();
  if (!ConvertText(from, to, text, scratch)) return std::nullopt;
  return scratch.view();
}

BStr ConvertLiteral(Encoding from, Encoding to, BStr literal, Buffer& scratch, LostRun lostRun) {
  if (from.set() == to.set()) return literal;
  scratch.Clear();
  const bool converted = EitherUsesIcu(from, to) ? ICUConvertCharSetLD(from, to, literal, lostRun, scratch)
                                                 : ConvertCharSetLD(from.set(), to.set(), literal, scratch);
  return converted ? BStr(scratch.view()) : literal;
}

bool ICUConvertCharSetToCharSet(ICUCACHE& cache, CharSet from, CharSet to, ByteView text, Buffer& out) {
  // MIXED becomes NATIVE before resolving, so both end as the map's set.
  const auto resolved = [&](CharSet set) {
    return Resolve(set == CharSet::MIXED ? CharSet::NATIVE : set, cache.mapCharset());
  };
  from = resolved(from);
  to = resolved(to);

  // A set that ICU would misread goes by its own codec, through UTF-8.
  Buffer utf8 = out.Sibling();
  // The source is replaced before the target is looked at, so two such sets go from the first to
  // UTF-8 and from there to the second.
  if (IcuMisreads(from)) {
    (void)ConvertCharSet(from, CharSet::UTF8, text, utf8);
    text = utf8.view();
    from = CharSet::UTF8;
  }
  if (IcuMisreads(to)) {
    Buffer converted = out.Sibling();
    if (!ICUConvertCharSetToCharSet(cache, from, CharSet::UTF8, text, converted)) return false;
    (void)ConvertCharSet(CharSet::UTF8, to, converted, out);
    return true;
  }

  UConverter* source = cache.GetConverter(from);
  UConverter* target = cache.GetConverter(to);
  if (!source || !target) return false;
  // An empty text skips the converter, so it gets no header or mark either.
  if (!text.empty()) Transcode(source, target, text, out);
  return true;
}

std::optional<ByteView> ICUConvert(ICUCACHE& cache, CharSet to, CharSet from, ByteView text,
                                   Buffer& scratch) {
  from = Resolve(from, cache.mapCharset());
  to = Resolve(to, cache.mapCharset());
  if (from == to) return text;

  scratch.Clear();
  Buffer converted = scratch.Sibling();
  // UTF-16 is taken in whole units: of 5 bytes, the last is dropped.
  ByteView utf16 = text.first(text.size() - text.size() % sizeof(char16_t));
  if (from != kNativeUnicode) {
    if (!ICUConvertCharSetToCharSet(cache, from, kNativeUnicode, text, converted)) return std::nullopt;
    utf16 = converted.view();
  }
  if (to == kNativeUnicode) {
    // Copied, because `utf16` may view `converted`, which is gone after the return.
    scratch.Append(utf16);
  } else if (!ICUConvertCharSetToCharSet(cache, kNativeUnicode, to, utf16, scratch)) {
    return std::nullopt;
  }
  return scratch.view();
}

CharSet GetCharSet(Encoding encoding, ByteView name) {
  const CharSet mapCharset = encoding.cache().mapCharset();
  // Names are ASCII, so a name in any set that writes ASCII otherwise is read in UTF-8.
  const CharSet set = encoding.set();
  const bool isAsciiAlready = set == CharSet::ASCII || set == CharSet::LATIN1 || set == CharSet::UTF8 ||
                              set == CharSet::EUC || set == CharSet::SJIS;
  Buffer ascii;
  if (!isAsciiAlready) {
    ConvertText(encoding, Encoding(CharSet::UTF8, encoding.cache()), name, ascii);
    name = ascii.view();
  }
  return CharSetNamed(AsText(name), mapCharset);
}

}  // namespace nexapi
