// Bytes as Base64 text and back: the alphabet and "=" padding of MIME, in lines of 76 characters, each ended
// by CR LF. The characters are always the ASCII codes, whatever set the map is in.
#pragma once

#include "base/buffer.h"

namespace nexapi {

// The size of the encoding of `count` bytes, closing CR LF included.
size_t Base64Length(size_t count);

// Appends the encoding of `bytes`: four characters for every three bytes, "=" filling out a last group of
// one or two, and a CR LF after each full line of 76 characters and after a last line that holds any.
void AppendBase64(ByteView bytes, Buffer& out);

// Appends the bytes that a Base64 text spells. Line breaks and other white space take no place in a group;
// any other character that is not in the alphabet counts 0. A "=" in the third or fourth place of a group
// drops the byte that the place completes. A last group of two or three characters gives the bytes that it
// holds completely; a lone last character gives one byte.
void AppendBase64Decoded(ByteView text, Buffer& out);

}  // namespace nexapi
