// Parts of a text and positions in it, counted in characters of its set: shifts and byte-order marks are no
// characters, and a double-byte character is one.
#pragma once

#include <cstddef>

#include "base/buffer.h"
#include "base/bytes.h"
#include "unicode/encoding.h"

namespace nexapi {

// Each of these gives its part of `text`: bytes of the text itself where they stand alone, else the new
// contents of `out`, which must not hold the text.
ByteView FirstCharsOf(Encoding encoding, ByteView text, size_t count, Buffer& out);
ByteView LastCharsOf(Encoding encoding, ByteView text, size_t count, Buffer& out);
// Up to `count` characters after the first `skip`; empty when the text has no more than `skip`.
ByteView MiddleCharsOf(Encoding encoding, ByteView text, size_t skip, size_t count, Buffer& out);

// The position, from 1, of the first occurrence of `target` that begins at or after the character `start`
// (from 1), or 0. An empty target is found at `start`. The target is in the text's set.
size_t PositionOf(Encoding encoding, ByteView target, ByteView text, size_t start);

size_t CharacterCount(Encoding encoding, ByteView text);

}  // namespace nexapi
