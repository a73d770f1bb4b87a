// The values that rule code holds itself: literals and constants.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The set in which the literals of the map are written, when they do not carry one each.
CharSet LiteralCharset(const MS& map);
// The text of a STRING_LITERAL payload; NONE for an empty literal.
Value StringLiteral(IS& is, ByteView payload);
// A CONSTANT payload, a signed 32-bit integer, as a number.
Value Constant(IS& is, ByteView payload);
// A FLOAT_CONSTANT payload, decimal text, as a number with every place that it writes.
Value FloatConstant(IS& is, ByteView payload);
// The text of a compiled literal in the set.
Value TextOfLiteral(IS& is, BStr literal, CharSet set);

}  // namespace nexapi
