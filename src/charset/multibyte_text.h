// The text routines of the multi-byte sets; CSDESC tells which sets they serve.
//
// All texts of a call are in `set` and begin outside any shift. Counts and positions are of characters, which
// shifts are not. Results are appended to `out`, in which no argument may lie, with just the shifts they
// need.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/charset_id.h"

namespace nexapi::multibyte {

// A CHOPMAP has one byte for each unit of a text: its length, and this bit for a shift.
inline constexpr uint8_t kShiftUnit = 0x80;

// Appends the CHOPMAP of a text, and returns the number of its units.
size_t Chop(CharSet set, ByteView text, Buffer& map);
// The same, but a sequence that the text cuts short has its full length.
size_t chop_utf8_str(ByteView text, Buffer& map);

size_t CountCharacters(CharSet set, ByteView text);

// The position, from 1, of the first occurrence of `target` after `skip` characters; 0 when there is none.
size_t Find(CharSet set, ByteView target, ByteView text, size_t skip);

void Left(CharSet set, ByteView text, size_t count, Buffer& out);
void Right(CharSet set, ByteView text, size_t count, Buffer& out);
void Mid(CharSet set, ByteView text, size_t skip, size_t count, Buffer& out);

// The classes are Unicode's: kana and kanji are letters, and full-width digits are digits.
void LeaveAlpha(CharSet set, ByteView text, Buffer& out);
void LeaveAlphaNum(CharSet set, ByteView text, Buffer& out);
void LeaveNum(CharSet set, ByteView text, Buffer& out);
void LeavePrint(CharSet set, ByteView text, Buffer& out);

// A letter whose other case the set lacks stays as it is.
void UpperCase(CharSet set, ByteView text, Buffer& out);
void LowerCase(CharSet set, ByteView text, Buffer& out);
// The first letter after a space, or of the text, in upper case; the others in lower case.
void ProperCase(CharSet set, ByteView text, Buffer& out);

// Keeps one of each run of adjacent occurrences. Here and below an empty pattern occurs nowhere.
void Squeeze(CharSet set, ByteView text, ByteView pattern, Buffer& out);
void Substitute(CharSet set, ByteView text, ByteView pattern, ByteView replacement, Buffer& out);

// These remove the space and the ideographic space.
void TrimLeft(CharSet set, ByteView text, Buffer& out);
void TrimRight(CharSet set, ByteView text, Buffer& out);
// These remove whole occurrences of `pad`.
void TrimLeft(CharSet set, ByteView text, ByteView pad, Buffer& out);
void TrimRight(CharSet set, ByteView text, ByteView pad, Buffer& out);

// Adds the whole of `fill` once for each character by which the text falls short of `count`.
void FillLeft(CharSet set, ByteView text, ByteView fill, size_t count, Buffer& out);
void FillRight(CharSet set, ByteView text, ByteView fill, size_t count, Buffer& out);

}  // namespace nexapi::multibyte
