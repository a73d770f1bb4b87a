// Whether the text of an item holds syntax that would have ended it, and its content without release
// characters.
#pragma once

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

// Whether the text of the item must be scanned at all: for NUL characters, when the map forbids them, or for
// syntax objects, when the item has no terminator and some are active.
bool TextNeedsScan(IS& is, const TypeRec& item);

// Scans the text, which begins `value`, as the top level describes it. A release character makes what it
// releases content: that content goes into a pending record of actual content, and in a fixed-size item the
// release character takes card bytes beyond the size. False when a NUL or an unreleased syntax object stands
// in the text, or when the card ends inside it.
bool CheckItemText(IS& is, const TypeRec& item, ByteView value);

}  // namespace nexapi
