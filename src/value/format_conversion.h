// Edit strings for data in another character set than their format was written in.
//
// Only the texts change, as fragments without a byte-order mark; for an existing text, give
// `to.OrderedLike(thatText)`. SJIS goes by the routine of ASCII where it has none of its own.
//
// The result is the format itself when two built-in sets have no routine, or else the new contents of
// `scratch`, final zero byte included. There is none when ICU lacks a converter, or when a text outgrows its
// length field.
#pragma once

#include <optional>

#include "base/buffer.h"
#include "unicode/encoding.h"
#include "value/date_format.h"
#include "value/number_format.h"

namespace nexapi {

std::optional<NEStr> FixNEStrCS(NEStr format, Encoding to, Encoding from, Buffer& scratch);

// A literal that grows too long for one run is split between two characters.
std::optional<DTEStr> FixDTEStrCS(DTEStr format, Encoding to, Encoding from, Buffer& scratch);

}  // namespace nexapi
