/*
 * Checks matching at the start of a text, ordering of whole texts, folding to half width and the
 * expressions that limit a text. Tables spell bytes as hex in braces and literal text in brackets,
 * and Spell turns them into the bytes that the calls receive. A match reports how many bytes of
 * the data it took, while a failure says whether the data sorts before or after what was sought.
 * Most tests pass the fixture's state_ to every call, so one match must not disturb the next. CII
 * is held against Shift_JIS, and random bytes check that lengths stay within the data.
 */
#include "unicode/match.h"

#include <random>
#include <tuple>

#include "charset/match_notation.h"
#include "unicode/char_range.h"
#include "unicode/collation.h"
#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

using enum CharSet;

// Without a locale, texts are ordered by character code: "é" comes after "f", but before it with
// kFrench.
constexpr MatchOptions kAnyCase{.ignoreCase = true}, kJapanese{.locale = 1}, kFrench{.locale = 2};

class MatchTest : public UnicodeFixture {
 protected:
  // Holds one row for several tests. The set is that of the data; what is sought may be in another
  // set, which each test chooses.
  struct Case {
    CharSet set;
    std::string data;
    std::string sought;
    Match expected;
    MatchOptions options = {};
  };

  // GoogleTest builds a new fixture for each test, so a mode set in one does not reach another,
  // but it does last for the rest of that test.
  MatchState state_;
};

TEST_F(MatchTest, MatchesLiteralsOfTheSameSet) {
  // Outside brackets, 02 stands for one or more white spaces, 03 for optional ones, 04 and 05 for
  // an opening quote and its equal at the close, and 06 for a name's prefix. The length counts
  // data bytes, not those of the literal: the kelvin sign's 3 bytes match "k", and "!" makes 4. A
  // run of 600 spaces is taken only up to 512. In code page 939 a match can end inside a
  // double-byte run: 0E 45 62 is 3 bytes, and the closing 0F is not reached.
  const Case cases[] = {
      {ASCII, "ABC", "[AB]", Took(2)},
      {ASCII, "A", "[AB]", kLess},
      {SJIS, "{8260}", "[A]", Took(2)},
      {IcuUtf8, "ABC", "[AB]", Took(2)},
      {IcuUtf8, "ABC", "[ABCD]", kLess},
      {IcuUtf8, "ab", "[AB]", kGreater},
      {IcuUtf8, "éa", "[ÉA]", Took(3), kAnyCase},
      {IcuUtf8, "{E284AA}!", "[k][!]", Took(4), kAnyCase},  // the kelvin sign
      {IcuUtf8, "{80}", "[{81}]", kLess, kAnyCase},
      {IcuUtf8, "a{E38080} b", "[a]{02}[b]", Took(6)},
      {IcuUtf8, "a{C2A0}b", "[a]{02}[b]", kGreater},
      {IcuUtf8, "ab", "[a]{03}[b]{03}", Took(2)},
      {IcuUtf8, std::string(600, ' '), "{02}", Took(512)},
      {IcuUtf8, "'x'", "{04}[x]{05}", Took(3)},
      {IcuUtf8, "'x\"", "{04}[x]{05}", kGreater},
      {IcuUtf8, "<né：item", "{06}([<])()([:])[item]", Took(11)},
      {IcuUtf8, "<n-s:item", "{06}([<])()([:])[item]", kLess},
      {IcuUtf16LE, "{2200 2000 2200}", "{04 02 05}", Took(6)},
      {kCodePage1140, "{81 40 7D}", "[{C1}]{02 04}", Took(3), kAnyCase},
      {kCodePage939, "{0E 4562 0F 81}", "[{0E 4562 0F C1}]", Took(5), kAnyCase},
      {kCodePage939, "{81 0E 4562 0F}", "[{C1 0E 4562 0F}]", Took(5), kAnyCase},
      {kCodePage939, "{0E 4562 4561 0F}", "[{0E 4562 0F}]", Took(3)},
      {kIcuShiftJis, "{8260}B", "[AB]", kGreater},
      {kIcuShiftJis, "{8260}B", "[AB]", Took(3), kJapanese},
      {kIcuShiftJis, "{1E}", "[{1D}]", kGreater, kJapanese},
      {kAbsentSet, "A", "[A]", kLess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchLiteral(In(c.set), Spell(c.data), BStr(Spell(c.sought)), state_, c.options), c.expected)
        << c.data << " against " << c.sought;
  }
}

