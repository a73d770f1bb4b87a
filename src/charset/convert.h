// Conversion between the built-in character sets. Resolve ids that stand for the map's set first.
//
// Not every pair has a routine: a set and itself, ASCII and LATIN1, the western and the Japanese sets, MIXED
// and the sets of ICU have none. Such text is used as it is.
#pragma once

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/charset_id.h"
#include "charset/literal.h"

namespace nexapi {

// Appends the converted text, which must not lie in `out`. Both texts begin outside any shift, and the new
// one ends so.
using Cnv_Rtn = void (*)(ByteView text, Buffer& out);

// Null when the pair has no routine.
Cnv_Rtn Cnv_Rtns(CharSet from, CharSet to);

// False, with nothing appended, when the pair has no routine.
[[nodiscard]] bool ConvertCharSet(CharSet from, CharSet to, ByteView text, Buffer& out);

// The same for a compiled literal. What is appended includes the end code, and has no run above 254 bytes;
// a run that needs splitting is split between characters.
[[nodiscard]] bool ConvertCharSetLD(CharSet from, CharSet to, BStr literal, Buffer& out);

// The text in `to`: the text itself when the pair has no routine, else the new contents of `scratch`.
ByteView InCharSet(CharSet from, CharSet to, ByteView text, Buffer& scratch);

// These append single-byte text as big-endian UCS-2, as little-endian UCS-2, and ASCII digits and letters as
// the full-width ones of CII.
void SetUData(ByteView text, Buffer& out);
void SetULData(ByteView text, Buffer& out);
void SetCIINumber(ByteView text, Buffer& out);

}  // namespace nexapi
