// What the engine knows of each built-in character set. All of it is constant.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/bytes.h"
#include "base/flags.h"
#include "charset/charset_id.h"

namespace nexapi {

// The single-byte codes of the characters that the engine itself reads and writes. The two-byte sets have
// the ASCII table, whose bytes must be widened.
struct CSCLASS {
  std::array<uint8_t, 10> digits;
  std::array<uint8_t, 26> upper;
  std::array<uint8_t, 26> lower;
  uint8_t leftBrace;
  uint8_t rightBrace;
  uint8_t comma;
  uint8_t period;
  uint8_t space;
  uint8_t plus;
  uint8_t minus;
  std::array<uint8_t, 9> overflow;  // all '#'
  uint8_t doubleQuote;
  uint8_t singleQuote;
  uint8_t colon;
};

enum class CharType : uint8_t {
  Alpha = 0x01,
  Upper = 0x02,
  Lower = 0x04,
  Num = 0x08,
  Print = 0x10,
  Space = 0x20,
  Word = 0x40,  // may stand in a name
};

// The class of every single byte.
struct CHARTYPES {
  constexpr Flags<CharType> operator[](uint8_t byte) const { return types[byte]; }

  constexpr bool IsAlpha(uint8_t byte) const { return types[byte].Has(CharType::Alpha); }
  constexpr bool IsUpper(uint8_t byte) const { return types[byte].Has(CharType::Upper); }
  constexpr bool IsLower(uint8_t byte) const { return types[byte].Has(CharType::Lower); }
  constexpr bool IsDigit(uint8_t byte) const { return types[byte].Has(CharType::Num); }
  constexpr bool IsPrint(uint8_t byte) const { return types[byte].Has(CharType::Print); }
  constexpr bool IsSpace(uint8_t byte) const { return types[byte].Has(CharType::Space); }
  constexpr bool IsWord(uint8_t byte) const { return types[byte].Has(CharType::Word); }

  // The two cases of a letter differ in one bit. Other bytes come back as they are.
  constexpr uint8_t ToUpper(uint8_t byte) const { return IsLower(byte) ? byte ^ caseBit : byte; }
  constexpr uint8_t ToLower(uint8_t byte) const { return IsUpper(byte) ? byte ^ caseBit : byte; }

  std::array<Flags<CharType>, 256> types;
  uint8_t caseBit;
};

// The words of western dates, one byte a character.
struct WNAMES {
  // "00" to "99".
  constexpr ByteView TwoDigits(size_t number) const { return numbers.subspan(2 * number, 2); }

  std::array<uint8_t, 8> eraLetters;    // M, T, S and H at 1 to 4; zero elsewhere
  std::array<ByteView, 13> monthNames;  // January is 1; 0 is empty
  std::array<ByteView, 8> dayNames;     // Sunday is 1; 0 is nine '#'
  std::array<ByteView, 28> zoneNames;   // three characters each
  ByteView numbers;
  ByteView whiteSpace;
};

// The words of Japanese dates in a multi-byte set. They hold no shifts of their own.
struct LANGTAB {
  struct Punctuation {
    ByteView leftParenthesis, rightParenthesis, colon, comma, period, minus, slash;
  };

  ByteView shiftIn;                  // ends a double-byte run; empty in a set without shifts
  ByteView shiftOut;                 // begins one
  std::array<ByteView, 4> eraNames;  // Meiji is 0
  std::array<ByteView, 7> dayNames;  // Sunday is 0
  ByteView yearMark, monthMark, dayMark, weekdayMark;
  ByteView amMark, pmMark;
  ByteView hourMark, minuteMark, secondMark;
  std::array<ByteView, 10> digits;  // full-width, like the punctuation
  Punctuation punctuation;
  // The high byte of the digits, and the low bytes of 0 and 9. All zero in UTF-8.
  uint8_t digitLead, digitFirst, digitLast;
};

// The single-byte characters that full-width ones stand for: EBCDIC in QEL, ASCII in the other sets.
struct EQUIVTAB {
  // The characters with one lead byte, by their trail byte; 0 for one that has no equivalent.
  struct Block {
    uint8_t lead;
    std::array<uint8_t, 256> equivalents;
  };

  // In both orders of UCS-2 the lead is the high byte. A one-byte character is asked for with trail 0.
  constexpr std::optional<uint8_t> Find(uint8_t lead, uint8_t trail) const {
    for (const Block& block : blocks) {
      if (block.lead == lead && block.equivalents[trail] != 0) return block.equivalents[trail];
    }
    return std::nullopt;
  }

  std::span<const Block> blocks;
};

// Which routines of charset/multibyte_text.h serve a set. Callers treat the rest byte by byte.
enum class TextRoutines : uint8_t { None, AllButPadding, All };

struct CSDESC {
  constexpr bool hasRoutines() const { return routines != TextRoutines::None; }
  // Filling, and trimming a given pad.
  constexpr bool hasPadRoutines() const { return routines == TextRoutines::All; }

  CharSet id;
  const CSCLASS& classTable;
  const CHARTYPES& charTypes;
  const WNAMES& westNames;
  const LANGTAB* langTable;    // null in the single-byte sets
  const EQUIVTAB* equivTable;  // null in those and in UTF-8
  TextRoutines routines;
};

inline constexpr size_t kBuiltInCharSets = 12;
extern const std::array<CSDESC, kBuiltInCharSets> kDescriptors;

constexpr bool IsBuiltIn(CharSet set) { return static_cast<size_t>(set) < kBuiltInCharSets; }

// The descriptor of a built-in set, and that of ASCII for any other id.
inline const CSDESC& DescriptorOf(CharSet set) {
  return kDescriptors[static_cast<size_t>(IsBuiltIn(set) ? set : CharSet::ASCII)];
}

// Null unless the set is built in or MIXED, which has the descriptor of ASCII.
inline const CSDESC* lpChars(CharSet set) {
  return IsBuiltIn(set) || set == CharSet::MIXED ? &DescriptorOf(set) : nullptr;
}

// The bytes of one character; 0 when that varies, or when only ICU can tell. MIXED text goes byte by byte.
constexpr size_t byCharLens(CharSet set) {
  using enum CharSet;
  if (set <= EBCDIC || set == LATIN1 || set == MIXED) return 1;
  return IsUcs2(set) ? 2 : 0;
}

// Whether dates in the set use the words of its LANGTAB.
constexpr bool LangByChar(CharSet set) { return set >= CharSet::EUC && set <= CharSet::JIS; }

// The set that a rule means by `name`: the first of TuvCSNames that begins with it, in any case of ASCII.
// "native", and so the empty name, gives NATIVE.
std::optional<CharSet> FindBuiltInCharSet(std::string_view name);

}  // namespace nexapi
