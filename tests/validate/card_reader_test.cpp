#include "validate/card_reader.h"

#include "validate/validate_rig.h"

namespace nexapi {
namespace {

using CardReader = ValidateRig;

constexpr uint32_t kWindow = 256;

TEST_F(CardReader, SkipsWhiteSpaceUpToTheNextCharacterButNeverPastTheData) {
  const std::string ideographicSpace = "\xE3\x80\x80";
  const struct {
    std::string data;
    uint32_t from;
    CharSet set;
    uint32_t to;
  } cases[] = {
      {"  \t\r\nx", 0, CharSet::ASCII, 5},
      {"x  ", 1, CharSet::ASCII, 3},
      {"     ", 2, CharSet::ASCII, 5},
      {"\x40\x40\x05\xA7", 0, CharSet::EBCDIC, 3},
      {"  ", 0, CharSet::EBCDIC, 0},
      // Two bytes a character, in either order: a blank's zero byte is no character of its own.
      {std::string("\0 \0\t\0x", 6), 0, CharSet::UNICODE, 4},
      {std::string(" \0\t\0x\0", 6), 0, CharSet::UNICODEL, 4},
      {std::string("\0x\0 ", 4), 0, CharSet::UNICODE, 0},
      {std::string(" \0 \0", 4), 0, CharSet::UNICODEL, 4},
      // Across the end of the first window, and of later ones.
      {"x" + std::string(600, ' ') + "y", 1, CharSet::ASCII, 601},
      {std::string(kWindow - 1, 'x') + ideographicSpace + " y", kWindow - 1, CharSet::IcuUtf8, kWindow + 3},
      {ideographicSpace + "\xE3\x80", 0, CharSet::IcuUtf8, 3},
  };
  for (const auto& test : cases) {
    IS& is = Start(test.data, kWindow);
    TypeRec group;
    group.charset = test.set;
    is.parser.levels.top().dwOffset = test.from;
    IgnoreWhiteSpace(is, group);
    EXPECT_EQ(is.parser.levels.top().dwOffset, test.to) << test.data.substr(0, 10);
    EXPECT_FALSE(is.failed());
  }
}

// Once the end of the data has been seen, the parser may go back far before the window.
TEST_F(CardReader, SkipsWhiteSpaceBeforeTheWindowAWindowAtATime) {
  const std::string data = "x" + std::string(8 * kWindow, ' ') + "y";
  IS& is = Start(data, kWindow);
  TypeRec group;
  group.charset = CharSet::ASCII;
  for (int pass = 0; pass < 2; ++pass) {
    is.parser.levels.top().dwOffset = 1;
    IgnoreWhiteSpace(is, group);
    EXPECT_EQ(is.parser.levels.top().dwOffset, data.size() - 1) << pass;
    EXPECT_TRUE(is.lpCurDS->endSeen());
  }
  for (const test::RecordedCall& read : runner->host().Calls(test::HostCall::Read, "in")) {
    EXPECT_LE(read.amount, kWindow);
  }
}

TEST_F(CardReader, RefillsFromThePositionOfTheTopLevel) {
  const std::string data = std::string(kWindow, 'a') + std::string(kWindow, 'b') + "cc";
  IS& is = Start(data, kWindow);
  DS& ds = *is.lpCurDS;
  is.parser.levels.top().dwOffset = 100;
  ReadMoreData(is);
  EXPECT_EQ(ds.window().start(), 100u);
  EXPECT_EQ(AsText(ds.window().From(100)), data.substr(100, kWindow));
  EXPECT_FALSE(ds.endSeen());

  is.parser.levels.top().dwOffset = 2 * kWindow - 10;
  ReadMoreData(is);
  EXPECT_EQ(AsText(ds.window().From(ds.window().start())), data.substr(2 * kWindow - 10));
  EXPECT_TRUE(ds.endSeen());
  EXPECT_EQ(ds.dwDataSize, data.size());

  // The host fails the next read: the run ends with what was read as the data.
  IS& failing = Start(data, kWindow);
  runner->host().FailNth(test::HostCall::Read, 1, "in");
  failing.parser.levels.top().dwOffset = 10;
  try {
    ReadMoreData(failing);
    ADD_FAILURE();
  } catch (const FatalError&) {
  }
  EXPECT_EQ(failing.error.wError, RunCode::InputFailed);
  EXPECT_TRUE(failing.lpCurDS->endSeen());
  EXPECT_EQ(failing.lpCurDS->dwDataSize, kWindow);
}

TEST_F(CardReader, GivesTheValueOfAFoundItemAsAnOperand) {
  IS& is = Start("Alpha,  12.5,Gamma");
  is.parser.levels.Push();
  Describe(0, 5);
  Found(name);
  LS& level = Describe(6, 6);
  level.dwItemOffset = 8;
  level.dwItemSize = 4;
  Found(amount);
  Describe(13, 5, VSTATUS::WrongSize);
  Found(name);
  is.parser.levels.Pop();
  Describe(0, 18);
  Found(record);
  DS& ds = *is.lpCurDS;

  const struct {
    DIADDR item;
    Flags<OperandFlag> flags;
    std::string_view data;
  } cases[] = {
      {DIADDR(0, 1), {OperandFlag::FromCard, OperandFlag::Value}, "Alpha"},
      {DIADDR(0, 2),
       {OperandFlag::FromCard, OperandFlag::Value, OperandFlag::Numeric, OperandFlag::RightJustified},
       "12.5"},
      {DIADDR(0, 4), OperandFlag::FromCard, "Alpha,  12.5,Gamma"},
  };
  for (const auto& test : cases) {
    const Value value = OperandOfItem(is, ds, test.item);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->flags, test.flags) << test.data;
    EXPECT_EQ(value->form, Form::Text);
    EXPECT_EQ(value->diaddr, test.item);
    EXPECT_EQ(AsText(is.GetDataPtr(*value)), test.data);
  }
  const Value amountValue = OperandOfItem(is, ds, DIADDR(0, 2));
  EXPECT_EQ(amountValue->itemClass, ItemClass::Number);
  EXPECT_EQ(amountValue->charset, CharSet::ASCII);

  // Not there, and invalid.
  EXPECT_FALSE(OperandOfItem(is, ds, DIADDR(0, 5)));
  EXPECT_FALSE(OperandOfItem(is, ds, DIADDR(0, 3)));
}

}  // namespace
}  // namespace nexapi
