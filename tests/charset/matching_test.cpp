/*
 * Checks how data is matched against patterns (XCompare), against literals (ZCompare) and single
 * runs of them (ZCompLit), and how whole texts are ordered (YCompare). The tables are written in
 * the notation of Spell. A match has order 0 and the number of data bytes it took; otherwise the
 * order tells whether the data sorts before or after what was sought. MatchState carries the open
 * quote and the shift state from one call to the next, so the helpers start each case afresh,
 * while the QEL test deliberately threads one state through its calls.
 */
#include "charset/matching.h"

#include <random>

#include <gtest/gtest.h>

#include "charset/match_notation.h"

namespace nexapi {
namespace {

using enum CharSet;

constexpr bool kAnyCase = true;

struct Case {
  CharSet set;
  std::string data;
  std::string sought;
  Match expected;
  bool ignoreCase = false;
};

void ExpectPatterns(std::initializer_list<Case> cases, MatchState start = {}) {
  for (const Case& c : cases) {
    // Each case gets its own copy, since a comparison may change the state and would otherwise
    // influence the next row.
    MatchState state = start;
    EXPECT_EQ(XCompare(DescriptorOf(c.set), Spell(c.data), Spell(c.sought), state, c.ignoreCase), c.expected)
        << c.data << " against " << c.sought;
  }
}

void ExpectLiterals(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    MatchState state;
    EXPECT_EQ(ZCompare(DescriptorOf(c.set), Spell(c.data), BStr(Spell(c.sought)), state, c.ignoreCase),
              c.expected)
        << c.data << " against " << c.sought;
  }
}

TEST(XCompare, MatchesTextAndWhiteSpace) {
  // FD takes at most 512 blanks and gives none back. Of these 600, it takes 512 and the literal
  // blank one more, hence 513; with an x behind them, the 513th blank is compared with x and sorts
  // before it.
  const std::string blanks(600, ' ');
  // FD stands for optional white space and FE for at least one such character. Took counts bytes
  // of data, not of the pattern, so "A \t\nB" gives 5 for a pattern of three bytes.
  ExpectPatterns({
      {ASCII, "", "", Took(0)},
      {ASCII, "ABC", "AB", Took(2)},
      {ASCII, "AB", "ABC", kLess},
      {ASCII, "AC", "AB", kGreater},
      {ASCII, "A \t\nB", "A{FD}B", Took(5)},
      {ASCII, "AB", "A{FD}B", Took(2)},
      {ASCII, "AB", "A{FE}B", kLess},
      {ASCII, "A", "A{FD FD}", Took(1)},
      {ASCII, "A", "A{FE}", kLess},
      {ASCII, "{FD}", "{FD}", Took(1)},
      {ASCII, blanks, "{FD} ", Took(513)},
      {ASCII, blanks + "x", "{FD}x", kLess},
      {EBCDIC, "{C1 40 25 C2}", "{C1 FE C2}", Took(4)},
      {UNICODE, "{0020 0009 0041}", "{FE 0041}", Took(6)},
      {UNICODEL, "{2000 4100}", "{FE 4100}", Took(4)},
      {UNICODE, "{4E0A 0041}", "{FD 0041}", kGreater},  // a kanji whose low byte is a line feed
      {EUC, "{B0A1}", "{B0FD}", kLess},                 // a trail byte is no code
  });
  // In plain mode the codes are ordinary bytes, so the blank (20) sorts before FD instead of being
  // passed over.
  ExpectPatterns(
      {{ASCII, "A B", "A{FD}B", kLess}, {ASCII, "A", "A{FD}", kLess}, {ASCII, "a", "{FA}()()()a", kLess}},
      {.byCompareMode = CompareMode::Plain});
}

TEST(XCompare, FoldsOnlySingleByteLetters) {
  // Several pairs differ by 20 hex just as a and A do, yet are no letter pair: 5B and 7B, C2 and
  // E2 in QEL, or the trail bytes 41 and 61 in SJIS. Ignoring case also makes FD an ordinary byte,
  // so "a b" does not match.
  ExpectPatterns({
      {ASCII, "aB", "Ab", Took(2), kAnyCase},
      {ASCII, "{5B}", "{7B}", kLess, kAnyCase},
      {ASCII, "a b", "A{FD}B", kLess, kAnyCase},
      {EBCDIC, "{81}", "{C1}", Took(1), kAnyCase},
      {QEL, "{81}", "{C1}", Took(1), kAnyCase},
      {QEL, "{C2}", "{E2}", kLess, kAnyCase},
      {LATIN1, "{E9}", "{C9}", Took(1), kAnyCase},
      {LATIN1, "{DF}", "{FF}", kLess, kAnyCase},
      {SJIS, "{8341}", "{8361}", kLess, kAnyCase},
      {JIS, "{1B}$B0A", "{1B}$B0a", kLess, kAnyCase},
      {UNICODEL, "{6100}", "{4100}", Took(2), kAnyCase},
      {UNICODE, "{3041}", "{3061}", kLess, kAnyCase},
  });
}

TEST(XCompare, LetsFullWidthCharactersStandForSingleBytes) {
  // Equivalence works in both directions, and the length follows the data: 8260 B takes three
  // bytes, AB two. Characters that are not equivalent are ordered by code, not by stored bytes:
  // little-endian 0101 sorts after 0200, which is the code 0002.
  ExpectPatterns({
      {SJIS, "AB", "{8260}B", Took(2)},
      {SJIS, "{8260}B", "AB", Took(3)},
      {SJIS, "{8261}", "{8260}", kGreater},
      {SJIS, "{82}", "A", kLess},
      {SJIS, "{889F}", "{88A0}", kLess},
      {EUC, "{A3B1}", "1", Took(2)},
      {EUC, "{8FB0A1}", "{8FB0A2}", kLess},
      {EUC, "{8FB0A2}", "{8FB0A1}", kGreater},
      {UNICODEL, "{0EFF}", "{61FF}", Took(2)},  // both stand for the full stop
      {UNICODEL, "{3000}", "{0030}", kLess},    // the digit 0 and the ideographic space
      {UNICODEL, "{0101}", "{0200}", kGreater},
      {UTF8, "Ａ", "A", kGreater},
      // Part of a character matches none.
      {SJIS, "{8260}", "{82}", kLess},
      {UNICODE, "{0041}", "{00}", kGreater},
      {JIS, "{1B2442 3021 1B284A}", "{1B2442 30}", kGreater},
  });
  // A run that ends in the middle of a character must not match the first half of a character in
  // the data.
  ExpectLiterals({{SJIS, "{8260}", "[{82}]", kLess}, {EUC, "{A3C1 41}", "[{A3}]", kLess}});
}

TEST(Matching, ClosingQuoteAnswersTheOpeningOne) {
  // The opening code accepts either quote and remembers which; the closing code then wants the
  // same one. A wrong quote is not ordered by its value: the double quote (22) where a single one
  // (27) is due still gives greater.
  const struct {
    const char* data;
    Match expected;
  } cases[] = {{"'x'", Took(3)}, {"\"x\"", Took(3)}, {"'x\"", kGreater}, {"!x!", kGreater}, {"'x", kLess}};
  for (const auto& c : cases) {
    ExpectPatterns({{ASCII, c.data, "{FC}x{FB}", c.expected}});
    ExpectLiterals({{ASCII, c.data, "{04}[x]{05}", c.expected}});
  }
  // With no quote open, the closing code accepts a quote by itself.
  ExpectPatterns({{ASCII, "'", "{FB}", Took(1)}, {ASCII, "x", "{FB}", kLess}});
  // The open quote may come from an earlier call through the state.
  ExpectPatterns({{ASCII, "'", "{FB}", kGreater}}, {.byOpenQuote = Quote::Double});
  // In Unicode the whole two-byte code must be a quote; a low byte of 27 is not enough.
  ExpectLiterals({{UNICODE, "{0027 0027}", "{04 05}", Took(4)}, {UNICODE, "{3027}", "{04}", kGreater}});
}

TEST(Matching, FollowsTheShiftsOfQelDataThatMatches) {
  const CSDESC& qel = DescriptorOf(QEL);
  MatchState state;
  // The pattern has no shifts, yet those in the data are passed over and counted: 0E, 45 62, 0F
  // and C1 make five bytes.
  EXPECT_EQ(XCompare(qel, Spell("{0E 4562 0F C1}"), Spell("{4562 C1}"), state), Took(5));
  EXPECT_EQ(state.byShift, ShiftState::Single);
  EXPECT_FALSE(ZCompLit(qel, Spell("{0E 4562 4562}"), Spell("{4562 4561}"), state));
  // A failed comparison leaves the state alone, although the 0E in the data had been read before
  // the mismatch.
  EXPECT_EQ(state.byShift, ShiftState::Single);
  // The closing 0F of the run is not demanded of the data, which goes on in double-byte mode; the
  // state therefore stays Double for the next call.
  EXPECT_EQ(ZCompLit(qel, Spell("{0E 4562 4561}"), Spell("{0E 4562 0F}"), state), Took(3));
  EXPECT_EQ(state.byShift, ShiftState::Double);
  EXPECT_EQ(ZCompLit(qel, Spell("{4561}"), Spell("{0E 4561 0F}"), state), Took(2));
  EXPECT_EQ(state.byShift, ShiftState::Double);
  // Coming from Double, the 0F at the start of the data is consumed with the match and switches
  // the state back.
  EXPECT_EQ(ZCompLit(qel, Spell("{0F 6B}"), Spell("{6B}"), state), Took(2));
  EXPECT_EQ(state.byShift, ShiftState::Single);

  // Data that goes on inside a double-byte run is read in pairs: a full-width A, not a trail byte C1.
  state.byShift = ShiftState::Double;
  EXPECT_EQ(XCompare(qel, Spell("{42C1 0F}"), Spell("{C1}"), state), Took(2));
  EXPECT_EQ(XCompare(qel, Spell("{C1C1 0F}"), Spell("{C1}"), state), kGreater);
  EXPECT_EQ(ZCompare(qel, Spell("{4562 0F 6B}"), BStr(Spell("[{6B}]")), state), kLess);
  EXPECT_EQ(state.byShift, ShiftState::Double);
}

TEST(ZCompare, MatchesElementByElement) {
  // 02 needs white space, 03 merely allows it, and 00 ends the literal: in the second row the "!"
  // behind it is not compared, so six of seven bytes are taken. Inside a run, pattern codes such
  // as FD have no special meaning.
  ExpectLiterals({
      {ASCII, "", "{00}", Took(0)},
      {ASCII, "ab  cd!", "[ab]{02}[cd]{03 00}[!]", Took(6)},
      {ASCII, "X", "{02}", kGreater},
      {ASCII, "{01}", "{02}", kLess},
      {ASCII, "ab", "[ab]{03}", Took(2)},
      {ASCII, "ab", "[ab]{02}", kLess},
      {ASCII, "a", "[ab]", kLess},
      {ASCII, "a B", "[A]{02}[b]", Took(3), kAnyCase},
      {ASCII, " ", "[{FD}]", kLess},
      {SJIS, "AB", "[{8260 8261}]", Took(2)},
      {SJIS, "{8260}", "[A][B]", kLess},
  });
}

TEST(Matching, ThreePartsPassOverAPrefix) {
  // The longest prefix that is still passed over: 1 + 127 + 1 + 5 bytes give the 134 expected
  // below, and one more n is too far.
  const std::string name(127, 'n');
  const struct {
    std::string data;
    Match expected;
  } cases[] = {
      {"<item>", Took(6)},
      {"<ns:item>!", Took(9)},
      {"<item:item>", Took(11)},
      {"item>", Took(5)},  // the leading part may be missing
      {"<nsitem>~", kGreater},
      {"x", kGreater},
      {"<ns:", kLess},
      {"<" + name + ":item>", Took(134)},
      {"<" + name + "n:item>", kGreater},
  };
  for (const auto& c : cases) {
    // The middle part is not compared with the data: it says p, yet the prefix ns is accepted.
    ExpectLiterals({{ASCII, c.data, "{06}([<])([<p:])([:])[item>]", c.expected}});
    // The row without "<" is left out for patterns, because there a missing leading part lets only
    // as much of the rest be compared as that part is long.
    if (c.data != "item>") ExpectPatterns({{ASCII, c.data, "{FA}(<)(<p:)(:)item>", c.expected}});
  }
  // The search stops at the first colon: "a:b:c" fails although a c follows the second. The prefix
  // with its colon may be absent, so "<x" still matches with one byte.
  ExpectLiterals({
      {ASCII, "a:b:c", "{06}()()([:])[c]", kGreater},
      {ASCII, "<:x", "{06}([<])()([:])", Took(2)},
      {ASCII, "<x", "{06}([<])()([:])", Took(1)},
      {ASCII, "x", "{06}([<])()([:])", Took(0)},
      {ASCII, ":x", "{06}([<])()([:])", Took(1)},
      {ASCII, "n:a b", "{06}()()([:])[a]{02}[b]", Took(5)},
      // Nothing found within reach orders as a missing leading part would, and never matches.
      {ASCII, std::string(200, 'n'), "{06}()()([:])[x]", kLess},
      {ASCII, "<" + std::string(200, 'n'), "{06}([<])()([:])[x]", kGreater},
      {ASCII, "<xy" + std::string(200, 'n'), "{06}([<])()([:])[xz]", kGreater},
  });
  // In the row with FA 05, the count reaches past the end of the pattern, which must fail without
  // reading further.
  ExpectPatterns({
      {ASCII, "ab", "{FA}(<)()(:)ax", Took(1)},  // as much of the rest as the leading part is long
      {ASCII, "<x", "{FA}(<)()(:)", Took(1)},
      {ASCII, " a", "{FA}(<)()(){FD}a", kGreater},
      {ASCII, "n:a", "{FA}(<)()(){FA}()()(:)a", Took(3)},
      {ASCII, "a", "{FA 05}a", kLess},
      {ASCII, std::string(200, 'n'), "{FA}()()(:)x", kLess},
      {ASCII, "<" + std::string(200, 'n'), "{FA}(<)()(:)x", kGreater},
      {ASCII, "<xy" + std::string(200, 'n'), "{FA}(<)()(:)xz", kGreater},
  });
  // Two-byte data is passed over a character at a time, in either byte order.
  ExpectLiterals({
      {UNICODEL, "{3C00 6E00 7300 3A00 6900 3E00}", "{06}([{3C00}])()([{3A00}])[{6900 3E00}]", Took(12)},
      {UNICODE, "{003C 006E 0073 003A 0069 003E}", "{06}([{003C}])()([{003A}])[{0069 003E}]", Took(12)},
      {UNICODEL, "{3C00 6E00 3A00 3A00 6900 3E00}", "{06}([{3C00}])()([{3A00}])[{6900 3E00}]", kGreater},
  });
  // Six characters of two bytes make the 12; a search by single bytes could stop inside a
  // character.
  ExpectPatterns(
      {{UNICODEL, "{3C00 6E00 7300 3A00 6900 3E00}", "{FA}({3C00})()({3A00}){6900 3E00}", Took(12)}});
}

TEST(YCompare, OrdersWholeTexts) {
  // Unlike XCompare, data left over counts: "ABC" sorts after "AB" instead of matching it. White
  // space is not limited to 512 characters here, and the quote code FC is compared as a plain
  // byte.
  const Case cases[] = {
      {ASCII, "", "", {}},
      {ASCII, "AB", "AB{FD}", {}},
      {ASCII, "AB", "ABC", kLess},
      {ASCII, "ABC", "AB", kGreater},
      {ASCII, "B", "ABC", kGreater},
      {ASCII, "A" + std::string(600, ' '), "A{FE}", {}},
      {ASCII, "AB", "A{FE}B", kLess},
      {ASCII, "'", "{FC}", kLess},
      {ASCII, "ab", "AB", {}, kAnyCase},
      {SJIS, "{8260 8261}", "AB", {}},
      {SJIS, "A", "{8260}B", kLess},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(YCompare(DescriptorOf(c.set), Spell(c.data), Spell(c.sought), {}, c.ignoreCase),
              c.expected.order)
        << c.data << " against " << c.sought;
  }
}

TEST(Matching, EndsOnDataThatNestsThreeParts) {
  std::string pattern;
  // Each repetition is five bytes, FA, three zero counts and an a. The final b cannot match, so a
  // matcher that tried two ways at every level would double its work 20000 times over.
  for (int i = 0; i < 20000; ++i) pattern += "{FA}()()()a";
  MatchState state;
  EXPECT_FALSE(XCompare(DescriptorOf(ASCII), Spell(std::string(100001, 'a')), Spell(pattern + "b"), state));
}

TEST(Matching, StaysWithinMalformedText) {
  // Codes, small counts, shifts and lead bytes are drawn often enough to form nearly valid
  // elements; 00 and 01 stand twice to make short counts likelier.
  const auto alphabet = Spell("{00 00 01 01 02 03 04 05 06 0E 0F 1B 20 22 24 42 61 82 8F FA FB FC FD FE}");
  // The fixed seed makes a failure repeatable.
  std::minstd_rand random(1);
  const auto garbage = [&] {
    std::vector<uint8_t> bytes(random() % 9);
    for (uint8_t& byte : bytes) byte = alphabet[random() % alphabet.size()];
    return bytes;
  };
  for (int i = 0; i < 40000; ++i) {
    const CSDESC& set = kDescriptors[random() % kBuiltInCharSets];
    const auto data = garbage(), sought = garbage();
    MatchState state;
    ASSERT_LE(XCompare(set, data, sought, state, i % 4 == 0).length, data.size());
    // The state is the one XCompare left behind, so ZCompare also starts from odd quotes and
    // shifts.
    ASSERT_LE(ZCompare(set, data, BStr(sought), state, i % 4 == 0).length, data.size());
    ASSERT_EQ(YCompare(set, sought, sought, state), 0);
    // The result is arbitrary for garbage; the call is made for the reads it performs.
    YCompare(set, data, sought, state);
  }
}

}  // namespace
}  // namespace nexapi
