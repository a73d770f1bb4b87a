// What the text of an item may hold of the syntax that is in force: release characters, and syntax objects
// that would have ended the item had they stood in its data. These look only at the bytes that they are
// given.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/bytes.h"
#include "runtime/instance.h"

namespace nexapi {

// Whether any syntax object is active.
bool AnySyntaxActive(IS& is);

// Whether an active syntax object or release character begins with the byte.
bool SyntaxBeginsWithByte(IS& is, uint8_t byte);

// The length of the active release character with which `data` begins; 0 when none does.
size_t ReleaseCharacterAt(IS& is, ByteView data);

// After a release character: the length of the first active syntax object released by it with which `data`
// begins, in the item's set; 0 when none does, and one character is then content.
size_t ReleasedSyntaxAt(IS& is, ByteView release, ByteView data, const Encoding& encoding);

// Whether an active syntax object begins `data`, which starts at `offset` in the card, in the item's set.
// With `whiteSpace` only the objects of white space are tried.
bool ActiveSyntaxAt(IS& is, ByteView data, uint32_t offset, const Encoding& encoding, bool whiteSpace);

}  // namespace nexapi
