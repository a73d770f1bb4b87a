// The table of syntax objects and its active lists, on plain values.
#include "runtime/delimiter_table.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

// Codes of a value's compiled form. A run is code 1, a length byte and that many data bytes; each
// white space code stands alone.
constexpr char kRun = 1;
constexpr char kSpace = 2;
constexpr char kOptionalSpace = 3;

// The length goes into a single byte, so the text may have at most 255 bytes. "," becomes the
// three bytes 1, 1 and ','.
std::string Counted(const std::string& text) {
  return std::string{kRun, static_cast<char>(text.size())} + text;
}

class Table : public ::testing::Test {
 protected:
  // A record with the compiled value and release character.
  DelimId Add(const std::string& value, const std::string& release = {}) {
    const DelimId id = table.GetDelimiter();
    EXPECT_TRUE(table[id].SetLiteral(BStr(AsBytes(value))));
    table[id].release.Assign(AsBytes(release));
    return id;
  }
  // Follows wNextFirst from the head of the key's list to id 0, which ends it. The bound stops a
  // list that runs in a circle after size() + 1 ids, so that the comparison fails instead of the
  // test hanging.
  std::vector<DelimId> List(uint8_t key) const {
    std::vector<DelimId> ids;
    for (DelimId id = table.FirstByKey(key); id != 0 && ids.size() <= table.size();
         id = table[id].wNextFirst) {
      ids.push_back(id);
    }
    return ids;
  }
  std::vector<DelimId> ReleaseList(uint8_t byte) const {
    std::vector<DelimId> ids;
    for (DelimId id = table.FirstByRelease(byte); id != 0 && ids.size() <= table.size();
         id = table[id].wNextRelease) {
      ids.push_back(id);
    }
    return ids;
  }
  using Ids = std::vector<DelimId>;

  DelimiterTable table;
};

TEST_F(Table, ListsAreOrderedLongestFirstAndRefuseDuplicates) {
  const DelimId one = Add(Counted(","));
  const DelimId two = Add(Counted(",,"));
  EXPECT_TRUE(table.MakeDelimActive(one));
  EXPECT_TRUE(table.MakeDelimActive(two));
  // The longer value has to be in front: a search that takes the first match would otherwise stop
  // at "," where the data holds ",,".
  EXPECT_EQ(List(','), (Ids{two, one}));

  const DelimId again = Add(Counted(","));
  EXPECT_FALSE(table.MakeDelimActive(again));
  EXPECT_FALSE(table.MakeDelimActive(one));  // itself is active already
  EXPECT_EQ(List(','), (Ids{two, one}));

  // Of equal length, the one activated last comes first; another release character is no duplicate.
  const DelimId semicolon = Add(Counted(",;"));
  const DelimId released = Add(Counted(","), "?");
  EXPECT_TRUE(table.MakeDelimActive(semicolon));
  EXPECT_TRUE(table.MakeDelimActive(released));
  // The lengths along the list are 2, 2, 1 and 1. The release character puts `released` on a
  // second list, linked through wNextRelease.
  EXPECT_EQ(List(','), (Ids{semicolon, two, released, one}));
  EXPECT_EQ(ReleaseList('?'), Ids{released});

  table.MakeDelimInactive(two);
  table.MakeDelimInactive(released);
  table.MakeDelimInactive(released);  // unlinked already
  EXPECT_EQ(List(','), (Ids{semicolon, one}));
  EXPECT_EQ(ReleaseList('?'), Ids{});
}

