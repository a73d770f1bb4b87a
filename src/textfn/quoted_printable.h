// Text as quoted-printable text and back, in ASCII codes. Lines are broken before they pass 70 characters,
// by preference after a blank, with a soft line break ("=" CR LF); every encoded text ends with one.
#pragma once

#include "base/buffer.h"

namespace nexapi {

// Appends the encoding of `text`. "=", control bytes other than tab and the line breaks, and bytes from
// 0x7F on are escaped as "=" and two upper-case hexadecimal digits; a blank before a line break or at the
// end as well. Every line break, CR, LF, CR LF or LF CR, is written as CR LF.
void AppendQuoted(ByteView text, Buffer& out);

enum class Unquoted : uint8_t {
  Text,
  Empty,  // a "=" and blanks that no line break follows
  None,   // a "=" that neither a line break nor two hexadecimal digits follow
};

// Appends the text that a quoted-printable text spells, every line break as CR LF. Unless the result is
// Text, what was appended means nothing.
Unquoted AppendUnquoted(ByteView text, Buffer& out);

}  // namespace nexapi
