/*
 * Converts between single-byte text, UCS-2 in either byte order, and UTF-8. The public routines
 * are mostly instances of a few loops that take the byte order and the character table as template
 * arguments, so neither is chosen at run time. Where the size of the result is not known
 * beforehand, a loop either extends the buffer for the largest result and truncates it afterwards,
 * or extends it for one character at a time.
 */
#include "charset/western.h"

#include <unicode/utf8.h>

#include "base/endian.h"
#include "charset/codec.h"
#include "charset/ebcdic_tables.h"

namespace nexapi {
namespace {

constexpr uint16_t kWhiteSquare = 0x25A1;

constexpr uint8_t Unchanged(uint8_t byte) { return byte; }

template <const ByteTable& kTable>
constexpr uint8_t Through(uint8_t byte) {
  return kTable[byte];
}

template <auto Map>
void MapBytes(ByteView text, Buffer& out) {
  uint8_t* to = out.Extend(text.size()).data();
#pragma GCC unroll 8
  for (const uint8_t byte : text) *to++ = Map(byte);
}

template <auto Map, auto Store>
void Widen(ByteView text, Buffer& out) {
  uint8_t* to = out.Extend(2 * text.size()).data();
  // Latin-1 values are the code points themselves, so with Unchanged the byte E9 becomes 00 E9 in
  // big-endian order.
  for (size_t i = 0; i < text.size(); ++i) Store(to + 2 * i, Map(text[i]));
}

template <auto Load, auto Map>
void Narrow(ByteView text, Buffer& out) {
  uint8_t* to = out.Extend(text.size() / 2).data();
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    // The test comes before the cast, so a unit such as 0141 is dropped and not taken for 41, and
    // a table behind Map gets an index of at most FF.
    if (const uint16_t unit = Load(&text[i]); unit <= 0xFF) *to++ = Map(static_cast<uint8_t>(unit));
  }
  // The size is measured from the start of the buffer, so it includes what `out` held before the
  // call.
  out.Truncate(static_cast<size_t>(to - out.data()));
}

template <auto Load>
void Ucs2ToUtf8(ByteView text, Buffer& out) {
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    uint8_t bytes[U8_MAX_LENGTH];
    size_t length = 0;
    U8_APPEND_UNSAFE(bytes, length, Load(&text[i]));
    out.Append(Take(bytes, length));
  }
}

// The value of a sequence of up to three bytes, whatever its continuation bytes look like.
uint16_t Utf8Value(ByteView sequence) {
  if (sequence.size() == 1) return sequence[0];
  // The mask keeps the value bits of the lead byte: 1F for two bytes, 0F for three. E2 82 AC gives
  // 2, then 82, then 20AC; three bytes hold 16 bits, which just fit the result.
  unsigned value = sequence[0] & (0x7F >> sequence.size());
  for (const uint8_t byte : sequence.subspan(1)) value = value << 6 | (byte & 0x3F);
  return static_cast<uint16_t>(value);
}

template <auto Store>
void Utf8ToUcs2(ByteView text, Buffer& out) {
  while (!text.empty()) {
    size_t length = utf8lens(text[0]);
    // A last sequence that is cut short ends the text too, before anything is written for it.
    if (length > text.size() || (length == 1 && !U8_IS_SINGLE(text[0]))) return;
    const bool isBeyond = length > 3;
    if (isBeyond) {
      // The length is measured again by the continuation bytes that are really there, so F0 9F 98
      // 80 gives one square, and a character that follows too early is kept.
      for (length = 1; length < text.size() && U8_IS_TRAIL(text[length]);) ++length;
    }
    Store(out.Extend(2).data(), isBeyond ? kWhiteSquare : Utf8Value(text.first(length)));
    text = text.subspan(length);
  }
}

}  // namespace

void west_a2e(ByteView text, Buffer& out) { MapBytes<Through<AtoETable>>(text, out); }
void west_e2a(ByteView text, Buffer& out) { MapBytes<Through<EtoATable>>(text, out); }

void west_a2u(ByteView text, Buffer& out) { Widen<Unchanged, StoreBE16>(text, out); }
void west_a2ul(ByteView text, Buffer& out) { Widen<Unchanged, StoreLE16>(text, out); }
void west_e2u(ByteView text, Buffer& out) { Widen<Through<EtoUTable>, StoreBE16>(text, out); }
void west_e2ul(ByteView text, Buffer& out) { Widen<Through<EtoUTable>, StoreLE16>(text, out); }

void west_u2a(ByteView text, Buffer& out) { Narrow<LoadBE16, Unchanged>(text, out); }
void west_ul2a(ByteView text, Buffer& out) { Narrow<LoadLE16, Unchanged>(text, out); }
void west_u2e(ByteView text, Buffer& out) { Narrow<LoadBE16, Through<UtoETable>>(text, out); }
void west_ul2e(ByteView text, Buffer& out) { Narrow<LoadLE16, Through<UtoETable>>(text, out); }

void west_a2u8(ByteView text, Buffer& out) {
  // Bytes from 80 up take two bytes in UTF-8 and the others one, so the room is exact: 41 E9 needs
  // 2 + 1 and becomes 41 C3 A9.
  const auto beyondAscii = std::ranges::count_if(text, [](uint8_t byte) { return byte >= 0x80; });
  uint8_t* to = out.Extend(text.size() + static_cast<size_t>(beyondAscii)).data();
  size_t length = 0;
  for (const uint8_t byte : text) U8_APPEND_UNSAFE(to, length, byte);
}

void west_u82a(ByteView text, Buffer& out) {
  uint8_t* to = out.Extend(text.size()).data();
  for (size_t at = 0; at < text.size();) {
    UChar32 codePoint;
    U8_NEXT(text.data(), at, text.size(), codePoint);
    // U8_NEXT gives a negative value for a malformed sequence. What is kept never takes more bytes
    // than it had, so room of the size of the text is enough.
    if (codePoint >= 0 && codePoint <= 0xFF) *to++ = static_cast<uint8_t>(codePoint);
  }
  out.Truncate(static_cast<size_t>(to - out.data()));
}

void west_u2ou(ByteView text, Buffer& out) {
  for (size_t i = 0; i + 1 < text.size(); i += 2) StoreLE16(out.Extend(2).data(), LoadBE16(&text[i]));
}

void west_u2u8(ByteView text, Buffer& out) { Ucs2ToUtf8<LoadBE16>(text, out); }
void west_uL2u8(ByteView text, Buffer& out) { Ucs2ToUtf8<LoadLE16>(text, out); }
void west_u82u(ByteView text, Buffer& out) { Utf8ToUcs2<StoreBE16>(text, out); }
void west_u82uL(ByteView text, Buffer& out) { Utf8ToUcs2<StoreLE16>(text, out); }

}  // namespace nexapi
