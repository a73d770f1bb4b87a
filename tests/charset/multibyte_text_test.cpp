/*
 * Checks the string routines for multi-byte text: cutting, finding, filtering, trimming, case,
 * substitution and filling, and how text is chopped into units. The parameterized tests convert
 * the same UTF-8 text to each set and compare whole byte results, so one table covers every
 * encoding. The later tests use bytes written out by hand, which pins down shifts, split
 * characters and surrogates independently of the converter.
 */
#include "charset/multibyte_text.h"

#include <map>
#include <random>

#include <gtest/gtest.h>

#include "base/heap.h"
#include "charset/test_text.h"

namespace nexapi::test {
namespace {

using namespace multibyte;
using enum CharSet;

using TextRoutine = void (*)(CharSet, ByteView, Buffer&);
using PatternRoutine = void (*)(CharSet, ByteView, ByteView, Buffer&);

// Texts are written in UTF-8 and tried in every set. Results are compared as bytes, shifts included.
class MultiByteText : public testing::TestWithParam<CharSet> {
 protected:
  std::vector<uint8_t> Text(std::string_view utf8) const { return In(set, utf8); }

  const CharSet set = GetParam();
};
INSTANTIATE_TEST_SUITE_P(EverySet, MultiByteText, testing::ValuesIn(kMultiByteSets));

TEST_P(MultiByteText, CutsByCharacters) {
  const auto text = Text("a日本語bｱ");
  // The half-width kana counts as one character, though its size differs between sets: one byte in
  // SJIS, three in UTF-8.
  EXPECT_EQ(CountCharacters(set, text), 6u);
  EXPECT_EQ(Output(Left, set, text, 0), Text(""));
  EXPECT_EQ(Output(Left, set, text, 2), Text("a日"));
  EXPECT_EQ(Output(Left, set, text, 99), text);
  EXPECT_EQ(Output(Right, set, text, 3), Text("語bｱ"));
  EXPECT_EQ(Output(Right, set, text, 99), text);
  // Mid counts its start from 0, unlike the positions that Find returns.
  EXPECT_EQ(Output(Mid, set, text, 2, 1), Text("本"));
  EXPECT_EQ(Output(Mid, set, text, 6, 1), Text(""));
}

TEST_P(MultiByteText, Finds) {
  const auto text = Text("a日本語b本語");
  EXPECT_EQ(Find(set, Text("本語"), text, 0), 3u);
  // The start is the number of characters to skip and results count from 1, with 0 for not found.
  // Passing the last result, 3, thus continues behind the first character of that match.
  EXPECT_EQ(Find(set, Text("本語"), text, 3), 6u);
  EXPECT_EQ(Find(set, Text("語b"), text, 0), 4u);
  EXPECT_EQ(Find(set, Text("語c"), text, 0), 0u);
  EXPECT_EQ(Find(set, Text("a"), text, 99), 0u);
}

TEST_P(MultiByteText, FiltersTrimsAndChangesCase) {
  // In SJIS ヂ is 83 61 and ア is 83 41, so changing case byte by byte would turn one into the
  // other. ProperCase starts a new word after a digit but not after a hyphen, and TrimRight
  // removes both kinds of blank but no line feed.
  const struct {
    TextRoutine routine;
    std::string_view text, expected;
  } cases[] = {
      {LeaveAlpha, "a1日、本２-", "a日本"},
      {LeaveNum, "a1日、本２-", "1２"},
      {LeaveAlphaNum, "a1日、本２-", "a1日本２"},
      {LeavePrint, "日\n本 a\t", "日本 a"},
      {UpperCase, "aｂヂя", "AＢヂЯ"},
      {LowerCase, "AＢアЯ", "aｂアя"},
      {ProperCase, "hELLO　ｗＯ 1st a-B", "Hello　Ｗｏ 1St A-b"},
      {TrimLeft, " 　日 ", "日 "},
      {TrimRight, " 日 本　 ", " 日 本"},
      {TrimRight, "日\n", "日\n"},
      {TrimRight, "　 ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Output(c.routine, set, Text(c.text)), Text(c.expected)) << c.text;
}

TEST_P(MultiByteText, WorksOnPatterns) {
  // Whole patterns alone are removed: trimming 日日 from three 日 leaves one. An empty pattern leaves
  // the text as it is, where a naive loop would never advance.
  const struct {
    PatternRoutine routine;
    std::string_view text, pattern, expected;
  } cases[] = {
      {Squeeze, "日日本日日日a", "日", "日本日a"},
      {Squeeze, "a日a日a", "a日", "a日a"},
      {Squeeze, "aa", "", "aa"},
      {TrimLeft, "日a日a日本", "日a", "日本"},
      {TrimLeft, "日", "", "日"},
      {TrimRight, "a日本a日a日", "a日", "a日本"},
      {TrimRight, "日日日", "日日", "日"},
      {TrimRight, "日", "日日", "日"},
      {TrimRight, "日", "", "日"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Output(c.routine, set, Text(c.text), Text(c.pattern)), Text(c.expected)) << c.text;
  }
  EXPECT_EQ(Output(Substitute, set, Text("日本本語a本"), Text("本"), Text("x円")), Text("日x円x円語ax円"));
  EXPECT_EQ(Output(Substitute, set, Text("日a本"), Text("a"), Text("")), Text("日本"));
}

TEST_P(MultiByteText, Fills) {
  EXPECT_EQ(Output(FillLeft, set, Text("日a"), Text("＊"), 4), Text("＊＊日a"));
  // The number is a length in characters, and the filler is repeated once for each character
  // missing: 3 - 1 gives two copies of "＊x", so the result is longer than 3.
  EXPECT_EQ(Output(FillRight, set, Text("日"), Text("＊x"), 3), Text("日＊x＊x"));
  EXPECT_EQ(Output(FillRight, set, Text("日本"), Text("x"), 1), Text("日本"));
  // A huge length must end in the exception and not wrap around to a small buffer.
  EXPECT_THROW(Output(FillLeft, set, Text("日"), Text("＊"), UINT32_MAX), OutOfMemory);
}

TEST_P(MultiByteText, StaysInsideMalformedText) {
  const auto awkward = FromHex("00 0E 0F 1B 24 28 42 49 4A 20 81 8E 8F A1 D8 DC E0 F0 FC FF");
  std::mt19937 random(1);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> text(1 + random() % 9);
    for (uint8_t& byte : text) byte = awkward[random() % awkward.size()];
    // The pattern is the tail of the text, so it occurs at least once as bytes, possibly starting
    // in mid-character. The remainder keeps it from being empty.
    const ByteView pattern = Drop(text, random() % text.size());

    size_t chopped = 0;
    // With the shift flag masked off, the unit sizes must add up to the input: no byte is lost or
    // counted twice.
    for (const uint8_t unit : Output(Chop, set, text)) chopped += unit & ~kShiftUnit;
    ASSERT_EQ(chopped, text.size());
    // The named function type selects the overload of TrimRight without a pattern.
    for (const TextRoutine routine : std::initializer_list<TextRoutine>{LeavePrint, ProperCase, TrimRight}) {
      Output(routine, set, text);
    }
    for (const PatternRoutine routine : std::initializer_list<PatternRoutine>{Squeeze, TrimRight}) {
      Output(routine, set, text, pattern);
    }
    Converted(set, JIS, text);
  }
}

TEST(MultiByteBytes, PartOfACharacterIsNoMatch) {
  // The first 5C is the trail byte of 83 5C, so the match is the second character.
  EXPECT_EQ(Find(SJIS, FromHex("5C"), FromHex("835C 5C"), 0), 2u);
  // FC CB occurs in the bytes, but straddles the two characters.
  EXPECT_EQ(Find(EUC, FromHex("FCCB"), FromHex("C6FC CBDC"), 0), 0u);
  EXPECT_EQ(Find(UNICODE, FromHex("4100"), FromHex("0041 0042"), 0), 0u);
  // Shifts do not count as characters: the pair 42C1 is the first, the single C1 the second.
  EXPECT_EQ(Find(QEL, FromHex("C1"), FromHex("0E 42C1 0F C1"), 0), 2u);
  // The same byte 31 is kana after the first escape and a digit after the second; the pattern has
  // no escape and means the digit.
  EXPECT_EQ(Find(JIS, FromHex("31"), FromHex("1B2849 31 1B284A 31"), 0), 2u);
}

TEST(MultiByteBytes, ResultsShiftOnlyWhereTheyMust) {
  // Spelt as other encoders write them: each double-byte run is opened once and closed at once.
  const struct {
    CharSet set;
    std::map<std::string_view, std::string_view> words;
  } spellings[] = {
      {QEL,
       {{"A日本B", "C1 0E 4562 4566 0F C2"},
        {"日", "0E 4562 0F"},
        {"本", "0E 4566 0F"},
        {"日本", "0E 4562 4566 0F"},
        {"x円", "A7 0E 4645 0F"},
        {"日x円", "0E 4562 0F A7 0E 4645 0F"},
        {"日日本", "0E 4562 4562 4566 0F"},
        {"ｱ日本", "59 0E 4562 4566 0F"},
        {"ｱ日", "59 0E 4562 0F"}}},
      {JIS,
       {{"A日本B", "41 1B2442 467C 4B5C 1B284A 42"},
        {"日", "1B2442 467C 1B284A"},
        {"本", "1B2442 4B5C 1B284A"},
        {"日本", "1B2442 467C 4B5C 1B284A"},
        {"x円", "78 1B2442 315F 1B284A"},
        {"日x円", "1B2442 467C 1B284A 78 1B2442 315F 1B284A"},
        {"日日本", "1B2442 467C 467C 4B5C 1B284A"},
        {"ｱ日本", "1B2849 31 1B2442 467C 4B5C 1B284A"},
        {"ｱ日", "1B2849 31 1B2442 467C 1B284A"}}},
  };
  for (const auto& spelling : spellings) {
    const CharSet set = spelling.set;
    SCOPED_TRACE(int(set));
    // The lookup throws on a text that the table lacks, so a new check needs its spelling for both
    // sets.
    const auto word = [&](std::string_view text) { return FromHex(spelling.words.at(text)); };
    // The cut starts and ends inside a double-byte run, so the result needs an opening and a
    // closing shift that the source does not have at those places.
    EXPECT_EQ(Output(Mid, set, word("A日本B"), 2, 1), word("本"));
    EXPECT_EQ(Output(Mid, set, word("A日本B"), 1, 2), word("日本"));
    EXPECT_EQ(Output(Left, set, word("ｱ日本"), 2), word("ｱ日"));
    EXPECT_EQ(Output(Right, set, word("ｱ日本"), 2), word("日本"));
    // The single-byte x splits the run: it is closed before the x and opened again after it.
    EXPECT_EQ(Output(Substitute, set, word("日本"), word("本"), word("x円")), word("日x円"));
    EXPECT_EQ(Output(Squeeze, set, word("日日本"), word("日")), word("日本"));
    EXPECT_EQ(Output(PatternRoutine{TrimLeft}, set, word("日日本"), word("日")), word("本"));
    EXPECT_EQ(Find(set, word("本"), word("A日本B"), 0), 3u);
  }
}

TEST(MultiByteBytes, SurrogatesStayTogether) {
  // The first pair is an ideograph and stays, the second an emoji and goes; neither may leave half
  // a pair behind.
  EXPECT_EQ(Output(LeaveAlpha, UNICODE, FromHex("D842DFB7 D83DDE00 0041")), FromHex("D842DFB7 0041"));
}

TEST(MultiByteBytes, Chops) {
  // Each unit byte holds a size, with the high bit marking a shift: 0E gives 81, the pair 45 62
  // gives 02. A three-byte JIS escape gives 83.
  EXPECT_EQ(Output(Chop, QEL, FromHex("C1 0E 4562 0F")), FromHex("01 81 02 81"));
  EXPECT_EQ(Output(Chop, JIS, FromHex("1B2442 467C 1B284A 41")), FromHex("83 02 83 01"));
  EXPECT_EQ(Output(Chop, UTF8, FromHex("41 C3A9 E282AC E2")), FromHex("01 02 03 01"));
  // This routine goes by the lead byte alone, so the cut-off E2 counts 3 and the sizes add up to 9
  // for 7 bytes; Chop counts just the byte that is there.
  EXPECT_EQ(Output(chop_utf8_str, FromHex("41 C3A9 E282AC E2")), FromHex("01 02 03 03"));
}

}  // namespace
}  // namespace nexapi::test
