/*
 * Checks how an Encoding divides bytes into characters, shifts and undecodable units, and what is
 * built on that: counting, cutting, finding spaces and digits, and writing fragments and literals.
 * CharReader walks a text unit by unit and carries the shift state, on which the meaning of the
 * same bytes depends. Tables cover chosen sets, and two loops over the set numbers compare the
 * readers with the converters and feed them malformed bytes. Built-in sets also run through ICU,
 * where both routes must agree.
 */
#include "unicode/encoding.h"

#include <random>

#include "charset/match_notation.h"
#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using enum CharSet;

// Offsets used below: A at 0, the shift out at 1, the kanji at 2 and 4, the shift in at 6 and B at
// 7.
constexpr auto kShiftedKanji = "\xC1\x0E\x4F\x58\x48\xF2\x0F\xC2"sv;  // A漢字B in code page 939
// The opening escape fills bytes 1 to 3, the kanji start at 4 and 6, the closing escape at 8, and
// B is at 11.
constexpr auto kEscapedKanji = "A\x1B$B4A;z\x1B(BB"sv;

class EncodingTest : public UnicodeFixture {
 protected:
  // The part is a view into the text, not a copy, so that the shifts and the mark before it can be
  // found.
  std::string Standalone(CharSet set, std::string_view text, size_t offset, size_t length) {
    Buffer scratch;
    return std::string(
        AsText(In(set).Standalone(AsBytes(text), AsBytes(text.substr(offset, length)), scratch)));
  }
};

TEST_F(EncodingTest, DividesTextIntoUnits) {
  struct Case {
    CharSet set;
    std::string_view text;
    std::string_view lengths;
    std::u32string_view characters;  // '^' for a shift, '?' for bytes that do not decode
  };
  // Each unit gives one digit in lengths and one sign in characters. A broken sequence is a unit
  // of its own and does not swallow what follows: 8A before a comma has length 1. Not every switch
  // is a shift: in UTF-7 the + belongs to the first character, hence 4 bytes for é, while the
  // closing - stands alone.
  const Case cases[] = {
      {EBCDIC, "\xC1\x40", "11", U"A "},
      {kCodePage1140, "\x51\x9F", "11", U"é€"},
      {IcuUtf8, "aé\x80😀", "1214", U"aé?😀"},
      {UTF8, "\xE2\x82,\xE2", "211", U"?,?"},
      {SJIS, "A\x8A\xBF\xB1\x8A", "1211", U"A漢ｱ?"},
      {kIcuShiftJis, "A\x8A\xBF\xB1\x8A", "1211", U"A漢ｱ?"},
      {kIcuShiftJis, "\x8A,A", "111", U"?,A"},
      {kGb18030, "A\xD6\xD0\x94\x39\xFC\x36", "124", U"A中😀"},
      {IcuUtf16LE, "A\0\x3D\xD8\x00\xDEx"sv, "241", U"A😀?"},
      {IcuUtf16,
       "\xFF\xFE"
       "A\0B\0"sv,
       "222", U"^AB"},
      {IcuUtf16, "\0A\0B"sv, "22", U"AB"},
      {IcuUtf32, "\0\0\xFE\xFF\0\0\0A"sv, "44", U"^A"},
      {QEL, kShiftedKanji, "112211", U"A^漢字^B"},
      {kCodePage939, kShiftedKanji, "112211", U"A^漢字^B"},
      {kCodePage939, "\x0E\x4F\x58\x48", "121", U"^漢?"},
      {kCodePage1390, "\x0E\xEC\xB5\x0F\xC1", "1211", U"^か^A"},
      {JIS, kEscapedKanji, "132231", U"A^漢字^B"},
      {kIso2022Jp, kEscapedKanji, "132231", U"A^漢字^B"},
      {kIso2022Kr,
       "\x1B$)CA\x0EGQ\x0F"
       "B",
       "411211", U"^A^한^B"},
      {kHz, "A~{VP~}B", "12221", U"A^中^B"},
      // A nukta, a second danda or the sign of short e after a makes one character with the byte before it.
      {kIsciiDevanagari, "\xA1\xE9\xB3\xE9\xEA\xE9\xEA\xEA\xA4\xE0\xB3", "222221",
       U"\u0950\u0958\u093D\u0965\u0904\u0915"},
      // A second halant, or a nukta after a halant, stands for a joiner, and so does the invisible letter.
      {kIsciiDevanagari, "\xB3\xE8\xE8\xE8\xB3\xE8\xE9\xD9\xB3", "111111111",
       U"\u0915\u094D\u200C\u094D\u0915\u094D\u200D\u200D\u0915"},
      {kUtf7, "A+AOkgrA-", "1431", U"Aé€^"},
      {kScsu, "A\x0F\x6F\x22\x5B\x57\xD8\x3D\xDE\x00"sv, "1324", U"A漢字😀"},
      {kBocu1, "\x91\xFB\x56\x93\x33\x17\xFC\x82\x33", "1323", U"A漢字😀"},
      {kAbsentSet, "abc", "", U""},
  };
  for (const Case& c : cases) {
    std::string lengths;
    std::u32string characters;
    for (CharReader reader(In(c.set), AsBytes(c.text)); reader.Next();) {
      lengths += std::to_string(reader.length());
      // Asking for the shift first keeps a shift from showing up as a question mark.
      characters += reader.isShift() ? U'^' : reader.codePoint() == kNoCodePoint ? U'?' : reader.codePoint();
    }
    EXPECT_EQ(lengths, c.lengths) << int(c.set);
    EXPECT_EQ(characters, c.characters) << int(c.set);
  }
}

