// Stepping over text in the built-in sets, and the way between their characters and code points.
//
// A text is a sequence of units: characters, and in QEL and JIS the shifts between them. How long a unit is
// depends only on its first byte and on the shift state, so malformed text divides into units like any other.
// An id that is not built in goes byte by byte, like LATIN1.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/charset_id.h"

namespace nexapi {

inline constexpr uint8_t kShiftOut = 0x0E;
inline constexpr uint8_t kShiftIn = 0x0F;
inline constexpr uint8_t kEscape = 0x1B;

// The code point of a unit that is malformed, cut short or unassigned.
inline constexpr char32_t kNoCodePoint = 0xFFFFFFFF;

// Every text begins in Single, and only QEL and JIS ever leave it.
enum class ShiftState : uint8_t {
  Single,
  Double,
  Katakana,  // JIS only: half-width katakana in seven bits
};

struct TextUnit {
  uint8_t length = 1;  // at least 1, and never beyond the end of the text
  bool isShift = false;
  bool isCut = false;  // the text ended inside it
};

constexpr bool HasShifts(CharSet set) { return set == CharSet::QEL || set == CharSet::JIS; }
constexpr bool IsMultiByte(CharSet set) { return set >= CharSet::UNICODE && set <= CharSet::UTF8; }

// Whether a byte can be half of a seven-bit JIS X 0208 code.
constexpr bool IsJisByte(uint8_t byte) { return byte >= 0x21 && byte <= 0x7E; }

// The length of a UTF-8 sequence by its first byte; 1 for a byte that can begin none.
constexpr uint8_t utf8lens(uint8_t lead) {
  return lead < 0xC0 || lead >= 0xFE ? 1 : static_cast<uint8_t>(std::countl_one(lead));
}

namespace codec_detail {

// By ShiftState.
inline constexpr uint8_t kJisShifts[][3] = {{kEscape, '(', 'J'}, {kEscape, '$', 'B'}, {kEscape, '(', 'I'}};

constexpr TextUnit Character(size_t length, ByteView text) {
  return {.length = static_cast<uint8_t>(std::min(length, text.size())), .isCut = length > text.size()};
}

constexpr size_t SjisLength(uint8_t lead) {
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

constexpr size_t EucLength(uint8_t lead) {
  if (lead == 0x8F) return 3;
  return lead == 0x8E || (lead >= 0xA1 && lead <= 0xFE) ? 2 : 1;
}

constexpr TextUnit NextQelUnit(ByteView text, ShiftState& state) {
  if (text[0] != kShiftOut && text[0] != kShiftIn)
    return Character(state == ShiftState::Double ? 2 : 1, text);
  state = text[0] == kShiftOut ? ShiftState::Double : ShiftState::Single;
  return {.isShift = true};
}

constexpr TextUnit NextJisUnit(ByteView text, ShiftState& state) {
  if (text[0] == kEscape && text.size() >= 3) {
    const auto shiftTo = [&](ShiftState next) {
      state = next;
      return TextUnit{.length = 3, .isShift = true};
    };
    if (text[1] == '$' && (text[2] == 'B' || text[2] == '@')) return shiftTo(ShiftState::Double);
    if (text[1] == '(' && (text[2] == 'J' || text[2] == 'B')) return shiftTo(ShiftState::Single);
    if (text[1] == '(' && text[2] == 'I') return shiftTo(ShiftState::Katakana);
  }
  return Character(state == ShiftState::Double && IsJisByte(text[0]) ? 2 : 1, text);
}

}  // namespace codec_detail

// The first unit of a text, which must not be empty. A shift changes `state`.
constexpr TextUnit NextUnit(CharSet set, ByteView text, ShiftState& state) {
  using namespace codec_detail;
  assert(!text.empty());
  switch (set) {
    case CharSet::UNICODE:
    case CharSet::UNICODEL:
      return Character(2, text);
    case CharSet::UTF8:
      return Character(utf8lens(text[0]), text);
    case CharSet::EUC:
      return Character(EucLength(text[0]), text);
    case CharSet::SJIS:
      return Character(SjisLength(text[0]), text);
    case CharSet::CII:  // spaces, line ends and half-width katakana stand alone
      return Character(IsJisByte(text[0]) ? 2 : 1, text);
    case CharSet::QEL:
      return NextQelUnit(text, state);
    case CharSet::JIS:
      return NextJisUnit(text, state);
    default:
      return {};
  }
}

// The bytes of the units at the front of a text that the text holds whole: all of them, unless it cuts its
// last unit short.
size_t WholeUnitsLength(CharSet set, ByteView text);

// What the bytes of one unit, read in `state`, stand for. ASCII is read as Latin-1, and a UCS-2 surrogate is
// its own value.
char32_t CodePointOf(CharSet set, ByteView unit, ShiftState state);

// The bytes that bring a text into `state`; none in a set without shifts.
constexpr ByteView ShiftSequence(CharSet set, ShiftState state) {
  if (set == CharSet::JIS) return codec_detail::kJisShifts[static_cast<size_t>(state)];
  if (set == CharSet::QEL) return {state == ShiftState::Double ? &kShiftOut : &kShiftIn, 1};
  return {};
}

// Appends characters to a buffer, with the shifts that they need and no others.
class TextWriter {
 public:
  TextWriter(CharSet set, Buffer& out) : set_(set), out_(out) {}

  // Bytes without shifts that were read in `state`.
  void Append(ByteView characters, ShiftState state) {
    ShiftTo(state);
    out_.Append(characters);
  }
  // False, with nothing written, when the set has no such character.
  bool AppendCodePoint(char32_t codePoint);
  // Closes an open shift.
  void Finish() { ShiftTo(ShiftState::Single); }

 private:
  void ShiftTo(ShiftState state) {
    if (std::exchange(state_, state) != state) out_.Append(ShiftSequence(set_, state));
  }

  CharSet set_;
  Buffer& out_;
  ShiftState state_ = ShiftState::Single;
};

}  // namespace nexapi
