// Whether delimiters, initiators, terminators and empty literals stand at the position of the top level.
#include "validate/syntax_tests.h"

#include "validate/found_syntax.h"
#include "validate/level_syntax.h"
#include "validate/syntax_rig.h"

namespace nexapi {
namespace {

using Syntax = SyntaxRig;
using Kind = ActiveSyntax::Kind;

// What TestASO sees at the start of the data, inside levels for the groups given, outermost first.
struct AsoCase {
  std::string data;
  std::vector<std::string> groups;
  Kind kind;
  // Compared for OwnDelimiter alone; rows that expect None or Other leave it 0.
  uint32_t length = 0;
};

TEST_F(Syntax, TheActiveSyntaxAtThePositionIsTheLevelsOwnOrAnother) {
  // The same byte gives different answers by the level on top: a comma is Record's own, but with
  // Semi pushed inside Record it is Other. The length covers white space and delimiter together,
  // in bytes: two spaces and a semicolon make 3, while a space, a tab and a semicolon of two bytes
  // each make 6.
  const AsoCase cases[] = {
      {",x", {"Record"}, Kind::OwnDelimiter, 1},
      {"x,", {"Record"}, Kind::None},
      {",", {"Record", "Semi"}, Kind::Other},
      {";", {"Record", "Semi"}, Kind::OwnDelimiter, 1},
      {"  ;x", {"Record", "Spaced"}, Kind::OwnDelimiter, 3},
      // The rest of a delimiter after its optional white space is the level's own too.
      {";x", {"Record", "Spaced"}, Kind::OwnDelimiter, 1},
      // White space in front of an enclosing level's delimiter, with no list for the space at all.
      {"  ;", {"Spaced", "Record"}, Kind::Other},
      {" ,", {"Spaced", "Record"}, Kind::None},
      // A comma of a big-endian two-byte set is listed under its second byte.
      {Hex("00 2C 00 78"), {"Wide"}, Kind::OwnDelimiter, 2},
      {Hex("00 78 00 2C"), {"Wide"}, Kind::None},
      // White space is white space of the delimiter's own set: two bytes a space there, or an EBCDIC 0x40.
      {Hex("00 20 00 09 00 3B 00 78"), {"WideSpaced"}, Kind::OwnDelimiter, 6},
      {Hex("00 3B"), {"WideSpaced"}, Kind::OwnDelimiter, 2},
      {Hex("40 40 5E C1"), {"EbcdicSpaced"}, Kind::OwnDelimiter, 3},
      {Hex("20 5E"), {"EbcdicSpaced"}, Kind::None},
      {"", {"Record"}, Kind::None},
  };
  for (const AsoCase& test : cases) {
    // The data are printed with their unprintable bytes escaped, which tells the cases with zero
    // bytes apart when one fails.
    SCOPED_TRACE(testing::PrintToString(test.data));
    Start(test.data);
    // The last group pushed is the top level, whose delimiter counts as its own.
    for (const std::string& group : test.groups) Push(Named(group));
    const ActiveSyntax found = TestASO(is());
    EXPECT_EQ(found.kind, test.kind);
    if (test.kind == Kind::OwnDelimiter) {
      EXPECT_EQ(found.length, test.length);
    }
  }
}

TEST_F(Syntax, AnEqualDelimiterActiveForAnEnclosingLevelIsTheLevelsOwn) {
  IS& is = Start(",x");
  // The value has to be kept before the group is pushed, because lastComma has no default to fall
  // back on.
  KeepFoundSyntax(is, T(sep), AsBytes(","));
  Push(record);
  LS& inner = Push(lastComma);
  EXPECT_FALSE(inner.byFlags.Has(LevelFlag::ActivatedDelimiter));  // the record's equal is active
  // The inner level did not activate a delimiter itself, yet the comma counts as its own, since
  // its value equals the one that the record made active.
  const ActiveSyntax found = TestASO(is);
  EXPECT_EQ(found.kind, Kind::OwnDelimiter);
  EXPECT_EQ(found.length, 1u);
}

TEST_F(Syntax, ADelimiterOfNoDataMatchesAtTheEndOfTheData) {
  IS& is = Start("a  b");
  Push(anySpace);
  // What the white space matched before does not make it stand for data.
  Top().dwOffset = 1;
  // Offset 1 is the first of two spaces, so the match takes 2 bytes. This successful match comes
  // first on purpose, so that the checks at the end of the data run after it.
  EXPECT_EQ(TestASO(is).length, 2u);
  Top().dwOffset = 4;
  // Offset 4 is just behind the last byte. The size is determined and the end marked as seen by
  // hand, so that what follows runs with the end already known.
  is.lpCurDS->FindDataSize();
  is.lpCurDS->byFlags.Set(DSFlag::EndSeen);
  const ActiveSyntax found = TestASO(is);
  EXPECT_EQ(found.kind, Kind::OwnDelimiter);
  // At the end the match is reported with length 1 although no byte is left. The length can
  // therefore not simply be added to the offset, and the consuming test below stays at 4.
  EXPECT_EQ(found.length, 1u);
  // Consumed, it leaves the position at the end.
  EXPECT_EQ(TestDelimiter(is, T(anySpace), DelimiterTest::Consume).kind, DelimiterFound::Kind::Found);
  EXPECT_EQ(Top().dwOffset, 4u);

  // One that stands for data is not there, and not compared.
  for (const Type group : {spaced, record}) {
    // The groups stay pushed, so after the loop the levels are anySpace, spaced and record, from
    // the outside in.
    Push(group);
    EXPECT_EQ(TestDelimiter(is, T(group), DelimiterTest::Consume).kind, DelimiterFound::Kind::Absent);
  }
  // Record is on top now, and what matches at the end is the white space delimiter of the
  // enclosing anySpace, hence Other.
  EXPECT_EQ(TestASO(is).kind, Kind::Other);
}

TEST_F(Syntax, SyntaxIsFoundAcrossTheEndOfAWindow) {
  constexpr uint32_t kWindow = 1024;
  // The first semicolon is the last byte of the first window, at 1023, and the second lies at
  // 1024, so the delimiter can't be compared within one window. The initiator follows at 1025.
  IS& is = Start(std::string(kWindow - 1, 'a') + ";;<x", kWindow);
  Push(pair);
  LS& level = Top();
  level.dwOffset = kWindow - 1;
  const ActiveSyntax found = TestASO(is);
  EXPECT_EQ(found.kind, Kind::OwnDelimiter);
  EXPECT_EQ(found.length, 2u);
  level.dwOffset = kWindow + 1;
  EXPECT_TRUE(TestInitiator(is, T(tagged)));
  // One byte is consumed, from 1025 to 1026.
  EXPECT_EQ(level.dwOffset, kWindow + 2);
}

TEST_F(Syntax, ASetWithoutAConverterMakesAnotherObject) {
  IS& is = Start(",");
  LS& level = Push(record);
  // Changed after the push, since the push is what gives the level its delimiter record. The comma
  // in the data would match if the set could be read.
  table()[level.wDelim].byCharset = static_cast<CharSet>(240);  // an ICU id that names no converter
  EXPECT_EQ(TestASO(is).kind, Kind::Other);
  // The consuming test reports other syntax rather than an absent delimiter, and leaves the offset
  // where it was.
  EXPECT_EQ(TestDelimiter(is, T(record), DelimiterTest::Consume).kind, DelimiterFound::Kind::OtherSyntax);
  EXPECT_EQ(level.dwOffset, 0u);
}

TEST_F(Syntax, APeekAtTheDelimiterConsumesNothingAndSaysNothing) {
  IS& is = Start("a,b;c");
  TraceOn();
  Push(record);
  LS& level = Top();
  // The comma stands at offset 1. Peeking finds it there and the offset remains 1, where a
  // consuming test would move on to 2.
  level.dwOffset = 1;
  const DelimiterFound peeked = TestDelimiter(is, T(record), DelimiterTest::Peek);
  EXPECT_EQ(peeked.kind, DelimiterFound::Kind::Found);
  EXPECT_EQ(level.dwOffset, 1u);

  level.dwOffset = 0;
  EXPECT_EQ(TestDelimiter(is, T(record), DelimiterTest::Peek).kind, DelimiterFound::Kind::Absent);
  // The miss at offset 0 would leave a message if the test were a consuming one. The trace is read
  // last because reading closes it.
  EXPECT_EQ(Trace(), "");
}

// Data whose first byte is not the delimiter's still get the delimiter's full look at them where the window
// does not hold all of that: the look is what finds the end of the card.
TEST_F(Syntax, ADelimiterAbsentByItsFirstByteStillLooksAsFarAsItsValueCouldReach) {
  constexpr uint32_t kWindow = 1024;
  for (const DelimiterTest mode : {DelimiterTest::Peek, DelimiterTest::Consume}) {
    // Each mode starts the data anew, because the first pass has already found their end and would
    // leave nothing for the second to show.
    IS& card = Start(std::string(kWindow + 1, 'a'), kWindow);
    // From offset 1016 the window holds 8 more bytes and the data 9. The first byte is no
    // semicolon, which settles the answer, but the end is seen and the size known to be 1025 only
    // if the look goes past the window.
    Push(semi).dwOffset = kWindow - 8;
    EXPECT_EQ(TestDelimiter(card, T(semi), mode).kind, DelimiterFound::Kind::Absent);
    EXPECT_TRUE(card.lpCurDS->endSeen());
    EXPECT_EQ(card.lpCurDS->dwDataSize, kWindow + 1);
  }
}

TEST_F(Syntax, ADelimiterIsConsumedOrItsAbsenceTraced) {
  IS& is = Start("a,b;c");
  TraceOn();
  // Both groups are needed: the comma at offset 1 belongs to the enclosing record, the semicolon
  // at offset 3 to the level on top.
  Push(record);
  Push(semi);
  LS& level = Top();
  level.dwOffset = 1;
  level.byState.Set(LevelState::Limited);
  level.dwLimit = 10;
  // The enclosing group's delimiter stands there: this group's is not compared.
  EXPECT_EQ(TestDelimiter(is, T(semi), DelimiterTest::Consume).kind, DelimiterFound::Kind::OtherSyntax);
  EXPECT_EQ(level.dwOffset, 1u);

  level.dwOffset = 3;
  const DelimiterFound found = TestDelimiter(is, T(semi), DelimiterTest::Consume);
  EXPECT_EQ(found.kind, DelimiterFound::Kind::Found);
  EXPECT_EQ(found.length, 1u);
  // Consuming moves the offset behind the delimiter, from 3 to 4.
  EXPECT_EQ(level.dwOffset, 4u);

  level.dwOffset = 2;
  EXPECT_EQ(TestDelimiter(is, T(semi), DelimiterTest::Consume).kind, DelimiterFound::Kind::Absent);
  EXPECT_EQ(level.dwOffset, 2u);
  // The message quotes the data from the position tested, not from the start of the card.
  EXPECT_NE(Trace().find("\nData at offset 2 ('b;c...') does not match DELIMITER ';'\n  of TYPE X'"),
            std::string::npos);
}

TEST_F(Syntax, InitiatorsAreConsumedAndTerminatorsFollowTheContent) {
  IS& is = Start("<ab>cEnDx");
  TraceOn();
  LS& level = Top();
  level.byState.Set(LevelState::Limited);
  // A limit well above the data makes each deduction visible: the initiator takes 1 and leaves 99,
  // then two bytes of content and a terminator of 1 leave 96.
  level.dwLimit = 100;
  ASSERT_TRUE(TestInitiator(is, T(tagged)));
  EXPECT_EQ(level.dwOffset, 1u);
  EXPECT_EQ(level.wInitLen, 1u);
  EXPECT_EQ(level.dwLimit, 99u);

  DelimId expected = SetTerminator(is, T(tagged));
  // The terminator is looked for at offset plus length, here 1 + 2 = 3, where the '>' stands. The
  // offset itself stays, so the same call can be repeated below.
  level.dwLength = 2;
  ASSERT_TRUE(TestTerminator(is, T(tagged), expected));
  EXPECT_EQ(level.wTermLen, 1u);
  EXPECT_EQ(level.dwLimit, 96u);  // with the content before it
  // Content and terminator take 3 bytes, more than the 2 that are left; the limit stops at 0
  // instead of wrapping round.
  level.dwLimit = 2;
  EXPECT_TRUE(TestTerminator(is, T(tagged), expected));
  EXPECT_EQ(level.dwLimit, 0u);
  // Takes back what SetTerminator put in force, before another type's terminator is tested.
  PopSyntax(is, T(tagged));

  // The content is the 'c' at offset 4, so the terminator is compared with the three bytes 'EnD'
  // from offset 5.
  level.dwOffset = 4;
  level.dwLength = 1;
  DelimId none = 0;
  EXPECT_TRUE(TestTerminator(is, T(closed), none));  // ignoring case
  EXPECT_EQ(level.wTermLen, 3u);

  level.dwOffset = 1;
  // With no content both tests look at offset 1, where an 'a' stands, and both messages name that
  // offset.
  level.dwLength = 0;
  EXPECT_FALSE(TestInitiator(is, T(tagged)));
  EXPECT_FALSE(TestTerminator(is, T(tagged), none));
  EXPECT_EQ(level.dwOffset, 1u);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("\nData at offset 1 ('ab>cEnDx...') does not match INITIATOR '<'\n  of TYPE X'"),
            std::string::npos);
  EXPECT_NE(trace.find("\nData at offset 1 ('ab>cEnDx...') does not match TERMINATOR '>'\n  of TYPE X'"),
            std::string::npos);
}

TEST_F(Syntax, TheParentOfAGroupSpeaksOfItsMissingTerminator) {
  IS& is = Start("abcEN");
  TraceOn();
  Top().dwOffset = 1;
  // The terminator is set while the parent is still the top level, and the group's own level is
  // pushed after it.
  DelimId expected = SetTerminator(is, T(block));
  LS& level = Push(block);
  // The content 'bc' runs from offset 1 to 3. Only 'EN' is left there, so the terminator is cut
  // short by the end of the data.
  level.dwLength = 2;
  EXPECT_FALSE(TestTerminator(is, T(block), expected));
  EXPECT_EQ(is.parser.levels.depth(), 1u);
  // The group's level keeps its offset 1. The offset 3 in the message is that offset plus the
  // length 2, and it is given for level 0, the parent.
  EXPECT_EQ(level.dwOffset, 1u);
  const std::string trace = Trace();
  EXPECT_NE(trace.find("\n(Level 0: Offset 3, len 0,"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\nData at offset 3 ('EN...') does not match TERMINATOR 'END'\n  of TYPE X'"),
            std::string::npos)
      << trace;
}

TEST_F(Syntax, AtTheEndOfTheDataOnlySyntaxOfNoDataIsFound) {
  IS& is = Start("ab");
  TraceOn();
  is.lpCurDS->FindDataSize();
  is.lpCurDS->byFlags.Set(DSFlag::EndSeen);
  LS& level = Top();
  // Offset 2 is the end of the data 'ab'. An initiator of optional white space alone is found
  // there with length 0; one that also needs a '#', and an empty literal that needs a '-', are
  // not.
  level.dwOffset = 2;
  EXPECT_TRUE(TestInitiator(is, T(mayStart)));
  EXPECT_EQ(level.wInitLen, 0u);
  EXPECT_EQ(level.dwOffset, 2u);
  EXPECT_FALSE(TestInitiator(is, T(starts)));
  EXPECT_FALSE(TestEmpty(is, T(dash)));
  EXPECT_NE(Trace().find("('(end of data)...') does not match INITIATOR '<OWSP>#'"), std::string::npos);
}

TEST_F(Syntax, AnEmptyLiteralTakesTheWhiteSpaceItAsksFor) {
  IS& is = Start("-   x-x");
  LS& level = Top();
  ASSERT_TRUE(TestEmpty(is, T(dash)));
  // The hyphen and the three spaces behind it are taken together, which moves the offset to the
  // 'x' at 4.
  EXPECT_EQ(level.wInitLen, 4u);
  EXPECT_EQ(level.dwOffset, 4u);
  // A hyphen stands here too, but an 'x' follows it, and the literal asks for white space.
  level.dwOffset = 5;
  EXPECT_FALSE(TestEmpty(is, T(dash)));
  EXPECT_FALSE(TestEmpty(is, T(name)));  // has none
}

TEST_F(Syntax, ALastValueNotYetFoundIsTraced) {
  IS& is = Start("#x");
  TraceOn();
  // The data do begin with '#', but no value has been kept for sep and the initiator has no
  // default, so there is nothing to compare them with.
  EXPECT_FALSE(TestInitiator(is, T(afterSep)));
  EXPECT_NE(Trace().find("\nINITIATOR ('Sep') marked 'USELAST', not yet found: TYPE\n   X'"),
            std::string::npos);

  // With the value kept, the same call on the same data succeeds. The trace is closed by now, so
  // the rest checks results alone.
  KeepFoundSyntax(is, T(sep), AsBytes("#"));
  EXPECT_TRUE(TestInitiator(is, T(afterSep)));
  EXPECT_EQ(Top().dwOffset, 1u);

  // So does one that could take its value from a restriction list that its item does not have.
  Top().dwOffset = 0;
  EXPECT_TRUE(TestInitiator(is, T(anyInit)));
  EXPECT_EQ(Top().dwOffset, 1u);
}

TEST_F(Syntax, ADelimiterOfEachOccurrenceIsRecordedWhereItIsFirstFound) {
  IS& is = Start("a#b");
  TraceOn();
  // The delimiter's item has no restriction list, so it takes the value kept for it here; the miss
  // at offset 0 is therefore traced with the value '#'.
  KeepFoundSyntax(is, T(sep), AsBytes("#"));
  Push(anySep);
  LS& level = Top();
  EXPECT_EQ(TestDelimiter(is, T(anySep), DelimiterTest::Consume).kind, DelimiterFound::Kind::Absent);
  level.dwOffset = 1;
  const DelimiterFound found = TestDelimiter(is, T(anySep), DelimiterTest::Consume);
  EXPECT_EQ(found.kind, DelimiterFound::Kind::Found);
  EXPECT_EQ(level.dwOffset, 2u);
  EXPECT_EQ(level.dwLength, 0u);
  // The level is marked once the delimiter has been found, and the item is recorded where the '#'
  // stands, at offset 1 with length 1.
  EXPECT_TRUE(level.byFlags.Has(LevelFlag::ActivatedDelimiter));
  EXPECT_EQ(Items(), (std::vector<Recorded>{{sep.number(), 1, 1, 0, 1}}));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("\nData at offset 0 ('a#b...') does not match DELIMITER '#'"), std::string::npos);
  EXPECT_NE(trace.find("\nDELIMITER ('Sep') found; has value '#'.\n"), std::string::npos);
}

TEST_F(Syntax, ADelimiterTakesItsValueFromTheRestrictionListOfItsItem) {
  IS& is = Start("a|b");
  TraceOn();
  LS& level = Push(listedGroup);
  // The 'a' is no member of the list '#' and '|', and as no single value is known yet, the message
  // speaks of the list instead of a value.
  EXPECT_EQ(TestDelimiter(is, T(listedGroup), DelimiterTest::Consume).kind, DelimiterFound::Kind::Absent);
  level.dwOffset = 1;
  const DelimiterFound found = TestDelimiter(is, T(listedGroup), DelimiterTest::Consume);
  EXPECT_EQ(found.kind, DelimiterFound::Kind::Found);
  EXPECT_EQ(found.length, 1u);
  EXPECT_EQ(level.dwOffset, 2u);
  // The member that matched becomes the value of the level's delimiter record. The value is stored
  // with two bytes in front of the '|' itself.
  EXPECT_EQ(AsText(table()[level.wDelim].value().bytes()), std::string("\x01\x01|"));
  EXPECT_EQ(Items(), (std::vector<Recorded>{{listedSep.number(), 1, 1, 0, 1}}));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("\nData at offset 0 ('a|b') not in RESTRICTION LIST of DELIMITER TYPE\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("found; has value '|'.\n"), std::string::npos) << trace;
}

TEST_F(Syntax, ATerminatorFromARestrictionListIsRecordedWhereItStands) {
  IS& is = Start("ab#c|d");
  TraceOn();
  LS& level = Top();
  level.dwLength = 2;
  // The variable is handed on to each test below, since after a match it names the record that
  // holds the value found.
  DelimId expected = SetTerminator(is, T(listedEnd));
  ASSERT_TRUE(TestTerminator(is, T(listedEnd), expected));
  EXPECT_EQ(level.wTermLen, 1u);
  ASSERT_NE(expected, 0u);
  EXPECT_EQ(AsText(table()[expected].value().bytes()), std::string("\x01\x01#"));
  // The item is recorded at the terminator, offset 2, and not at offset 0, where the content
  // begins.
  EXPECT_EQ(Items(), (std::vector<Recorded>{{listedSep.number(), 2, 1, 0, 0}}));

  // The next occurrence takes its value into the same record.
  const uint32_t records = table().size();
  level.dwOffset = 3;
  level.dwLength = 1;
  ASSERT_TRUE(TestTerminator(is, T(listedEnd), expected));
  EXPECT_EQ(table().size(), records);
  EXPECT_EQ(AsText(table()[expected].value().bytes()), std::string("\x01\x01|"));

  // Offset 0 plus length 1 is the 'b', which is not in the list, so the value '|' found before
  // does not matter here.
  level.dwOffset = 0;
  level.dwLength = 1;
  EXPECT_FALSE(TestTerminator(is, T(listedEnd), expected));
  const std::string trace = Trace();
  EXPECT_NE(trace.find("found; has value '#'.\n"), std::string::npos) << trace;
  EXPECT_NE(trace.find("\nData at offset 1 ('b#c|d') not in RESTRICTION LIST of TERMINATOR TYPE\n"),
            std::string::npos)
      << trace;
}

TEST_F(Syntax, SyntaxIsMatchedInTheSetOfItsType) {
  // Misses are chosen to be near ones: 'xy' with only the first of the two bytes of '§', a
  // semicolon with its bytes in the wrong order, and 'xen' without its last letter. Lengths are in
  // bytes, so 'end' in UTF-16 counts 6.
  const struct {
    const char* type;
    std::string data;
    uint32_t initiator;  // the length of the initiator, or of the content before the terminator
    uint32_t found;      // 0 for none
  } cases[] = {
      {"Ebcdic", Ebcdic("ab") + Ebcdic("x"), 0, 2},
      {"Ebcdic", Ebcdic("ac"), 0, 0},
      {"Sjis", Encoded("＃ｘ", "SHIFT_JIS"), 0, 2},
      {"Sjis", Encoded("＄", "SHIFT_JIS"), 0, 0},
      {"Utf8End", "xy§", 2, 2},
      {"Utf8End", "xy\xC2", 2, 0},
      {"WideEnd", Utf16Le("x;"), 2, 2},
      {"WideEnd", Hex("78 00 00 3B"), 2, 0},
      {"IcuEnd", Encoded("xend", "UTF-16BE"), 2, 6},
      {"IcuEnd", Encoded("xen", "UTF-16BE"), 2, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(testing::PrintToString(test.data));
    Start(test.data);
    const TypeRec& type = T(Named(test.type));
    bool found = false;
    // The type decides which test runs: one with an initiator is tested at offset 0, any other by
    // its terminator behind the content.
    if (type.initiator) {
      found = TestInitiator(is(), type);
      EXPECT_EQ(Top().wInitLen, test.found);
    } else {
      // For a terminator this field is the length of the content, which puts the comparison at 0
      // plus that length, for instance at 2 behind a two-byte 'x'.
      Top().dwLength = test.initiator;
      DelimId expected = SetTerminator(is(), type);
      found = TestTerminator(is(), type, expected);
      EXPECT_EQ(Top().wTermLen, test.found);
    }
    // A found length of 0 stands for no match, so one number in the table gives both the result
    // and the length expected.
    EXPECT_EQ(found, test.found != 0);
  }
}

}  // namespace
}  // namespace nexapi
