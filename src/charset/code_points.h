// One small codec for each built-in set: Decode takes a whole unit to its code point or to kNoCodePoint, and
// Encode goes the other way. They are types so that a loop over a long text can be compiled for each.
#pragma once

#include <cstdint>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "base/endian.h"
#include "charset/code_table.h"
#include "charset/codec.h"
#include "charset/ebcdic_tables.h"

namespace nexapi {

inline constexpr char32_t kLastCodePoint = 0x10FFFF;

// The bytes of a character, and the state in which they mean it. There are none when the set lacks it.
struct Encoded {
  static constexpr Encoded Byte(uint32_t byte, ShiftState state = ShiftState::Single) {
    return {byte, 1, state};
  }
  // The high byte goes first: code 0x8140 becomes the number 0x4081 with length 2, written as 81
  // 40.
  static constexpr Encoded Pair(uint32_t code, ShiftState state = ShiftState::Single) {
    return Byte(code >> 8, state).Then(Byte(code & 0xFF));
  }
  // The state of the first part holds for the whole, and that of `next` is dropped. More than four
  // bytes in total would not fit the 32 bits of `bytes`.
  constexpr Encoded Then(Encoded next) const {
    return {bytes | next.bytes << 8 * length, static_cast<uint8_t>(length + next.length), state};
  }

  uint32_t bytes = 0;  // the first is the lowest; a number stays in a register where an array would not
  uint8_t length = 0;
  ShiftState state = ShiftState::Single;
};

struct Latin1Codec {
  static constexpr CharSet kSet = CharSet::LATIN1;
  char32_t Decode(ByteView unit, ShiftState) const { return unit[0]; }
  Encoded Encode(char32_t codePoint) const {
    return codePoint <= 0xFF ? Encoded::Byte(codePoint) : Encoded{};
  }
};

struct EbcdicCodec {
  static constexpr CharSet kSet = CharSet::EBCDIC;
  char32_t Decode(ByteView unit, ShiftState) const { return EtoUTable[unit[0]]; }
  Encoded Encode(char32_t codePoint) const {
    return codePoint <= 0xFF ? Encoded::Byte(UtoETable[codePoint]) : Encoded{};
  }
};

// A character beyond UCS-2 is written as two surrogates rather than lost.
template <CharSet kOrder>
struct Ucs2Codec {
  static constexpr CharSet kSet = kOrder;
  static constexpr auto Load = kSet == CharSet::UNICODE ? LoadBE16 : LoadLE16;

  char32_t Decode(ByteView unit, ShiftState) const { return Load(unit.data()); }
  Encoded Encode(char32_t codePoint) const {
    if (codePoint > kLastCodePoint) return {};
    // U+1F600 becomes D83D and DE00. A lone surrogate lies in the BMP and is written as it stands.
    return U_IS_BMP(codePoint) ? Unit(codePoint) : Unit(U16_LEAD(codePoint)).Then(Unit(U16_TRAIL(codePoint)));
  }
  // The lowest byte is written first, so a little-endian unit needs no swap: 0x3042 goes out as 42
  // 30, and in big-endian order as 30 42.
  static constexpr Encoded Unit(uint32_t unit) {
    return kSet == CharSet::UNICODE ? Encoded::Pair(unit) : Encoded{unit, 2};
  }
};

struct Utf8Codec {
  static constexpr CharSet kSet = CharSet::UTF8;
  char32_t Decode(ByteView unit, ShiftState) const {
    size_t read = 0;
    UChar32 codePoint = 0;
    U8_NEXT(unit.data(), read, unit.size(), codePoint);
    return codePoint < 0 ? kNoCodePoint : static_cast<char32_t>(codePoint);
  }
  Encoded Encode(char32_t codePoint) const {
    const auto lead = [&](uint32_t mark, int shift) { return Encoded::Byte(mark | codePoint >> shift); };
    const auto trail = [&](int shift) { return Encoded::Byte(0x80 | (codePoint >> shift & 0x3F)); };
    if (codePoint < 0x80) return Encoded::Byte(codePoint);
    if (codePoint < 0x800) return lead(0xC0, 6).Then(trail(0));
    if (U_IS_SURROGATE(codePoint) || codePoint > kLastCodePoint) return {};
    // U+3042 gives E3 81 82: 0x3042 >> 12 is 3, the next six bits are 1 and the last six are 2.
    if (U_IS_BMP(codePoint)) return lead(0xE0, 12).Then(trail(6)).Then(trail(0));
    return lead(0xF0, 18).Then(trail(12)).Then(trail(6)).Then(trail(0));
  }
};

struct SjisCodec {
  static constexpr CharSet kSet = CharSet::SJIS;
  char32_t Decode(ByteView unit, ShiftState) const {
    return table.CodePoint(unit.size() == 1 ? unit[0] : LoadBE16(unit.data()));
  }
  Encoded Encode(char32_t codePoint) const {
    const auto code = table.Code(codePoint);
    if (!code) return {};
    return *code <= 0xFF ? Encoded::Byte(*code) : Encoded::Pair(*code);
  }

  const CodeTable& table = CodeTable::Sjis();
};

struct EucCodec {
  static constexpr CharSet kSet = CharSet::EUC;
  char32_t Decode(ByteView unit, ShiftState) const {
    if (unit.size() == 1) return table.CodePoint(unit[0]);
    const uint16_t code = LoadBE16(unit.last(2).data());
    // Without this check the malformed pair B0 21 would be looked up as 0xB021, which is the code
    // kept for the three-byte character 8F B0 A1.
    if ((code & 0x8080) != 0x8080) return kNoCodePoint;
    return table.CodePoint(unit.size() == 2 ? code : code ^ CodeTable::kTwoByteEucBit);
  }
  Encoded Encode(char32_t codePoint) const {
    const auto code = table.Code(codePoint);
    if (!code) return {};
    if (*code <= 0xFF) return Encoded::Byte(*code);
    if (*code & CodeTable::kTwoByteEucBit) return Encoded::Pair(*code);
    // A cleared bit marks a three-byte character: 0xB021 gets its bit back and goes out as 8F B0
    // A1.
    return Encoded::Byte(CodeTable::kThreeByteEucLead).Then(Encoded::Pair(*code | CodeTable::kTwoByteEucBit));
  }

