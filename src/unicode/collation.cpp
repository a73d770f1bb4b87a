/*
 * Orders UTF-16 texts with a collator from the cache, and folds full-width forms with its
 * transliterator.
 */
#include "unicode/collation.h"

#include <unicode/ucol.h>
#include <unicode/utrans.h>

#include "unicode/icu_output.h"

namespace nexapi {

std::optional<std::u16string> FoldToHalfWidth(ICUCACHE& cache, Utf16View text) {
  const UTransliterator* transliterator = cache.GetTransliterator();
  if (!transliterator) return std::nullopt;

  // A voiced kana becomes two half-width characters; nothing grows more.
  std::u16string folded(text);
  // The transliteration works in place, so the room for growth must exist beforehand: 3 units get
  // 7. The extra one keeps the buffer from being empty for an empty text.
  folded.resize(2 * text.size() + 1);
  int32_t length = IcuLength(text), limit = length;
  UErrorCode status = U_ZERO_ERROR;
  utrans_transUChars(transliterator, folded.data(), &length, IcuLength(folded), 0, &limit, &status);
  if (U_FAILURE(status)) return std::nullopt;
  folded.resize(static_cast<size_t>(length));
  return folded;
}

int Collation::Compare(Utf16View first, Utf16View second) const {
  UCollator* collator = cache_.GetCollator(locale_);
  if (!collator) collator = cache_.GetCollator(0);
  if (!collator) return -1;

  // Secondary strength ignores case but still tells accents apart. The collator belongs to the
  // cache, so its strength is put back after the comparison for the next user.
  if (ignoreCase_) ucol_setStrength(collator, UCOL_SECONDARY);
  const int order = ucol_strcoll(collator, first.data(), IcuLength(first), second.data(), IcuLength(second));
  if (ignoreCase_) ucol_setStrength(collator, UCOL_DEFAULT);
  return order;
}

int Collation::ICUTransLitAndCompare(Utf16View first, Utf16View second) const {
  const auto folded = FoldToHalfWidth(cache_, first);
  return folded ? Compare(*folded, second) : -1;
}

}  // namespace nexapi