TEST_F(MatchTest, MatchesPatternsOfTheSameSet) {
  // Patterns use other codes: FD for optional white space, FE for required, FC and FB for quotes,
  // FA for a prefix. "é  è" takes 2+2+2 bytes. In UTF-16 a code is still a single byte, as in FE
  // 0041, whereas 00FD is an ordinary character. Took(0) is a match of nothing, unlike a failure.
  const Case cases[] = {
      {ASCII, "a b", "a{FD}b", Took(3)},
      {IcuUtf8, "a", "", Took(0)},
      {IcuUtf8, "é  è", "é{FD}è", Took(6)},
      {IcuUtf8, "éè", "é{FD}è{FD}", Took(4)},
      {IcuUtf8, "éè", "é{FE}è", kLess},
      {IcuUtf8, "É b", "é{FE}B", Took(4), kAnyCase},
      {IcuUtf8, "'x'", "{FC}x{FB}", Took(3)},
      {IcuUtf8, "'x\"", "{FC}x{FB}", kGreater},
      {IcuUtf8, "<ns:item", "{FA}(<)()(:)item", Took(8)},
      {IcuUtf8, "<" + std::string(129, 'n') + ":", "{FA}(<)()(:)", kGreater},
      {IcuUtf16BE, "{0020 0041}", "{FE 0041}", Took(4)},
      {IcuUtf16BE, "{0041}", "{00FD}", kLess},
      {kAbsentSet, "A", "A", kLess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPattern(In(c.set), Spell(c.data), Spell(c.sought), state_, c.options), c.expected)
        << c.data << " against " << c.sought;
  }
  // In plain mode FD is no code: it fails on a space and matches only the same byte. state_ keeps
  // the mode, so these checks follow the table.
  state_.byCompareMode = CompareMode::Plain;
  EXPECT_FALSE(MatchPattern(In(IcuUtf8), Spell(" "), Spell("{FD}"), state_));
  EXPECT_TRUE(MatchPattern(In(IcuUtf8), Spell("{FD}"), Spell("{FD}"), state_));
}

TEST_F(MatchTest, MatchesAcrossSets) {
  // Lengths are those of the data's own set: "für" takes 4 bytes in UTF-8 though the pattern has
  // 3. The row that ignores case must come before the one that does not, since both use the French
  // collator.
  const Case latin1Texts[] = {
      {IcuUtf8, "für!", "f{FC}r", Took(4)},
      {IcuUtf16LE, "{4100 4200}", "ab", Took(4), kAnyCase},
      {EBCDIC, "{C1 C2}", "AB", Took(2)},
      {IcuUtf8, "B", "AB", kGreater},
      {IcuUtf8, "é", "f", kGreater},
      {IcuUtf8, "é", "f", kLess, kFrench},
      {IcuUtf8, "a", "A", Took(1), {.ignoreCase = true, .locale = 2}},
      {IcuUtf8, "a", "A", kLess, kFrench},  // the collator has its strength back
      {kIcuShiftJis, "{8260 8261}", "AB", Took(4), kFrench},
      {kAbsentSet, "A", "A", kLess},
  };
  for (const Case& c : latin1Texts) {
    SCOPED_TRACE(c.data + " against " + c.sought);
    // Brackets make a literal of the same text, so each row tests both matchers with one expected
    // result.
    const auto data = Spell(c.data), pattern = Spell(c.sought), literal = Spell("[" + c.sought + "]");
    EXPECT_EQ(MatchForeignPattern(In(c.set), data, In(LATIN1), pattern, state_, c.options), c.expected);
    EXPECT_EQ(MatchForeignLiteral(In(c.set), data, In(LATIN1), BStr(literal), state_, c.options), c.expected);
  }
}

