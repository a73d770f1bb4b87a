// Which ICU converter stands behind a character-set id, and which id behind a name.
#pragma once

#include <string_view>

#include "charset/charset_id.h"

namespace nexapi {

// The name that opens the set's converter. The built-in sets have one too, for text that travels to or from
// an ICU set. Null for an id without one, NATIVE and MIXED among them.
const char* ConverterName(CharSet set);

// Whether the converter that a built-in set names reads other characters than the set's own: that of CII
// reads Shift_JIS. Such a set is read, and converted, by its own codec even where ICU serves it.
constexpr bool IcuMisreads(CharSet set) { return set == CharSet::CII; }

// The set that a rule means by a name in ASCII, of which only the first 30 bytes count: the first built-in
// name that begins with it, in any letter case; else the ICU converter that it is a name or an alias of; else
// `mapCharset`.
CharSet CharSetNamed(std::string_view name, CharSet mapCharset);

}  // namespace nexapi
