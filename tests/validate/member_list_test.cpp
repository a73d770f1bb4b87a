#include "validate/member_list.h"

#include "validate/validate_rig.h"

namespace nexapi {
namespace {

using namespace std::string_literals;

const std::string kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

class MemberList : public ValidateRig {
 protected:
  MemberList() {
    shortFirst = map.TextItem("ShortFirst").OneOf({"A", "AB"});
    abc = map.TextItem("Abc").OneOf({"ABC"});
    excluded = map.TextItem("Excluded").NoneOf({"X", "Y"});
    blanks = map.TextItem("Blanks").PadRight(4).OneOf({"AB"});
    atLeast4 = map.TextItem("AtLeast4").PadRight(6).Size(4, 6).OneOf({"AB"});
    zeros = map.TextItem("Zeros").PadLeft(4, "0").OneOf({"12"});
    anyCase = map.TextItem("AnyCase").OneOf({"abc"}).MembersIgnoreCase();
    maybeSpace = map.TextItem("MaybeSpace").OneOf({OptionalWhiteSpace()});
    sep = map.SyntaxItem("Sep").OneOf({"|", "||"});
    word = map.TextItem("Word").AllowedCharacters(kLetters, kLetters + "0123456789");
    wideWord =
        map.TextItem("WideWord").In(Charset::Ucs2Be).AllowedCharacters(kLetters, kLetters + "0123456789");
    wideLeWord =
        map.TextItem("WideLeWord").In(Charset::Ucs2Le).AllowedCharacters(kLetters, kLetters + "0123456789");
    ciiWord = map.TextItem("CiiWord").In(Charset::Cii).AllowedCharacters(kLetters, kLetters + "0123456789");
    icuWord = map.TextItem("IcuWord").In(Charset::IcuUtf8).Matching("[A-Z][A-Z0-9]*");
    icuName = map.TextItem("IcuName").In(Charset::IcuUtf16Be).Matching("[A-Z][a-z]+");
    below100 = map.NumberItem("Below100").InRanges({{.high = "100", .excludesHigh = true}});
    outside = map.NumberItem("Outside").OutsideRanges(
        {{.low = "10", .high = "20"}, {.low = "30", .high = "40", .excludesLow = true}});
    letters = map.TextItem("Letters").InRanges({{.low = "B", .high = "D"}});
    umlauts = map.TextItem("Umlauts").Translating({{"ae", "\xE4"}, {"oe", "\xF6"}}, {},
                                                  "abcdefghijklmnopqrstuvwxyz");
  }

  const TypeRec& T(Type type) { return is().type(type.number()); }
  DS& ds() { return *is().lpCurDS; }
  LS& Top() { return is().parser.levels.top(); }

  bool Given(Type type, ByteView data) {
    return Timing_TestMemberList(is(), ds(), T(type), data, MemberLength::Given, StoreLength::No);
  }
  // The card's own bytes at the top level's position.
  ByteView CardBytes(uint32_t length) { return ds().window().From(Top().dwOffset).first(length); }