TEST_F(EncodingTest, EverySetReadsWhatItWrites) {
  for (int id = 12; id <= 237; ++id) {
    const Encoding encoding = In(static_cast<CharSet>(id));
    Buffer text;
    Buffer survivors;
    encoding.FromUtf16(u"A1 漢字éжक한 z", text);
    // Many sets lack some of these letters, so the expected text is what comes back from the set,
    // not the text put in.
    encoding.ToUtf16(text.view(), survivors);
    std::u16string read;
    // Next would also stop at shifts. The cast to one UTF-16 unit loses nothing, since the sample
    // has no character beyond U+FFFF.
    for (CharReader reader(encoding, text.view()); reader.NextChar();) read += char16_t(reader.codePoint());
    EXPECT_EQ(read, AsUtf16(survivors)) << id;
  }
}

TEST_F(EncodingTest, UnitsOfMalformedTextCoverItExactly) {
  // Escapes, shifts, lead bytes and plain letters, so that short random texts often break off in
  // the middle of a sequence.
  constexpr auto kAlphabet = "\x0E\x0F\x1B$(BN~{+-A\x00\x80\x8F\xA1\xD8\xE2\xEF\xF0\xFE\xFF"sv;
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(1);
  for (int id = 1; id <= 237; ++id) {
    const Encoding encoding = In(static_cast<CharSet>(id));
    // A set without a converter yields no units and could not cover its text, so it is passed
    // over.
    for (int round = 0; round < 60 && encoding.usable(); ++round) {
      std::vector<uint8_t> text(1 + random() % 9);
      for (uint8_t& byte : text) byte = static_cast<uint8_t>(kAlphabet[random() % kAlphabet.size()]);
      size_t covered = 0;
      for (CharReader reader(encoding, text); reader.Next(); covered += reader.length())
        ASSERT_GT(reader.length(), 0u) << id;
      ASSERT_EQ(covered, text.size()) << id;
    }
  }
}

TEST_F(EncodingTest, ReadersKeepTheirShiftStatesApart) {
  CharReader inRun(In(kCodePage939), AsBytes(kShiftedKanji));
  // Stops between the two kanji, inside the double-byte run. The peeks that follow read other
  // texts of the same set, the last one ending in single-byte state. If that leaked into this
  // reader, 48 F2 would no longer be one kanji.
  ASSERT_TRUE(inRun.SkipTo(4));
  EXPECT_EQ(In(kCodePage939).Peek(AsBytes("\x0E\x4F\x58")).codePoint, U'漢');
  EXPECT_EQ(In(kCodePage939).Peek(AsBytes("\xC1")).codePoint, U'A');
  inRun.Next();
  EXPECT_EQ(inRun.codePoint(), U'字');

  // The text has no shift of its own, so the state has to be handed in.
  CharReader continued(In(QEL).ThroughIcu(), AsBytes("\x48\xF2"), ShiftState::Double);
  continued.Next();
  EXPECT_EQ(continued.codePoint(), U'字');
}

