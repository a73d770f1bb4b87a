// Bytes as text of hexadecimal digits, two for each byte, high nibble first, and back, in any set.
#pragma once

#include "unicode/encoding.h"

namespace nexapi {

// Appends the bytes that the digits of `text` spell, either case, white space passed over. False, with
// nothing meant by what was appended, for any other character or an odd number of digits. A single-byte
// set is read by `tables`, its own or, for MIXED text, those of the map's family.
bool AppendHexDecoded(Encoding encoding, const CSDESC& tables, ByteView text, Buffer& out);

// Appends the digits of `bytes` in upper case, in the encoding. The encoding must be usable().
void AppendHexDigits(Encoding encoding, const CSDESC& tables, ByteView bytes, Buffer& out);

}  // namespace nexapi
