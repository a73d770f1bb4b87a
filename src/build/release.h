// Release characters in output text. A text item written into delimited output must not hold, unmarked,
// what a reader would take for syntax: the item's own terminator, the delimiters and terminators in force at
// the output position, or a release character itself. A release character goes in front of each such place,
// so that the text reads back as data.
//
// Both routines walk the text unit by unit and stop before a unit that the text cuts short; only the bytes
// walked are written.
#pragma once

#include "base/buffer.h"
#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

struct ReleasedText {
  size_t count = 0;   // release characters written
  size_t walked = 0;  // bytes of the text written
};

// The bytes of the whole units at the front of the text: all of them, unless the text cuts its last unit
// short.
size_t WholeUnitsLength(Encoding encoding, ByteView text);

// The type's own release character in the type's set, at most 6 bytes: a literal, or the current value of a
// syntax item. Empty when it has none.
void ItemReleaseChar(const IS& is, const TypeRec& type, Buffer& out);

// Whether the type has a terminator of its own, a literal or a syntax item's.
bool HasOwnTerminator(const TypeRec& type);

// For an item with a terminator of its own: appends the text with the item's release character in front of
// every match of the terminator and of every release character in it. An item without a release character
// writes its text as it is.
ReleasedText CopyItemAndRelease(IS& is, const TypeRec& type, ByteView text, Buffer& out);

// For any other item: appends the text with a release character in front of every active syntax object in it
// that has one, and doubles every release character. `releaseActive` says whether an open output group has
// made a release character active; without one the text is written as it is.
ReleasedText CopyAndRelease(IS& is, Encoding encoding, ByteView text, bool releaseActive, Buffer& out);

// Whether CopyAndRelease may write anything but the text: only where a release character is active and the
// set's characters can be told apart.
inline bool MayRelease(Encoding encoding, bool releaseActive) { return releaseActive && encoding.usable(); }

}  // namespace nexapi
