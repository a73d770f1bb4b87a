// The value of a syntax item that has been built: later delimiters, initiators, terminators and release
// characters that take their value from the item write and release this text.
#pragma once

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

// Makes `text`, as written without leading pads and release characters, the item's current value: a compiled
// literal of runs of at most 255 bytes. A text whose literal would not fit a syntax record leaves the item
// without a value, so that nothing stale is written in its place. False then.
bool RegisterSyntaxValue(IS& is, const TypeRec& item, ByteView text);

}  // namespace nexapi
