// The text functions of rules for the character sets that ICU serves. Each appends its result, and nothing
// when the set has no converter.
#pragma once

#include <cstdint>
#include <functional>

#include "unicode/encoding.h"
#include "unicode/match.h"

namespace nexapi {

// By the properties of Unicode.
enum class CharClass : uint8_t { Letter, Digit, LetterOrDigit, Printable, LowerCase, UpperCase };

// False for a character without a code point.
bool IsOfClass(char32_t codePoint, CharClass charClass);

// LEAVEALPHA and its kin: the characters of a class that come before the first NUL. A combining mark stays
// with the character that it follows, unless only digits are kept.
void ICULeaveSomething(Encoding encoding, ByteView text, CharClass kept, Buffer& out);

// ISALPHA, ISLOWER and ISUPPER: whether there are characters before the first NUL, and all are of the class.
// True without a converter.
bool ICUIsUpLowMix(Encoding encoding, ByteView text, CharClass required);

enum class LetterCase : uint8_t { Upper, Lower };

// UPPERCASE and LOWERCASE by the rules of a locale. The result is native UTF-16, and may have more
// characters.
void ICUCaseConvert(Encoding encoding, ByteView text, LetterCase to, size_t locale, Buffer& out);

// The bytes that a pattern matches at the front of `data`; 0 for none. `encoding` need not be the text's own.
using PatternLength = std::function<size_t(Encoding encoding, ByteView data)>;

// SQUEEZE: the text with only the first of every run of adjacent matches. A match that is empty, or that ends
// inside a character, is none.
void ICUSqueeze(Encoding encoding, ByteView text, const PatternLength& patternLength, Buffer& out);

// What the rule SQUEEZE looks for: a compiled literal, or a text whose bytes 250 to 254 are codes, in a set
// of its own.
struct SqueezePattern {
  Encoding encoding;
  ByteView bytes;
  bool isLiteral;
};

// SQUEEZE as the rule has it: the pattern is matched at each position as the comparisons match a literal or a
// pattern of another set, case and all, under the text's language.
void ICUSqueeze(Encoding encoding, ByteView text, SqueezePattern pattern, MatchState& state, size_t locale,
                Buffer& out);

}  // namespace nexapi
