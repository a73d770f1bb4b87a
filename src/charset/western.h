// The Cnv_Rtn routines of the western sets. In their names a is ASCII or Latin-1, e EBCDIC, u and ul UCS-2 in
// big-endian and little-endian order, and u8 UTF-8. All ignore an odd last byte of UCS-2.
#pragma once

#include "base/buffer.h"
#include "base/bytes.h"

namespace nexapi {

void west_a2e(ByteView text, Buffer& out);
void west_e2a(ByteView text, Buffer& out);

void west_a2u(ByteView text, Buffer& out);
void west_a2ul(ByteView text, Buffer& out);
void west_e2u(ByteView text, Buffer& out);
void west_e2ul(ByteView text, Buffer& out);
void west_a2u8(ByteView text, Buffer& out);

// These drop what lies beyond Latin-1, and what is malformed. A malformed UTF-8 sequence goes alone, as far
// as it could still be a character: never with the character behind it.
void west_u2a(ByteView text, Buffer& out);
void west_ul2a(ByteView text, Buffer& out);
void west_u2e(ByteView text, Buffer& out);
void west_ul2e(ByteView text, Buffer& out);
void west_u82a(ByteView text, Buffer& out);

// No pair of sets uses the remaining five, which know nothing of surrogates.

// To the other byte order.
void west_u2ou(ByteView text, Buffer& out);
void west_u2u8(ByteView text, Buffer& out);
void west_uL2u8(ByteView text, Buffer& out);
// A character beyond UCS-2 gives a white square. A byte that can begin none ends the text.
void west_u82u(ByteView text, Buffer& out);
void west_u82uL(ByteView text, Buffer& out);

}  // namespace nexapi