TEST_F(MatchTest, OrdersWholeTexts) {
  const struct {
    CharSet firstSet;
    const char* first;
    CharSet secondSet;
    const char* second;
    int order;
    size_t locale = 0;
  } cases[] = {
      {ASCII, "", ASCII, "A", -1},
      {ASCII, "AB", EBCDIC, "{C1 C2}", 0},
      {ASCII, "AB", EBCDIC, "{C1 C2 C3}", -1},
      {SJIS, "AB", SJIS, "{8260}", 1},
      {UNICODEL, "{FE00}", UNICODEL, "{FD56}", -1},
      {IcuUtf8, "ABC", IcuUtf8, "ABD", -1},
      {IcuUtf8, "é", IcuUtf8, "èa", 1},
      {IcuUtf8, "ab", IcuUtf16LE, "{6100}", 1},
      {IcuUtf8, "ü", LATIN1, "{FC}", 0},
      {IcuUtf8, "𝒜", IcuUtf8, "Ａ", 1},
      {IcuUtf16, "{FFFE 4100}", IcuUtf8, "A", 0},
      {IcuUtf16LE, "{0001}", IcuUtf16LE, "{0100 0100}", 1},
      {IcuUtf16LE, "{4100}", IcuUtf16LE, "{FD56}", -1},
      {kCodePage939, "{0E 4562 0F}", IcuUtf8, "日", 0},
      {IcuUtf8, "Pa", IcuUtf8, "Paris", -1, 2},
      {IcuUtf8, "été", IcuUtf8, "zoo", 1, 1},
      {IcuUtf8, "été", IcuUtf8, "zoo", -1, 2},
      {IcuUtf8, "été", IcuUtf8, "zoo", -1, 99},
      {IcuUtf8, "ch", IcuUtf8, "czz", -1, 2},
      {IcuUtf8, "ch", IcuUtf8, "czz", 1, 5},  // one letter in traditional Spanish
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " against " + c.second);
    const auto first = Spell(c.first), second = Spell(c.second);
    EXPECT_EQ(CompareTexts(In(c.firstSet), first, In(c.secondSet), second, state_, c.locale), c.order);
    // Swapping the texts must reverse the sign, which also tries each set on both sides.
    EXPECT_EQ(CompareTexts(In(c.secondSet), second, In(c.firstSet), first, state_, c.locale), -c.order);
  }
}

TEST_F(MatchTest, SecondTextMayHoldCodesForWhiteSpace) {
  for (const CharSet set : {ASCII, IcuUtf8}) {
    const auto order = [&](const char* first, const char* second) {
      return CompareTexts(In(set), Spell(first), In(set), Spell(second), state_);
    };
    EXPECT_EQ(order("a   b", "a{FD}b"), 0);
    EXPECT_EQ(order("a b", "a{FE}b"), 0);
    EXPECT_EQ(order("ab", "a{FD}b"), 0);
    // FE needs at least one white space, so "ab" differs here, while FD also accepts none.
    EXPECT_EQ(order("ab", "a{FE}b"), -1);
    EXPECT_EQ(order("a   ", "a{FD}"), 0);
  }
}

TEST_F(MatchTest, OrdersATextAndALiteral) {
  // The literal is in UTF-8 whatever the set of the text, so the EBCDIC and code page 939 rows
  // compare across sets.
  const auto order = [&](CharSet set, const char* text, const char* literal) {
    return CompareWithLiteral(In(set), Spell(text), In(UTF8), BStr(Spell(literal)), state_);
  };
  EXPECT_EQ(order(ASCII, "ABC", "[AB]"), 1);
  EXPECT_EQ(order(IcuUtf8, "AB", "[ABC]"), -1);
  EXPECT_EQ(order(EBCDIC, "{C1 40 40 C2}", "[A]{02}[B]"), 0);
  EXPECT_EQ(order(kCodePage939, "{0E 4562 0F}", "[日]"), 0);
}

// Japanese texts in CII and in Shift_JIS, by Python's codecs; CII is EUC-JP without the high bits.
struct JapaneseText {
  std::string utf8;
  std::string cii;
  std::string sjis;
};