  Type shortFirst, abc, excluded, blanks, zeros, anyCase, maybeSpace, sep, word, wideWord, wideLeWord,
      ciiWord, icuWord, icuName, below100, outside, letters, umlauts, atLeast4;
};

TEST_F(MemberList, GivenDataMustBeWhollyAMember) {
  Start("unused");
  const struct {
    Type type;
    std::string data;
    bool member;
  } cases[] = {
      {excluded, "X", false},
      {excluded, "Z", true},
      {blanks, "AB  ", true},
      {blanks, "AB X", false},
      {zeros, "0012", true},
      {zeros, "0013", false},
      {zeros, "1200", false},  // a right-justified value has its pads in front
      {anyCase, "ABC", true},
      {shortFirst, "AB", true},
      {abc, "AB", false},  // the member goes on, and these bytes are not the card's
      {word, "A1B", true},
      {word, "1AB", false},
      {wideWord, "\0A\0001"s, true},
      {wideWord, "\1A\0001"s, false},
      {wideLeWord, "A\0001\0"s, true},
      {wideLeWord, "A\1"s, false},
      {ciiWord,
       "\x23"
       "A\x23"
       "1"s,
       true},  // the code of a character is its second byte
      {ciiWord, "A\x23"s, false},
      {icuWord, "A1", true},
      {icuWord, "1A", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Given(test.type, AsBytes(test.data)), test.member) << test.data;
  }
}

// Where ICU serves the set, the item's language decides which texts are the same: by it, full-width
// letters are the letters themselves.
TEST_F(MemberList, MembersAreComparedByTheItemsLanguage) {
  Start("unused");
  constexpr CharSet kIcuShiftJis{43};
  const std::string fullWidth = "\x82\x60\x82\x61\x82\x62";
  TypeRec item = T(abc);
  item.charset = kIcuShiftJis;
  const auto test = [&](const std::string& data) {
    return Timing_TestMemberList(is(), ds(), item, AsBytes(data), MemberLength::Given, StoreLength::No);
  };
  EXPECT_TRUE(test("ABC"));
  EXPECT_FALSE(test(fullWidth));
  item.language = 1;
  EXPECT_TRUE(test(fullWidth));
  EXPECT_FALSE(test("\x82\x60\x82\x61\x82\x63"));
}

TEST_F(MemberList, RangesCompareValuesWithTheirBounds) {
  Start("unused");
  const struct {
    Type type;
    std::string data;
    bool member;
  } cases[] = {
      {below100, "99", true},     {below100, "100", false}, {below100, "-5", true}, {below100, "99.99", true},
      {below100, "100.0", false}, {outside, "15", false},   {outside, "9.5", true}, {outside, "30", true},
      {outside, "40", false},     {outside, "41", true},    {letters, "C", true},   {letters, "D", true},
      {letters, "DA", false},     {letters, "A", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Given(test.type, AsBytes(test.data)), test.member) << test.data;
  }
  EXPECT_FALSE(is().failed());
}

TEST_F(MemberList, AMemberMayMatchOnIntoTheCard) {
  Start("ABC,");
  EXPECT_TRUE(Given(abc, CardBytes(2)));
  Start("AB");
  EXPECT_FALSE(Given(abc, CardBytes(2)));
}

TEST_F(MemberList, TheFirstMemberThatMatchesDecidesTheSize) {
  const struct {
    std::string data;
    uint32_t offset;
    Type type;
    bool found;
    uint32_t length;
  } cases[] = {
      {"AB", 0, shortFirst, true, 1},
      {"xABC", 1, abc, true, 3},
      {"AB1-", 0, word, true, 3},
      {"-AB", 0, word, false, 0},
      {"AB1-", 0, icuWord, true, 3},
      // "S" alone does not match, but the expression takes "Smith".
      {"\0S\0m\0i\0t\0h\0,"s, 0, icuName, true, 10},
      {"\0S\0001"s, 0, icuName, false, 0},
      {"x", 1, maybeSpace, true, 0},     // at the end of the data, optional white space is there
      {"AB  xx", 0, atLeast4, true, 4},  // pads fill a short member up to the minimum
      {"AB x", 0, atLeast4, true, 3},
      {"     x", 0, atLeast4, true, 4},  // all pads, as many as the minimum asks for
      {"   x", 0, atLeast4, false, 0},
  };
  for (const auto& test : cases) {
    Start(test.data);
    Top().dwOffset = test.offset;
    Top().dwLength = 99;
    EXPECT_EQ(FindMemberInCard(is(), ds(), T(test.type)), test.found) << test.data;
    if (test.found) {
      EXPECT_EQ(Top().dwLength, test.length) << test.data;
    }
  }
}

TEST_F(MemberList, ASyntaxItemKeepsTheMemberItMatched) {
  Start("||x");
  ASSERT_TRUE(
      Timing_TestMemberList(is(), ds(), T(sep), CardBytes(3), MemberLength::Find, StoreLength::InTopLevel));
  EXPECT_EQ(Top().dwLength, 1U);
  EXPECT_EQ(is().parser.matchedMember, (std::vector<uint8_t>{1, 1, '|'}));
}

TEST_F(MemberList, TranslatedDataBecomesTheItemsActualContent) {
  Start("baed-");
  ASSERT_TRUE(FindMemberInCard(is(), ds(), T(umlauts)));
  EXPECT_EQ(Top().dwLength, 4U);
  EXPECT_TRUE(Top().byState.Has(LevelState::ContentWaiting));
  EXPECT_EQ(AsText(ds().actualContent.pending()),
            "b\xE4"
            "d");

  Top().byState = {};
  EXPECT_TRUE(Given(umlauts, AsBytes("xoez")));
  EXPECT_EQ(AsText(ds().actualContent.pending()), "x\xF6z");
  EXPECT_FALSE(Given(umlauts, AsBytes("xo!z")));

  // Data that needs no translation is its own content.
  Top().byState = {};
  EXPECT_TRUE(Given(umlauts, AsBytes("abc")));
  EXPECT_FALSE(Top().byState.Has(LevelState::ContentWaiting));
}

}  // namespace
}  // namespace nexapi