TEST_F(EncodingTest, MeasuresCharacters) {
  const ByteView shifted = AsBytes(kShiftedKanji);
  EXPECT_EQ(In(kCodePage939).CountChars(shifted.first(7)), 3u);
  // An extent is bytes and characters. Shifts add bytes but no character: A, the shift out and one
  // kanji make 4 bytes for 2 characters. Asking for more than there is gives the whole text.
  EXPECT_EQ(In(kCodePage939).FirstChars(shifted, 2), (TextExtent{4, 2}));
  EXPECT_EQ(In(kCodePage939).LastChars(shifted, 2), (TextExtent{4, 2}));
  EXPECT_EQ(In(IcuUtf8).FirstChars(AsBytes("aé€"), 9), (TextExtent{6, 3}));
  EXPECT_EQ(In(IcuUtf8).LastChars(AsBytes("aé€"), 9), (TextExtent{6, 3}));
  EXPECT_EQ(In(UNICODE).LastChars(AsBytes("abcdef"), 2), (TextExtent{4, 2}));
  EXPECT_EQ(In(IcuUtf16BE).chop_ICUxChars(AsBytes("abcde"), 0), (TextExtent{4, 2}));
  EXPECT_EQ(In(IcuUtf8).chop_ICUxChars(AsBytes("abcde"), 0), TextExtent{});

  // The map has one byte per unit, its length, with 80 added for a shift. The odd fifth byte of
  // UTF-16 gets no entry.
  EXPECT_EQ(Written([&](Buffer& map) { In(kCodePage939).Chop(shifted, map); }), "\1\x81\2\2\x81\1");
  EXPECT_EQ(Written([&](Buffer& map) { In(IcuUtf16BE).Chop(AsBytes("abcde"), map); }), "\2\2");
}

TEST_F(EncodingTest, APartStandsAloneWithItsShiftsAndMark) {
  // The kanji gets both shifts added. The next part already has its opening shift and gets only
  // the closing one.
  EXPECT_EQ(Standalone(kCodePage939, kShiftedKanji, 4, 2), "\x0E\x48\xF2\x0F");
  EXPECT_EQ(Standalone(QEL, kShiftedKanji, 0, 4), "\xC1\x0E\x4F\x58\x0F");
  EXPECT_EQ(Standalone(kIso2022Jp, kEscapedKanji, 6, 6), "\x1B$B;z\x1B(BB");
  EXPECT_EQ(Standalone(IcuUtf16, "\xFF\xFEx\0y\0"sv, 4, 2), "\xFF\xFEy\0"s);
}

TEST_F(EncodingTest, KnowsSpaces) {
  const Encoding utf8 = In(IcuUtf8);
  // Both functions return a length in bytes, 0 meaning no. A no-break space is a space but not
  // white space, and a cut ideographic space is neither read nor guessed.
  EXPECT_EQ(utf8.SpaceLength(AsBytes("\u00A0")), 2u);
  EXPECT_EQ(utf8.WhiteSpaceLength(AsBytes("\u00A0")), 0u);
  EXPECT_EQ(utf8.WhiteSpaceLength(AsBytes("\xE3\x80")), 0u);
  EXPECT_EQ(In(EBCDIC).WhiteSpaceLength(AsBytes("\x25")), 1u);
  EXPECT_EQ(In(UNICODE).WhiteSpaceLength(AsBytes("\0\t"sv)), 2u);
  // Two bytes of 20 are one UTF-16 character, U+2020, not two blanks.
  EXPECT_EQ(In(UNICODEL).WhiteSpaceLength(AsBytes("\x20\x20")), 0u);

  EXPECT_EQ(utf8.LeadingSpace(AsBytes("          \u3000x ")), 13u);
  EXPECT_EQ(utf8.TrailingSpace(AsBytes(" x \u3000")), 4u);
  // The tab ends the run of blanks here, while CII through ICU, further down, counts a line end as
  // well.
  EXPECT_EQ(In(ASCII).TrailingSpace(AsBytes("x\t  ")), 2u);
  // The double-byte blank, the shift in and the last blank make 4 bytes. A shift with no blank
  // beside it counts as nothing, as the next line shows.
  EXPECT_EQ(In(kCodePage939).TrailingSpace(AsBytes("\x0E\x4F\x58\x40\x40\x0F\x40")), 4u);
  EXPECT_EQ(In(kCodePage939).TrailingSpace(AsBytes("\x0E\x4F\x58\x0F")), 0u);
}