// The rows include texts that begin others, hiragana and katakana, full-width letters in both
// cases, an ideographic space at the end, and は, ば and ぱ, which differ only in their sound marks.
// Every character takes two bytes in both sets.
const JapaneseText kJapaneseTexts[] = {
    {"東京", "{456C 357E}", "{938C 8B9E}"},
    {"東京都", "{456C 357E 4554}", "{938C 8B9E 9373}"},
    {"京都", "{357E 4554}", "{8B9E 9373}"},
    {"にほん", "{244B 245B 2473}", "{82C9 82D9 82F1}"},
    {"ニホン", "{254B 255B 2573}", "{836A 837A 8393}"},
    {"あい", "{2422 2424}", "{82A0 82A2}"},
    {"アア", "{2522 2522}", "{8341 8341}"},
    {"ＡＢＣ", "{2341 2342 2343}", "{8260 8261 8262}"},
    {"ａｂｃ", "{2361 2362 2363}", "{8281 8282 8283}"},
    {"１２３", "{2331 2332 2333}", "{8250 8251 8252}"},
    {"１２　", "{2331 2332 2121}", "{8250 8251 8140}"},
    {"東京　大阪", "{456C 357E 2121 4267 3A65}", "{938C 8B9E 8140 91E5 8DE3}"},
    {"東京大阪", "{456C 357E 4267 3A65}", "{938C 8B9E 91E5 8DE3}"},
    {"は", "{244F}", "{82CD}"},
    {"ば", "{2450}", "{82CE}"},
    {"ぱ", "{2451}", "{82CF}"},
};

// ICU's converter for CII reads Shift_JIS, which would take the full-width "Ａ" (23 41) for "#A". Through ICU
// each CII character is read by the set's own codec, and must match and order as it does in Shift_JIS.
TEST_F(MatchTest, CiiThroughIcuMatchesAndOrdersAsShiftJisDoes) {
  const Encoding cii = In(CII).ThroughIcu(), sjis = In(SJIS).ThroughIcu(), utf8 = In(IcuUtf8);
  for (const size_t locale : {0, 1, 2, 3, 5, 9}) {
    for (const JapaneseText& a : kJapaneseTexts) {
      // Confirms first that the CII spelling of a row is the same text as its UTF-8 form;
      // otherwise the comparisons below would prove little.
      EXPECT_EQ(CompareTexts(cii, Spell(a.cii), utf8, AsBytes(a.utf8), state_, locale), 0) << a.utf8;
      for (const JapaneseText& b : kJapaneseTexts) {
        const auto utf8Text = AsBytes(b.utf8);
        const auto utf8Literal = Spell("[" + b.utf8 + "]");
        // Runs every matcher and ordering on one pair and returns all results together. The member
        // pointer picks the spelling that fits the encoding. Lengths can be compared directly
        // between CII and Shift_JIS because both use two bytes for each of these characters.
        const auto results = [&](Encoding encoding, std::string JapaneseText::*bytes, bool ignoreCase) {
          const MatchOptions options{ignoreCase, locale};
          const auto data = Spell(a.*bytes), sought = Spell(b.*bytes), literal = Spell("[" + b.*bytes + "]");
          return std::tuple{
              MatchLiteral(encoding, data, BStr(literal), state_, options),
              MatchPattern(encoding, data, sought, state_, options),
              MatchForeignLiteral(encoding, data, utf8, BStr(utf8Literal), state_, options),
              MatchForeignPattern(encoding, data, utf8, utf8Text, state_, options),
              CompareTexts(encoding, data, encoding, sought, state_, locale),
              CompareTexts(encoding, data, utf8, utf8Text, state_, locale),
              CompareTexts(utf8, AsBytes(a.utf8), encoding, sought, state_, locale),
          };
        };
        for (const bool ignoreCase : {false, true}) {
          EXPECT_EQ(results(cii, &JapaneseText::cii, ignoreCase),
                    results(sjis, &JapaneseText::sjis, ignoreCase))
              << a.utf8 << " against " << b.utf8 << " in locale " << locale
              << (ignoreCase ? ", any case" : "");
        }
      }
    }
  }

  // Full-width letters match half-width ones where the collation folds them, and an ideographic space is
  // white space.
  const auto tokyoOsaka = Spell("{456C 357E 2121 4267 3A65}");
  EXPECT_EQ(
      MatchForeignLiteral(cii, Spell("{2341 2342 2343}"), In(LATIN1), BStr(Spell("[ABC]")), state_, kFrench),
      Took(6));
  // The code FD takes the ideographic space 2121, so all five characters match: 4+2+4 bytes.
  EXPECT_EQ(MatchPattern(cii, tokyoOsaka, Spell("{456C 357E FD 4267 3A65}"), state_, kFrench), Took(10));
  EXPECT_EQ(MatchLiteral(cii, tokyoOsaka, BStr(Spell("[{456C 357E}]{02}[{4267 3A65}]")), state_, kFrench),
            Took(10));
}