TEST_F(Table, ValuesAreKeyedByTheirFirstByteThatIsNotZero) {
  const DelimId wide = Add(Counted(std::string("\0,", 2)));
  EXPECT_TRUE(table.MakeDelimActive(wide));
  EXPECT_EQ(List(','), Ids{wide});
  EXPECT_EQ(table.leadNuls(), 1u);

  // Byte 3 is also the code of optional white space. Inside a run it is data, so the record
  // belongs under key 3 and not on the white space list.
  const DelimId three = Add(Counted("\3"));
  EXPECT_TRUE(table.MakeDelimActive(three));
  EXPECT_EQ(List(3), Ids{three});
  EXPECT_EQ(List(DelimiterTable::kWhiteSpaceKey), Ids{});
  table.MakeDelimInactive(three);
  EXPECT_EQ(List(3), Ids{});

  const DelimId zeros = Add(Counted(std::string(3, '\0')));
  EXPECT_TRUE(table.MakeDelimActive(zeros));
  EXPECT_EQ(List(0), Ids{zeros});
  EXPECT_EQ(table.leadNuls(), 3u);

  EXPECT_TRUE(table.MakeDelimActive(table.GetDelimiter()));  // no value: nothing to link
  EXPECT_EQ(List(0), Ids{zeros});
}

TEST_F(Table, OptionalWhiteSpaceInFrontGivesAContinuation) {
  // The white space may be absent from the data, so the delimiter must also be found by its ';'.
  // Activation therefore adds a second record with the rest of the value, links it under ';' and
  // keeps its id in wCont.
  const DelimId record = Add(std::string{kOptionalSpace} + Counted(";"));
  EXPECT_TRUE(table.MakeDelimActive(record));
  EXPECT_TRUE(table[record].byFlags.Has(DelimFlag::LeadingWhiteSpace));
  EXPECT_EQ(List(DelimiterTable::kWhiteSpaceKey), Ids{record});
  const DelimId cont = table[record].wCont;
  ASSERT_NE(cont, 0u);
  EXPECT_EQ(AsText(table[cont].value().bytes()), Counted(";"));
  EXPECT_EQ(List(';'), Ids{cont});

  table.MakeDelimInactive(record);
  EXPECT_EQ(List(DelimiterTable::kWhiteSpaceKey), Ids{});
  EXPECT_EQ(List(';'), Ids{});

  // Linked again, it reuses its continuation.
  EXPECT_TRUE(table.MakeDelimActive(record));
  EXPECT_EQ(table[record].wCont, cont);
  EXPECT_EQ(table.size(), 2u);

  // A value taken from data later begins with no white space: the record says so, and its rest goes.
  table[record].SetRun(AsBytes(";"));
  table.Relink(record);
  EXPECT_FALSE(table[record].byFlags.Has(DelimFlag::LeadingWhiteSpace));
  EXPECT_EQ(List(DelimiterTable::kWhiteSpaceKey), Ids{});
  EXPECT_EQ(List(';'), Ids{record});
  table[record].SetLiteral(BStr(AsBytes(std::string{kOptionalSpace} + Counted(";"))));
  table.Relink(record);
  EXPECT_EQ(List(';'), Ids{cont});

  // Required white space after the optional one needs no continuation; neither does a duplicate one.
  const DelimId spaced = Add(std::string{kOptionalSpace, kSpace} + Counted(":"));
  EXPECT_TRUE(table.MakeDelimActive(spaced));
  EXPECT_EQ(table[spaced].wCont, 0u);
  // This value is the bare byte without a run. It is accepted while the continuation with the
  // counted ";" is active, so the two compiled forms do not count as duplicates.
  const DelimId plain = Add(std::string{';'});
  EXPECT_TRUE(table.MakeDelimActive(plain));
  // The rest of this value equals `plain`, which is active already, so no continuation is made and
  // the activation still succeeds.
  const DelimId other = Add(std::string{kOptionalSpace, ';'});
  const uint32_t size = table.size();
  EXPECT_TRUE(table.MakeDelimActive(other));
  EXPECT_EQ(table[other].wCont, 0u);
  EXPECT_EQ(table.size(), size);
}

