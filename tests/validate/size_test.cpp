#include "validate/item_size.h"
#include "validate/level_syntax.h"
#include "validate/levels.h"
#include "validate/validate_rig.h"

namespace nexapi {
namespace {

using namespace std::string_literals;

// The smallest page that the map's types allow.
constexpr uint32_t kSmallWindow = 1024;

class ItemSizes : public ValidateRig {
 protected:
  ItemSizes() {
    released = map.Delimited("Released", ",", {name}).Release("?");
    quoted = map.TextItem("Quoted").Initiator("\"").Terminator("\"").Release("\\");
    wideName = map.TextItem("WideName").In(Charset::Ucs2Be);
    wide = map.Delimited("Wide", Hex("00 2C"), {wideName});
    icuQuoted = map.TextItem("IcuQuoted")
                    .In(Charset::IcuUtf16Be)
                    .Initiator(Hex("00 22"))
                    .Terminator(Hex("00 22"))
                    .Release(Hex("00 5C"));
    icuName = map.TextItem("IcuName").In(Charset::IcuUtf16Be);
    icuWide = map.Delimited("IcuWide", Hex("00 2C"), {icuName}).Release(Hex("00 3F"));
    sep = map.SyntaxItem("Sep").OneOf({"|", "#"});
    lastEnd = map.TextItem("LastEnd").Initiator("<").Terminator(LastValueOf(sep));
    lastOrHash = map.TextItem("LastOrHash").Initiator("<").Terminator(LastValueOf(sep, "#"));
    anyEnd = map.TextItem("AnyEnd").Initiator("<").Terminator(AnyValueOf(sep));
    anyEndSized = map.TextItem("AnyEndSized").Initiator("<").Terminator(AnyValueOf(sep)).Size(0, 10);
    umlauts = map.TextItem("Umlauts").Translating({{"ae", "\xE4"}}, {}, "abcdefghijklmnopqrstuvwxyz");
    pair = map.Delimited("Pair", ";;", {name});
    code = map.TextItem("Code").OneOf({"AB", "XYZ"});
    quotedSjis = map.TextItem("QuotedSjis").In(Charset::Sjis).Initiator("\"").Terminator("\"").Release("\\");
  }

  const TypeRec& T(Type type) { return is().type(type.number()); }
  LS& Top() { return is().parser.levels.top(); }
  DS& ds() { return *is().lpCurDS; }
  std::string Content() { return std::string(AsText(ds().actualContent.pending())); }

  // The item at the offset, inside a level of the group.
  uint32_t SearchIn(Type group, const TypeRec& item, uint32_t offset = 0, uint32_t maximum = 0,
                    StopAtMaxChars stop = StopAtMaxChars::No) {
    PushLS(is(), T(group));
    Top().dwOffset = offset;
    return Timing_FindDSize(is(), item, maximum, stop);
  }
  // An item with an initiator, whose data begin at the offset.
  uint32_t SearchEnclosed(Type item, uint32_t offset) {
    SetTerminator(is(), T(item));
    Top().dwOffset = offset;
    return Timing_FindDSize(is(), T(item), 0, StopAtMaxChars::No);
  }
  TypeRec Name() { return T(name); }