TEST_F(MatchTest, StaysWithinMalformedText) {
  const Encoding sets[] = {In(IcuUtf8),    In(IcuUtf16),     In(kUtf7), In(kIcuShiftJis),
                           In(kIso2022Jp), In(kCodePage939), In(SJIS),  In(CII).ThroughIcu()};
  // Holds lead bytes, half of a surrogate pair, shift and escape bytes, quotes and the codes of
  // both notations, so that short random texts often break off inside a character or a code. 00
  // and 01 appear twice and are drawn twice as often.
  const auto alphabet = Spell("{00 00 01 01 02 03 04 06 0E 0F 1B 20 22 24 42 61 82 D8 E3 FA FC FD FE FF}");
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::minstd_rand random(1);
  const auto garbage = [&] {
    // Lengths run from 0 to 8, so empty texts occur too.
    std::vector<uint8_t> bytes(random() % 9);
    for (uint8_t& byte : bytes) byte = alphabet[random() % alphabet.size()];
    return bytes;
  };
  for (size_t i = 0; i < 10000; ++i) {
    const Encoding mine = sets[random() % std::size(sets)], theirs = sets[random() % std::size(sets)];
    const auto data = garbage(), sought = garbage();
    // The remainders by 2 and 3 together go through all six pairs of case option and locale.
    const MatchOptions options{i % 2 == 0, i % 3};
    ASSERT_LE(MatchPattern(mine, data, sought, state_, options).length, data.size());
    ASSERT_LE(MatchLiteral(mine, data, BStr(sought), state_, options).length, data.size());
    ASSERT_LE(MatchForeignLiteral(mine, data, theirs, BStr(sought), state_, options).length, data.size());
    // The order of malformed texts is not checked; the call only has to return.
    CompareTexts(mine, data, theirs, sought, state_, options.locale);
  }
}

TEST_F(MatchTest, FoldsFullWidthForms) {
  // A voiced kana becomes a half-width kana and a separate sound mark, so three characters turn
  // into five.
  EXPECT_EQ(FoldToHalfWidth(cache_, u"ガパＡ"), u"ｶﾞﾊﾟA");
  EXPECT_EQ(Collation(cache_, 0).ICUTransLitAndCompare(u"Ａ", u"A"), 0);
  EXPECT_EQ(Collation(cache_, 0).ICUTransLitAndCompare(u"Ａ", u"B"), -1);
}

TEST_F(MatchTest, RangeAllowsOnlyWholeTexts) {
  // The zero character ends the expression, so the "x" after it is not part of it; otherwise "123"
  // would be refused.
  auto digits = ICUCharRange::FromBigEndian(Spell("{005C 0064 002B 0000 0078}"));  // \d+
  EXPECT_TRUE(digits.Allows(In(IcuUtf8), Spell("123")));
  EXPECT_TRUE(digits.Allows(In(kCodePage1140), Spell("{F1 F2}")));
  EXPECT_FALSE(digits.Allows(In(IcuUtf8), Spell("12a")));
  // A zero in the text does not end it: the "a" after it still counts and the text is refused.
  EXPECT_FALSE(digits.Allows(In(IcuUtf8), Spell("12{00}a")));
  EXPECT_FALSE(digits.Allows(In(kAbsentSet), Spell("1")));
  EXPECT_TRUE(ICUCharRange(u"a*").Allows(In(IcuUtf8), {}));
  // The bracket is not closed, so the expression does not compile, and it then allows nothing
  // rather than everything.
  EXPECT_FALSE(ICUCharRange(u"[a").Allows(In(IcuUtf8), Spell("a")));
}

}  // namespace
}  // namespace nexapi