TEST_F(EncodingTest, KnowsDigits) {
  const std::pair<Encoding, std::string_view> sevens[] = {
      {In(ASCII), "7"},        {In(EBCDIC), "\xF7"},           {In(UNICODEL), "7\0"sv},      {In(CII), "#7"},
      {In(IcuUtf8), "\u0667"}, {In(kIcuShiftJis), "\x82\x56"}, {In(CII).ThroughIcu(), "#7"},
  };
  for (const auto& [encoding, seven] : sevens) {
    const int set = static_cast<int>(encoding.set());
    const std::optional<FrontDigit> digit = encoding.Digit(AsBytes(seven));
    EXPECT_TRUE(digit && digit->value == 7 && digit->length == seven.size()) << set;
    // Without its last byte the digit is empty or cut in half, and neither may be read. The colon
    // is the character right after 9, so it tests the upper bound.
    EXPECT_FALSE(encoding.Digit(AsBytes(seven.substr(0, seven.size() - 1)))) << set;
    EXPECT_FALSE(encoding.Digit(AsBytes("::"))) << set;
  }
}

// ICU serves CII by a converter that reads Shift_JIS; through ICU the characters still come from CII's codec,
// and ICU's properties class them.
TEST_F(EncodingTest, ReadsCiiByItsOwnCodecThroughIcu) {
  const Encoding cii = In(CII).ThroughIcu();
  const auto text = Spell("{2331 2121 467C 0A 21}");  // １, an ideographic space, 日, a line end, a cut half
  std::string lengths;
  std::u32string characters;
  for (CharReader reader(cii, text); reader.Next();) {
    lengths += std::to_string(reader.length());
    characters += reader.codePoint() == kNoCodePoint ? U'?' : reader.codePoint();
  }
  EXPECT_EQ(lengths, "22211");
  EXPECT_EQ(characters, U"１\u3000日\n?");
  // The cut half at the end counts as a character, and the map below gives it an entry of length
  // 1.
  EXPECT_EQ(cii.CountChars(text), 5u);
  EXPECT_EQ(Written([&](Buffer& map) { cii.Chop(text, map); }), "\2\2\2\1\1");

  EXPECT_EQ(cii.WhiteSpaceLength(Spell("{2121}")), 2u);
  EXPECT_EQ(cii.LeadingSpace(Spell("{2121 2121 2331}")), 4u);
  EXPECT_EQ(cii.TrailingSpace(Spell("{2331 2121 0A}")), 3u);
  EXPECT_EQ(cii.SpaceLength(Spell("{2331}")), 0u);
}

TEST_F(EncodingTest, WritesAsciiAsAFragment) {
  // A fragment gets no byte order mark in UTF-16 and no header in ISO-2022-KR, as it goes into a
  // text that has begun. In the literals \000 ends after three octal digits, so the 1 behind it is
  // a character.
  const std::pair<CharSet, std::string_view> cases[] = {
      {SJIS, "1A"},
      {QEL, "\xF1\xC1"},
      {UNICODE, "\0001\0A"sv},
      {CII, "#1#A"},
      {kCodePage1140, "\xF1\xC1"},
      {IcuUtf16, "\0001\0A"sv},
      {kIso2022Kr, "1A"},
      {kAbsentSet, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Written([&](Buffer& out) { In(c.first).AppendAscii("1A", out); }), c.second) << int(c.first);
}

TEST_F(EncodingTest, ExpandsLiteralsWithItsOwnSpaceAndQuotes) {
  // The run 1, 1, C1 is copied as it stands, while the codes 4, 2 and 5 become 7F, 40 and 7D, the
  // double quote, blank and apostrophe of this code page.
  const BStr literal(AsBytes("\4\1\1\xC1\2\5"));
  EXPECT_EQ(Written([&](Buffer& out) { In(kCodePage1140).ExpandLiteral(literal, Quote::Single, out); }),
            "\x7F\xC1\x40\x7D");
  const BStr space(AsBytes("\x82"));
  EXPECT_EQ(Written([&](Buffer& out) { In(IcuUtf32BE).InterpretLiteral(space, Quote::None, out); }),
            "\0\0\0 "s);
}

TEST(Utf16TextTest, FindsWideCharacters) {
  EXPECT_TRUE(icu_HasWideChars(u"aあ"));
  EXPECT_TRUE(icu_HasWideChars(u"Ａ"));
  // Half-width katakana is not wide, although it lies outside ASCII.
  EXPECT_FALSE(icu_HasWideChars(u"abcｱ"));
}

}  // namespace
}  // namespace nexapi
