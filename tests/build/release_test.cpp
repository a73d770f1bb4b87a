#include "build/release.h"

#include <string>

#include "build/text_rig.h"

namespace nexapi {
namespace {

class ReleaseTest : public TextRig {
 protected:
  // Makes a syntax object active at the output position, with its release character.
  void Activate(const std::string& value, const std::string& release, CharSet set = CharSet::ASCII) {
    DelimiterTable& table = is().delims;
    const DelimId id = table.GetDelimiter();
    Delim& record = table[id];
    ASSERT_TRUE(record.SetRun(AsBytes(value)));
    record.release.Assign(AsBytes(release));
    record.byCharset = set;
    ASSERT_TRUE(table.MakeDelimActive(id));
  }
  void ActivateLiteral(const std::string& hex, const std::string& release) {
    DelimiterTable& table = is().delims;
    const DelimId id = table.GetDelimiter();
    const std::vector<uint8_t> literal = FromHex(hex);
    ASSERT_TRUE(table[id].SetLiteral(BStr(ByteView(literal))));
    table[id].release.Assign(AsBytes(release));
    table[id].byCharset = CharSet::ASCII;
    ASSERT_TRUE(table.MakeDelimActive(id));
  }

  static constexpr TextPlace kReleasing{.releaseActive = true};
};

TEST_F(ReleaseTest, ItemsOwnTerminator) {
  const Item released = map.TextItem("Released").Terminator(";").Release("?");
  const Item unreleased = map.TextItem("Unreleased").Terminator(";");
  const Item plain = map.TextItem("Plain").Release("?");
  Start();

  const TextLayout layout = Lay(released, "a;b?c");
  EXPECT_EQ(Bytes(layout.bytes), "a?;b??c");
  EXPECT_EQ(layout.releaseCount, 2u);
  EXPECT_EQ(Bytes(layout.value), "a;b?c");
  EXPECT_TRUE(layout.keepsContent);
  EXPECT_EQ(Bytes(layout.content), "a;b?c");
  EXPECT_EQ(layout.recordedLength, 5u);

  EXPECT_EQ(Bytes(Lay(unreleased, "a;b").bytes), "a;b");
  EXPECT_EQ(Lay(unreleased, "a;b").releaseCount, 0u);
  // Without a terminator of its own, an item is released only by the syntax in force.
  EXPECT_EQ(Bytes(Lay(plain, "a;b").bytes), "a;b");
}

TEST_F(ReleaseTest, ActiveSyntax) {
  const Item item = map.TextItem("Item");
  const Item wide = map.TextItem("Wide").In(Charset::Ucs2Be);
  Start();
  Activate("+", "?");

  const TextLayout layout = Lay(item, "A+B?C", CharSet::ASCII, kReleasing);
  EXPECT_EQ(Bytes(layout.bytes), "A?+B??C");
  EXPECT_EQ(layout.releaseCount, 2u);
  // Without an open group that makes a release character active, nothing is released.
  EXPECT_EQ(Bytes(Lay(item, "A+B?C").bytes), "A+B?C");

  // A two-byte unit is looked up by its first byte that is not zero.
  Activate(std::string("\0+", 2), std::string("\0?", 2), CharSet::UNICODE);
  EXPECT_EQ(HexOf(LayHex(wide, "00 41 00 2B", CharSet::UNICODE, kReleasing).bytes), "00 41 00 3F 00 2B");
}

TEST_F(ReleaseTest, LongerDelimitersAndWhiteSpace) {
  const Item item = map.TextItem("Item");
  Start();
  Activate("::", "!");
  // A delimiter of white space: one release character before a run of blanks.
  ActivateLiteral("02", "\\");
  const TextLayout layout = Lay(item, "a::b  c:d", CharSet::ASCII, kReleasing);
  EXPECT_EQ(Bytes(layout.bytes), "a!::b\\  c:d");
  EXPECT_EQ(layout.releaseCount, 2u);
}

TEST_F(ReleaseTest, ACutCharacterAtTheEndIsLeftOut) {
  const Item sjis = map.TextItem("Sjis").In(Charset::Sjis);
  Start();
  Activate("+", "?");
  const TextLayout layout = LayHex(sjis, "41 2B 83", CharSet::SJIS, kReleasing);
  EXPECT_EQ(HexOf(layout.bytes), "41 3F 2B");
  EXPECT_EQ(layout.recordedLength, 2u);
}

}  // namespace
}  // namespace nexapi
