// Date and time formats as rules write them, such as {CCYY-MM-DD}[ {HH24:MM[:SS[.1-3]]}].
//
// The keywords are listed with DateCode and may be in either case. MM and M are minutes after an hour, and
// otherwise months, unless seconds follow with no hour in between. Literal text may only follow an element;
// in it <CR> and its kin name control characters, and <<2F>> is a byte in hexadecimal. "[" makes the next
// element optional. Braces enclose groups, and between the first two of those any text is literal.
#pragma once

#include <cstdint>
#include <optional>

#include "base/buffer.h"
#include "base/bytes.h"

namespace nexapi {

// Appends the DTEStr, with its final zero byte. False, and nothing appended, when the format is not valid.
// A zero byte ends `format` early.
[[nodiscard]] bool ExtToDTString(ByteView format, Buffer& out);
// The same into room of a fixed size: the size as CopyIntoRoom tells it, or nothing for a format that is not
// valid. Callers that keep the result should rather give a Buffer, which grows.
[[nodiscard]] std::optional<int32_t> ExtToDTString(ByteView format, MutableBytes room);

}  // namespace nexapi
