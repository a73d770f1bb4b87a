// The format texts that rules give at run time to write and read numbers and dates, and the edit strings
// compiled from them.
#pragma once

#include <optional>

#include "base/buffer.h"
#include "runtime/instance.h"

namespace nexapi {

// Whether the operand can serve as a format: a text, and not NONE, binary data or a number.
bool IsFormatText(const Operand& format);

// The format's text in the map's set, as the compilers read it: the text itself, or the new contents of
// `scratch`. Where no converter can be had the text is taken as it stands.
ByteView FormatInMapSet(IS& is, Operand& format, Buffer& scratch);

// The id of the edit string in the instance's pool. `editString` ends with its final zero byte, which the
// entry keeps in its own way.
PoolId InternEditString(IS& is, ByteView editString);

class Arguments;
// Whether TODATETIME or TONUMBER has a text to read by its format. When not, the format is passed over and
// the text, NONE or made NONE, is the result.
bool ReadableText(Arguments& args, Operand& text);

}  // namespace nexapi
