// The order of UTF-16 texts in a locale, and the folding of full-width forms.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "unicode/icu_cache.h"
#include "unicode/utf16_text.h"

namespace nexapi {

// The text with half-width forms in place of full-width ones. Nothing without a transliterator.
std::optional<std::u16string> FoldToHalfWidth(ICUCACHE& cache, Utf16View text);

// Compares by the collator of a locale, or by that of locale 0 when there is none. Results are -1, 0 or 1,
// and -1 when ICU cannot serve.
class Collation {
 public:
  Collation(ICUCACHE& cache, size_t locale, bool ignoreCase = false)
      : cache_(cache), locale_(locale), ignoreCase_(ignoreCase) {}

  int Compare(Utf16View first, Utf16View second) const;
  // Folds the first text, and only that, to half width.
  int ICUTransLitAndCompare(Utf16View first, Utf16View second) const;

 private:
  ICUCACHE& cache_;
  size_t locale_;
  bool ignoreCase_;
};

}  // namespace nexapi