TEST_F(Table, ARecordIsUnlinkedFromWhereItWasLinkedAfterItsValueChanged) {
  const DelimId record = Add(Counted(","));
  EXPECT_TRUE(table.MakeDelimActive(record));
  table[record].SetRun(AsBytes("|"));
  table.Relink(record);
  EXPECT_EQ(List(','), Ids{});
  EXPECT_EQ(List('|'), Ids{record});

  // The record is still linked under '|' here. Looking for it by its present value would search
  // the '#' list and leave a stale link behind.
  table[record].SetRun(AsBytes("#"));
  table.MakeDelimInactive(record);
  EXPECT_EQ(List('|'), Ids{});
  EXPECT_EQ(List('#'), Ids{});
}

TEST_F(Table, CuttingBackUnlinksTheRecordsDropped) {
  const DelimId kept = Add(std::string{kOptionalSpace} + Counted(";"));
  const DelimId dropped = Add(Counted(","), "?");
  EXPECT_TRUE(table.MakeDelimActive(dropped));
  EXPECT_TRUE(table.MakeDelimActive(kept));  // its continuation comes after the record to be dropped
  ASSERT_EQ(table.size(), 3u);

  // The ids are 1 for kept, 2 for dropped and 3 for the continuation. Both 2 and 3 go, and a new
  // continuation for the kept record brings the size back to 2.
  table.CutBackTo(1);
  EXPECT_EQ(table.size(), 2u);  // the kept record has a continuation again
  EXPECT_EQ(List(','), Ids{});
  EXPECT_EQ(ReleaseList('?'), Ids{});
  EXPECT_EQ(List(';'), Ids{table[kept].wCont});
}

TEST_F(Table, AScopeHidesTheRecordsOfTheEnclosingOnesUntilItCloses) {
  for (int i = 0; i < 17; ++i) Add(Counted(std::string(1, static_cast<char>('a' + i))));
  EXPECT_EQ(table.size(), 17u);
  EXPECT_TRUE(table.MakeDelimActive(1));

  table.OpenScope(7);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(List('a'), Ids{});
  const DelimId inner = Add(Counted("a"));
  EXPECT_TRUE(table.MakeDelimActive(inner));  // no duplicate in sight
  // 8 is not the open scope, so the call returns false and leaves scope 7 open for the next line.
  EXPECT_FALSE(table.CloseScopeOf(8));
  EXPECT_TRUE(table.CloseScopeOf(7));
  EXPECT_EQ(table.size(), 17u);
  EXPECT_EQ(List('a'), Ids{1});
  // FindSource looks only at the scope in view: it gives record 1 here, and 0 for none in the
  // empty scope below.
  EXPECT_EQ(table.FindSource(0), 1u);

  // The next scope starts empty too.
  table.OpenScope(7);
  EXPECT_EQ(table.size(), 0u);
  EXPECT_EQ(table.FindSource(0), 0u);
  table.CloseScope();
  EXPECT_EQ(table.size(), 17u);
}

TEST(DelimValue, ValuesThatDoNotFitLeaveNone) {
  Delim record;
  // 255 is the most a length byte can hold. With its code and length the run takes 257 bytes, of
  // which 255 are matched.
  EXPECT_TRUE(record.SetRun(AsBytes(std::string(255, 'x'))));
  EXPECT_EQ(record.wLitLen, 257);
  EXPECT_EQ(record.wMatchLen, 255);
  EXPECT_FALSE(record.SetRun(AsBytes(std::string(256, 'x'))));
  EXPECT_FALSE(record.hasValue());

  std::string literal;
  while (literal.size() < Delim::kValueRoom) literal += Counted(std::string(200, 'y'));
  // Each run of 202 bytes is valid by itself; it is their sum, at kValueRoom or above, that is
  // refused.
  EXPECT_FALSE(record.SetLiteral(BStr(AsBytes(literal))));
  EXPECT_FALSE(record.hasValue());

  ReleaseChar release;
  EXPECT_TRUE(release.Assign(AsBytes("123456789")));
  EXPECT_EQ(AsText(release.bytes()), "123456789");
  EXPECT_FALSE(release.Assign(AsBytes(std::string(256, 'r'))));
  EXPECT_TRUE(release.empty());
}

}  // namespace
}  // namespace nexapi
