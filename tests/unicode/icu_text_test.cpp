/*
 * Checks the text functions that run through ICU: filtering and testing by character class, case
 * mapping, squeezing of repeats and normalising white space in markup. Each test is a table of
 * texts whose bytes go through one function and are compared with the expected bytes. The rows
 * favour encodings where a byte is not a character, such as shifted double-byte sets, escape
 * sequences and byte order marks. Squeezing is tried first with a matcher written in the test,
 * then with the engine's own matchers for literals and patterns.
 */
#include "unicode/icu_text.h"

#include "charset/match_notation.h"
#include "unicode/conversion.h"
#include "unicode/markup_space.h"
#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using enum CharSet;
using enum CharClass;

using IcuTextTest = UnicodeFixture;

TEST_F(IcuTextTest, LeavesAClassOfCharacters) {
  struct Case {
    CharSet set;
    CharClass kept;
    std::string_view text, expected;
  };
  // A combining mark shares the fate of its base: Letter keeps the marks after "e" but drops the
  // one after "1". Byte order marks stay and a malformed byte goes. In code page 939 the shift
  // bytes 0E and 0F are written only around double-byte characters that are kept, so the Digit row
  // ends as F1 F2 with no empty pair.
  const Case cases[] = {
      {IcuUtf8, Letter, "e\u0301\u03021\u0301", "e\u0301\u0302"},
      {IcuUtf8, Digit, "e\u03011\u0301", "1"},
      {IcuUtf8, LetterOrDigit, "Ж, 漢-𠮷7\x80", "Ж漢𠮷7"},
      {IcuUtf8, Printable, "a \tb\0c"sv, "a b"},
      {IcuUtf16, Digit, "\xFF\xFEx\0007\0"sv, "\xFF\xFE\x37\0"sv},
      {kCodePage939, Letter, "\xF1\x0E\x4F\x58\x40\x40\x0F\xC2", "\x0E\x4F\x58\x0F\xC2"},
      {kCodePage939, Digit, "\xF1\x0E\x4F\x58\x0F\xF2", "\xF1\xF2"},
      {kIso2022Jp, Letter, "1\x1B$B4A\x1B(B2", "\x1B$B4A\x1B(B"},
      {kIsciiDevanagari, Letter, "\xB3 \xA1\xE9-a", "\xB3\xA1\xE9\x61"},
      {kIsciiDevanagari, Letter, "\xB3\xEF\x43 \xB3", "\xB3\xEF\x43\xB3"},
      {kAbsentSet, Letter, "a", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Written([&](Buffer& out) { ICULeaveSomething(In(c.set), AsBytes(c.text), c.kept, out); }),
              c.expected);
  // Ａ１日２ in CII, whose characters ICU would read byte by byte.
  const auto cii = Spell("{2341 2331 467C 2332}");
  // Read byte by byte, 23 is "#" and 31 and 32 are digits, which would leave "12"; whole
  // characters leave 2331 and 2332.
  EXPECT_EQ(Written([&](Buffer& out) { ICULeaveSomething(In(CII).ThroughIcu(), cii, Digit, out); }),
            "\x23\x31\x23\x32");
}

TEST_F(IcuTextTest, TestsAClassOfCharacters) {
  struct Case {
    CharSet set;
    CharClass required;
    std::string_view text;
    bool expected;
  };
  // One character outside the class fails the text, as the space in "É A" does, and so does a
  // malformed end. A zero character ends the text, so the "A" after it is not tested. An octal
  // escape takes at most three digits, so "\0001" is a zero byte and then "1".
  const Case cases[] = {
      {IcuUtf8, UpperCase, "ÉA", true},
      {IcuUtf8, UpperCase, "É A", false},
      {IcuUtf8, LowerCase, "é\0A"sv, true},
      {IcuUtf8, Letter, "", false},
      {IcuUtf8, Letter, "a\xC3", false},
      {IcuUtf16BE, UpperCase, "\0A\0B"sv, true},
      {IcuUtf16BE, Letter, "\x04\x16\0001"sv, false},
      {kCodePage939, Letter, "\x0E\x4F\x58\x0F", true},
      {kAbsentSet, UpperCase, "a", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ICUIsUpLowMix(In(c.set), AsBytes(c.text), c.required), c.expected) << c.text;
}

TEST_F(IcuTextTest, MapsCaseIntoUtf16) {
  const auto mapped = [&](CharSet set, std::string_view text, LetterCase to) {
    return Written([&](Buffer& out) { ICUCaseConvert(In(set), AsBytes(text), to, 0, out); });
  };
  // The e is written \x65 because a plain one would be read as part of the escape \xDF. Eight
  // characters become nine, so the result can outgrow its input.
  EXPECT_EQ(mapped(kIso8859_1, "stra\xDF\x65 i", LetterCase::Upper), Utf16(u"STRASSE I"));
  // The last sigma becomes the final form ς while others become σ, so the mapping must see the
  // context and not single characters.
  EXPECT_EQ(mapped(IcuUtf8, "ΟΔΟΣ", LetterCase::Lower), Utf16(u"οδος"));
  EXPECT_EQ(mapped(kAbsentSet, "a", LetterCase::Upper), "");
}

TEST_F(IcuTextTest, Squeezes) {
  struct Case {
    CharSet set;
    std::string_view text, utf8Pattern, expected;
  };
  // Only whole adjacent matches collapse: five "é" hold two matches of "éé" and one "é" over,
  // which leaves three. In Shift_JIS the first 41 is the second byte of 83 41 and not an "A", so
  // only the two after it are squeezed.
  const Case cases[] = {
      {IcuUtf8, "a,,bc,d,,,", ",", "a,bc,d,"},
      {IcuUtf8, "ééééé", "éé", "ééé"},
      {IcuUtf8, "abc", "", "abc"},
      {kIcuShiftJis, "\x83\x41\x41\x41", "A", "\x83\x41\x41"},
      {IcuUtf16, "\xFF\xFEx\0x\0"sv, "x", "\xFF\xFEx\0"sv},
      {kCodePage939, "\x0E\x48\xF2\x4F\x58\x4F\x58\x0F", "漢", "\x0E\x48\xF2\x4F\x58\x0F"},
      {kCodePage939, "\x0E\x40\x40\x0F\x40\x40", " ", "\x0E\x40\x40\x0F\x40"},
  };
  for (const Case& c : cases) {
    // Returns the length in bytes of a match at the start of data, or 0 for none. The pattern is
    // converted to the encoding the caller passes in, so that bytes are compared in the same set.
    const auto patternLength = [&](Encoding encoding, ByteView data) {
      Buffer pattern;
      ConvertFragment(In(IcuUtf8), encoding, AsBytes(c.utf8Pattern), pattern);
      return StartsWith(data, pattern.view()) ? pattern.size() : 0;
    };
    EXPECT_EQ(Written([&](Buffer& out) { ICUSqueeze(In(c.set), AsBytes(c.text), patternLength, out); }),
              c.expected);
  }
}

// A pattern that matches no bytes, such as optional white space alone, must not stall the scan.
TEST_F(IcuTextTest, SqueezesByTheMatchersOfLiteralsAndPatterns) {
  struct Case {
    CharSet set;
    std::string_view text;
    CharSet patternSet;
    std::string_view pattern;
    bool isLiteral;
    std::string_view expected;
    size_t locale = 0;
  };
  // Matches may differ in length, and the first of a run is kept: in "a, ,  ,b" the matches are ",
  // ", ",  " and ",", which leaves "a, b". With locale 2 the full-width 8260 matches "A" too, so
  // the "A" after it is a repeat; with locale 0 it is not.
  const Case cases[] = {
      {IcuUtf8, "xééé,y", LATIN1, "[{E9}]", true, "xé,y"},
      {IcuUtf8, "a, ,  ,b", IcuUtf8, ",{FD}", false, "a, b"},
      {IcuUtf8, "a  b", IcuUtf8, "{FD}", false, "a  b"},
      {IcuUtf8, "a  b", ASCII, "[]", true, "a  b"},
      {IcuUtf8, "aAa", ASCII, "a", false, "aAa"},
      {IcuUtf16BE, "{0061 0061 0062}", IcuUtf8, "[a]", true, "{0061 0062}"},
      {kIcuShiftJis, "{8260}AB", ASCII, "A", false, "{8260}AB"},
      {kIcuShiftJis, "{8260}AB", ASCII, "A", false, "{8260}B", 2},
      {kCodePage939, "{0E 4562 4562 0F}", IcuUtf8, "[日]", true, "{0E 4562 0F}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto pattern = Spell(c.pattern);
    MatchState state;
    const SqueezePattern squeezed{In(c.patternSet), pattern, c.isLiteral};
    EXPECT_EQ(
        Written([&](Buffer& out) { ICUSqueeze(In(c.set), Spell(c.text), squeezed, state, c.locale, out); }),
        AsText(Spell(c.expected)));
  }
}

TEST_F(IcuTextTest, NormalisesTheWhiteSpaceOfMarkup) {
  // White space between two tags goes in the first row, while the spaces around and inside "x y"
  // stay. The last two rows end before the markup is complete and must still come out to their
  // end.
  const std::pair<std::string_view, Utf16View> cases[] = {
      {" <a>\n  <b> x y </b>\n</a>\n", u" <a><b> x y </b></a>"},
      {"<a k='1'> x y <b/> </a>", u"<a k='1'>xy<b/> </a>"},
      {"<a> x > y", u"<a> x > y"},
      {"<a> <", u"<a><"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Written([&](Buffer& out) { icuNormWS(In(ASCII), AsBytes(c.first), out); }), Utf16(c.second));
}

}  // namespace
}  // namespace nexapi
