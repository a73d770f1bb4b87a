// Whether every character of a text is of one class.
#pragma once

#include "unicode/encoding.h"
#include "unicode/icu_text.h"

namespace nexapi {

// ISALPHA, ISUPPER and ISLOWER. A set that ICU serves goes by the properties of Unicode; a built-in set by
// its table of bytes, where a lower-case letter is any letter that is not upper case. In the two-byte sets a
// character is tested by one of its bytes: the low byte of UCS-2, the second byte in CII. A UCS-2 character
// beyond the table's reach, and a UTF-8 character beyond ASCII, go by the properties of Unicode. A text
// without characters passes.
bool AllOfClass(Encoding encoding, ByteView text, CharClass required);

}  // namespace nexapi