  Type pair, quotedSjis, released, quoted, wideName, wide, icuName, icuWide, icuQuoted, sep, lastEnd,
      lastOrHash, anyEnd, anyEndSized, umlauts, code;
};

TEST_F(ItemSizes, ReleaseCharactersAreTakenOutOfTheContent) {
  const struct {
    std::string data;
    uint32_t content;
    uint32_t span;
    std::string actual;  // empty when the content is the data
  } cases[] = {
      {"AB?,C,D", 4, 5, "AB,C"}, {"A??B,", 3, 4, "A?B"},
      {"A?B,", 2, 3, "AB"},  // releasing nothing, it is dropped
      {"AB,C", 2, 2, ""},        {"AB", 2, 2, ""},
  };
  for (const auto& test : cases) {
    Start(test.data);
    EXPECT_EQ(SearchIn(released, Name()), test.content) << test.data;
    EXPECT_EQ(Top().dwLength, test.span) << test.data;
    EXPECT_EQ(Top().dwChars, test.content) << test.data;
    EXPECT_EQ(Top().byState.Has(LevelState::ContentWaiting), !test.actual.empty()) << test.data;
    if (!test.actual.empty()) {
      EXPECT_EQ(Content(), test.actual) << test.data;
    }
  }
}

TEST_F(ItemSizes, WhereAWindowEndsChangesNothing) {
  const std::string before(kSmallWindow - 1, 'x');
  for (const uint32_t window : {kSmallWindow, 8 * kSmallWindow}) {
    Start(before + "?,yz,rest", window);
    EXPECT_EQ(SearchIn(released, Name()), kSmallWindow + 2) << window;
    EXPECT_EQ(Top().dwLength, kSmallWindow + 3) << window;
    EXPECT_EQ(Content(), before + ",yz") << window;

    Start(before + ";x;;", window);
    EXPECT_EQ(SearchIn(pair, Name()), kSmallWindow + 1) << window;
  }
}

// Ordinary bytes are taken in runs; a run ends at any byte that may begin a syntax object, and at the
// caller's maximum, whatever stands there.
TEST_F(ItemSizes, ARunOfOrdinaryBytesEndsWhereSyntaxMayBegin) {
  const struct {
    Type group;
    std::string data;
    uint32_t maximum;
    uint32_t content;
    uint32_t span;
  } cases[] = {
      {wide, "ab\0,cd"s, 0, 2, 2},      // a value of another set that begins with a zero byte
      {released, "ab\0c,d"s, 0, 4, 4},  // a zero byte that begins nothing is content
      {released, "abcd,e", 3, 3, 3},    // the maximum ends a run
      {released, "ab,cd", 3, 2, 2},
  };
  for (const auto& test : cases) {
    Start(test.data);
    EXPECT_EQ(SearchIn(test.group, Name(), 0, test.maximum), test.content) << test.data;
    EXPECT_EQ(Top().dwLength, test.span) << test.data;
  }
}

TEST_F(ItemSizes, AnEnclosedItemSeesOnlyItsOwnTerminatorAndReleaseCharacter) {
  Start("\"ab\\\"c\"rest");
  EXPECT_EQ(SearchEnclosed(quoted, 1), 4U);
  EXPECT_EQ(Top().dwLength, 5U);
  EXPECT_EQ(Content(), "ab\"c");

  // In front of an ordinary character, the release character is content.
  Start("\"a\\b,c\"");
  PushLS(is(), T(released));
  EXPECT_EQ(SearchEnclosed(quoted, 1), 5U);
  EXPECT_FALSE(Top().byState.Has(LevelState::ContentWaiting));

  // Two bytes a character, the first of them zero.
  Start("\0\"\0a\0\\\0\"\0b\0\""s);
  EXPECT_EQ(SearchEnclosed(icuQuoted, 2), 6U);
  EXPECT_EQ(Top().dwLength, 8U);
  EXPECT_EQ(Content(), "\0a\0\"\0b"s);
}

// The second byte of a Shift_JIS character may be the backslash, which releases nothing there.
TEST_F(ItemSizes, TheSearchStepsOverWholeCharacters) {
  Start("\"\x83\x5C\\\"a\"");
  EXPECT_EQ(SearchEnclosed(quotedSjis, 1), 4U);
  EXPECT_EQ(Top().dwLength, 5U);
  EXPECT_EQ(Content(), "\x83\x5C\"a");

  // A shift that closes the characters taken belongs to the item.
  Start("\x0E\x42\xC1\x42\xC2\x0F\x6B");
  TypeRec item = Name();
  item.charset = CharSet::QEL;
  item.maxChars = 2;
  EXPECT_EQ(SearchIn(record, item, 0, 0, StopAtMaxChars::Yes), 6U);
  EXPECT_EQ(Top().dwChars, 2U);
}

// In a set that ICU reads with shifts, the bytes of a double-byte character are no syntax: its second byte
// here is the comma.
TEST_F(ItemSizes, AnIcuSetWithShiftsIsReadInItsState) {
  constexpr auto kIso2022Jp = static_cast<CharSet>(128);
  const std::string text = Encoded("x\u4E82y,z", "ISO-2022-JP");
  ASSERT_NE(text.find("P,"), std::string::npos);
  Start(text);
  TypeRec item = Name();
  item.charset = kIso2022Jp;
  EXPECT_EQ(SearchIn(released, item), text.find(",z"));
}

TEST_F(ItemSizes, AValueThatBeginsWithZeroBytesIsFoundFromTheFirst) {
  Start("\0A\0B\0,\0C"s);
  EXPECT_EQ(SearchIn(wide, T(wideName)), 4U);
  // The same in a set that ICU serves, with a release character of two bytes.
  Start("\0A\0?\0,\0B\0,\0C"s);
  EXPECT_EQ(SearchIn(icuWide, T(icuName)), 6U);
  EXPECT_EQ(Top().dwLength, 8U);
  EXPECT_EQ(Content(), "\0A\0,\0B"s);
}

TEST_F(ItemSizes, TheValueLastFoundEndsTheItem) {
  Start("<a#b|c");
  DelimiterTable& table = is().delims;
  const DelimId found = table.GetDelimiter();
  table[found].wSource = sep.number();
  table[found].SetRun(AsBytes("|"));
  Top().dwOffset = 1;
  EXPECT_EQ(Timing_FindDSize(is(), T(lastEnd), 0, StopAtMaxChars::No), 3U);
}

// A syntax item whose value is not known yet ends an item at any member of its list.
TEST_F(ItemSizes, AMemberOfASyntaxItemsListEndsTheItem) {
  Start("ab#cd|e");
  DelimiterTable& table = is().delims;
  table[table.GetDelimiter()].wSource = sep.number();
  EXPECT_EQ(SearchIn(record, Name()), 2U);
  EXPECT_EQ(Top().dwLength, 2U);
  EXPECT_EQ(Top().dwChars, 2U);
}

TEST_F(ItemSizes, ALastValueNeverFoundFallsBackOnItsDefaultOrEndsNothing) {
  Start("<a#b|c");
  EXPECT_EQ(SearchEnclosed(lastOrHash, 1), 1U);

  Start("<abc|");
  is().options.szTraceFile = "trace";
  is().trace.Switch(TraceFlag::Validation, true);
  EXPECT_EQ(SearchEnclosed(lastEnd, 1), 0U);
  EXPECT_FALSE(is().failed());
  is().trace.hTrace.Close();
  EXPECT_NE(runner->host().files["trace"].find("marked 'USELAST', not yet found"), std::string::npos);
}

TEST_F(ItemSizes, AnyMemberOfTheTerminatorsListEndsTheItemAndBecomesItsValue) {
  Start("<ab#cd|");
  EXPECT_EQ(SearchEnclosed(anyEnd, 1), 2U);
  EXPECT_EQ(Top().wTermLen, 1U);
  const DelimId terminator = is().delims.FindSource(sep.number());
  ASSERT_NE(terminator, 0U);
  EXPECT_EQ(AsText(is().delims[terminator].value().SoleRun().value_or(ByteView())), "#");

  // By the item's language a full-width number sign is the sign itself.
  Start(
      "<ab\x81\x94"
      "cd|");
  TypeRec sjis = T(anyEnd);
  sjis.charset = CharSet{43};
  SetTerminator(is(), sjis);
  Top().dwOffset = 1;
  EXPECT_EQ(Timing_FindDSize(is(), sjis, 0, StopAtMaxChars::No), 6U);
  sjis.language = 1;
  EXPECT_EQ(Timing_FindDSize(is(), sjis, 0, StopAtMaxChars::No), 2U);

  const std::string noMember = "<" + std::string(40, 'x');
  Start(noMember);
  EXPECT_EQ(SearchEnclosed(anyEndSized, 1), 0U);
  EXPECT_EQ(Top().dwLength, 0U);
  Start(noMember);
  EXPECT_EQ(SearchEnclosed(anyEnd, 1), 40U);
}

TEST_F(ItemSizes, TheSizeBoundsTheScan) {
  const struct {
    uint16_t maxSize;
    uint16_t fixedSize;
    uint32_t window;
    uint32_t found;
  } cases[] = {
      {10, 0, kSmallWindow, 32},  {0, 16, kSmallWindow, 32},      {20, 0, kSmallWindow, 40},
      {17, 0, kSmallWindow, 34},  {0, 0, 4 * kSmallWindow, 3000},  // to the end of the data, once it is known
      {0, 0, kSmallWindow, 3000},                                  // and reading on while it is not
  };
  for (const auto& test : cases) {
    Start(std::string(3000, 'x'), test.window);
    TypeRec item = Name();
    item.maxSize = test.maxSize;
    item.fixedSize = test.fixedSize;
    EXPECT_EQ(SearchIn(record, item), test.found) << test.maxSize << " " << test.fixedSize;
  }
}

TEST_F(ItemSizes, TheCallersMaximumAndTheMostCharactersStopTheSearch) {
  Start("aebcdefgh");
  EXPECT_EQ(SearchIn(record, Name(), 0, 5), 5U);
  // A sequence of two bytes that becomes one lets the item take one byte more.
  Start("aebcdefgh");
  EXPECT_EQ(SearchIn(record, T(umlauts), 0, 5), 6U);

  Start("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  TypeRec item = Name();
  item.charset = CharSet::UTF8;
  item.maxChars = 3;
  EXPECT_EQ(SearchIn(record, item, 0, 0, StopAtMaxChars::Yes), 6U);
  EXPECT_EQ(Top().dwChars, 3U);

  Start("abcdefgh");
  item.charset = CharSet::ASCII;
  EXPECT_EQ(SearchIn(record, item, 0, 0, StopAtMaxChars::Yes), 3U);
  EXPECT_EQ(Top().dwChars, 3U);
}

TEST_F(ItemSizes, SizesThatTheDataAllow) {
  const struct {
    std::string data;
    uint32_t offset;
    uint16_t minSize, fixedSize, maxSize;
    uint32_t size;
  } cases[] = {
      {"hello world", 6, 0, 0, 0, 5},     // all that is left
      {"hello world", 0, 4, 4, 0, 4},     // a fixed size
      {"hel", 0, 8, 8, 0, 3},             // that the data end before
      {"hello world!", 0, 0, 0, 20, 12},  // a largest size beyond the data
      {"hello world", 0, 0, 0, 5, 5},
  };
  for (const auto& test : cases) {
    Start(test.data);
    TypeRec item = Name();
    item.minSize = test.minSize;
    item.fixedSize = test.fixedSize;
    item.maxSize = test.maxSize;
    Top().dwOffset = test.offset;
    EXPECT_EQ(GetItemSize(is(), item, {}), test.size) << test.data;
  }
}

// Without syntax in force an item without a size takes the rest of the data; with it, the search decides.
TEST_F(ItemSizes, SyntaxInForceEndsAnItemWithoutASize) {
  Start("ab,cd");
  EXPECT_EQ(GetItemSize(is(), T(name), {}), 5U);
  PushLS(is(), T(released));
  EXPECT_EQ(GetItemSize(is(), T(name), {}), 2U);
}

TEST_F(ItemSizes, ABinaryItemStopsAtTheEndOfTheData) {
  Start(std::string(100, 'x'));
  TypeRec item = Name();
  item.fixedSize = 10;
  Top().byKind.Set(LevelKind::BinaryItem);
  Top().dwOffset = 95;
  EXPECT_EQ(GetItemSize(is(), item, {}), 5U);
  Top().dwOffset = 50;
  EXPECT_EQ(GetItemSize(is(), item, {}), 10U);
}

TEST_F(ItemSizes, ALargestSizeInCharactersIsMeasuredInTheItemsSet) {
  Start(
      "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
      "abcdef");
  TypeRec item = Name();
  item.charset = CharSet::UTF8;
  item.maxSize = 5;
  item.sizeFlags = SizeUnit::Characters;
  EXPECT_EQ(GetItemSize(is(), item, {}), 9U);
  EXPECT_EQ(Top().dwChars, 5U);
}

// The characters of an item are those of the bytes it takes, however many its limits allow, so that a
// test of the limits sees them all; only the rest of the data is counted no further than the most.
TEST_F(ItemSizes, TheCharactersOfASizedItemAreCountedInItsSet) {
  const struct {
    std::string data;
    uint16_t minChars, maxChars, maxSize;
    uint32_t size, chars;
  } cases[] = {
      {"abcdefghij", 0, 3, 10, 10, 10},
      {"h\xC3\xA9llo", 2, 0, 0, 6, 5},
      {"h\xC3\xA9llo", 0, 3, 0, 6, 3},
      {"h\xC3\xA9llo world", 2, 0, 8, 8, 7},
  };
  for (const auto& test : cases) {
    Start(test.data);
    TypeRec item = Name();
    item.charset = CharSet::UTF8;
    item.minChars = test.minChars;
    item.maxChars = test.maxChars;
    item.maxSize = test.maxSize;
    EXPECT_EQ(GetItemSize(is(), item, {}), test.size) << test.data;
    EXPECT_EQ(Top().dwChars, test.chars) << test.data;
  }
}

TEST_F(ItemSizes, TheMemberOfARestrictionListMeasuresAnImplicitItem) {
  Start("XYZW,");
  Top().byKind.Set(LevelKind::Implicit);
  EXPECT_EQ(GetItemSize(is(), T(code), {}), 3U);
  // Where the item ends at syntax, the syntax decides.
  Start("XYZW,");
  PushLS(is(), T(released));
  EXPECT_EQ(GetItemSize(is(), T(code), ParseFlag::EndsAtSyntax), 4U);
}

}  // namespace
}  // namespace nexapi