  const CodeTable& table = CodeTable::Euc();
};

struct QelCodec {
  static constexpr CharSet kSet = CharSet::QEL;
  char32_t Decode(ByteView unit, ShiftState) const {
    if (unit.size() == 1) return table.CodePoint(unit[0]);
    // In a double-byte run, 00 C1 would load as 0x00C1 and be taken for the single-byte code C1.
    return unit[0] == 0 ? kNoCodePoint : table.CodePoint(LoadBE16(unit.data()));
  }
  Encoded Encode(char32_t codePoint) const {
    const auto code = table.Code(codePoint);
    if (!code) return {};
    return *code <= 0xFF ? Encoded::Byte(*code) : Encoded::Pair(*code, ShiftState::Double);
  }

  const CodeTable& table = CodeTable::Qel();
};

// JIS X 0208 is EUC's main plane without the high bits. Half-width katakana are read in eight bits too.
struct JisCodec {
  static constexpr CharSet kSet = CharSet::JIS;
  static constexpr uint16_t kEucKatakana = 0x8E80;

  char32_t Decode(ByteView unit, ShiftState state) const {
    const uint8_t last = unit.back();
    // NextUnit takes two bytes only after a valid first one, so only the second is checked here.
    // 24 22 becomes 0xA4A2, the EUC code of U+3042.
    if (unit.size() == 2)
      return IsJisByte(last) ? table.CodePoint(LoadBE16(unit.data()) | 0x8080) : kNoCodePoint;
    // A byte below 0x80 stands for itself, except one from 21 to 7E in the Katakana state: there
    // 31 becomes 0x8EB1, the same code that the eight-bit byte B1 gets in any state.
    if (last < 0x80 && (state != ShiftState::Katakana || !IsJisByte(last))) return last;
    return table.CodePoint(kEucKatakana | last);
  }
  Encoded Encode(char32_t codePoint) const {
    const auto code = table.Code(codePoint);
    // An escape written as text could be read back as the start of a shift.
    if (!code || *code == kEscape) return {};
    if (*code < 0x80) return Encoded::Byte(*code);
    if ((*code & 0xFF80) == kEucKatakana) return Encoded::Byte(*code & 0x7F, ShiftState::Katakana);
    // The code of a three-byte EUC character, such as 0xB021, has bit 0x80 cleared, so it fails
    // this test and counts as lacking.
    return (*code & 0x8080) == 0x8080 ? Encoded::Pair(*code & 0x7F7F, ShiftState::Double) : Encoded{};
  }

  const CodeTable& table = CodeTable::Euc();
};

// CII has no way out of JIS X 0208, so printable ASCII is written in its full-width forms.
struct CiiCodec {
  static constexpr CharSet kSet = CharSet::CII;

  static constexpr char32_t FullWidth(char32_t codePoint) {
    // The plain offset turns 'A' (0x41) into U+FF21. Some characters need a case of their own: the
    // table has ¥ and ‾ as the single bytes 5C and 7E, which CII would read as the first half of a
    // pair.
    switch (codePoint) {
      case ' ':
        return U'\u3000';
      case '"':
        return U'”';
      case '\'':
        return U'’';
      case U'¥':
        return U'￥';
      case U'‾':
        return U'￣';
      default:
        return codePoint >= '!' && codePoint <= '~' ? codePoint - '!' + U'！' : codePoint;
    }
  }

  char32_t Decode(ByteView unit, ShiftState state) const { return jis.Decode(unit, state); }
  Encoded Encode(char32_t codePoint) const {
    // Control characters stay single bytes, and NextUnit reads them back so because they lie below
    // 21. They bypass the JIS codec, which refuses the escape.
    if (codePoint < ' ') return Encoded::Byte(codePoint);
    Encoded encoded = jis.Encode(FullWidth(codePoint));
    // CII has no shifts, so the high bit marks half-width katakana: 31 becomes B1, where a bare 31
    // would begin a pair. The state returns to Single for pairs too.
    if (std::exchange(encoded.state, ShiftState::Single) == ShiftState::Katakana) encoded.bytes |= 0x80;
    return encoded;
  }

  JisCodec jis;
};

// Calls `action` with the codec of a set.
template <typename Action>
auto WithCodec(CharSet set, Action action) {
  switch (set) {
    case CharSet::EBCDIC:
      return action(EbcdicCodec{});
    case CharSet::UNICODE:
      return action(Ucs2Codec<CharSet::UNICODE>{});
    case CharSet::UNICODEL:
      return action(Ucs2Codec<CharSet::UNICODEL>{});
    case CharSet::UTF8:
      return action(Utf8Codec{});
    case CharSet::SJIS:
      return action(SjisCodec{});
    case CharSet::EUC:
      return action(EucCodec{});
    case CharSet::QEL:
      return action(QelCodec{});
    case CharSet::JIS:
      return action(JisCodec{});
    case CharSet::CII:
      return action(CiiCodec{});
    // ASCII and ids that are not built in also come here, one byte to a character, in step with
    // the default length in NextUnit.
    default:
      return action(Latin1Codec{});
  }
}

}  // namespace nexapi
