// UPPERCASE and LOWERCASE of a text in its own set.
#pragma once

#include "runtime/instance.h"
#include "unicode/icu_text.h"

namespace nexapi {

// Rewrites the letters of the text in one case. Through ICU, by the rules of the text's language, the result
// is UTF-16 in this machine's byte order.
void ConvertCase(IS& is, Operand& text, LetterCase to);

}  // namespace nexapi
