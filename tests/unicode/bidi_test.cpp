/*
 * Runs icuBiDiFunction over a table of settings and checks its two results: the converted text in
 * the buffer and the attributes, which the call reads and then updates in place. A last test shows
 * that the attributes change even when the text cannot be converted.
 */
#include "unicode/bidi.h"

#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

using enum BidiSetting;
using BidiTest = UnicodeFixture;

TEST_F(BidiTest, SetsAttributesAndConvertsTheText) {
  struct Case {
    BidiSetting setting;
    bool mirror;
    uint8_t shape, layout;
    Utf16View text;
    uint8_t newShape, newLayout;
    Utf16View expected;
  };
  // The brackets make mirroring visible: in the first two rows the Hebrew run is reversed, and a
  // bare reversal leaves ) before (, while mirroring swaps them back to ( before ).
  constexpr Utf16View kHebrew = u"ab \u05D0(\u05D1)\u05D2";
  constexpr Utf16View kNominal = u"\u0628\u0627 1";
  const Case cases[] = {
      {VisualOrder, false, 0, 0x01, kHebrew, 0, 0x82, u"ab \u05D2)\u05D1(\u05D0"},
      {VisualOrder, true, 0, 0x00, kHebrew, 0, 0x42, u"ab \u05D2(\u05D1)\u05D0"},
      {VisualOrder, false, 0, 0x09, kHebrew, 0, 0x8A, u"\u05D0(\u05D1)\u05D2 ba"},
      {LogicalOrder, true, 0, 0x46, kHebrew, 0, 0x45, u"ab \u05D2)\u05D1(\u05D0"},
      {VisualOrder, false, 0, 0x06, u"a(b", 0, 0x86, u"b(a"},
      {RightToLeft, true, 0, 0x06, u"a(b", 0, 0x4A, u"b)a"},
      {LeftToRight, false, 0, 0x4A, u"a(b", 0, 0x86, u"b)a"},
      // Reordered to 1, space, alef, beh, which is then shaped as if it were logical.
      {ShapingOn, false, 0x01, 0x05, kNominal, 0x05, 0x85, u"\u0661 \uFE8D\uFE8F"},
      {ShapingOn, false, 0x01, 0x01, u"\uFE8F\u0661", 0x05, 0x81, u"1\u0628"},
      // A ligature comes apart into more characters than it had.
      {ShapingOn, false, 0x01, 0x01, u"\uFEFB", 0x05, 0x81, u"\u0644\u0627"},
      {ShapingOn, false, 0x02, 0x05, u"1", 0x04, 0x85, u"1"},
      {ShapingOff, false, 0x05, 0x45, u"1", 0x03, 0x85, u"1"},
  };
  for (const Case& c : cases) {
    // The row index serves as the trace. It needs c to be a reference into the array, as the
    // address of a copy would give no index.
    SCOPED_TRACE(&c - cases);
    BidiAttrs attrs = BidiAttrs::FromBytes(c.shape, c.layout);
    Buffer out;
    EXPECT_TRUE(icuBiDiFunction(c.setting, c.mirror, attrs, In(kNativeUnicode), AsBytes(c.text), out));
    EXPECT_EQ(AsUtf16(out), c.expected);
    EXPECT_EQ(attrs, BidiAttrs::FromBytes(c.newShape, c.newLayout));
  }
}

TEST_F(BidiTest, ATextWithoutAConverterOnlyGetsTheAttributes) {
  BidiAttrs attrs;
  Buffer out;
  EXPECT_FALSE(icuBiDiFunction(VisualOrder, true, attrs, In(kAbsentSet), AsBytes("ab"), out));
  // False means only that no text was converted: the layout byte is already the one that the
  // table's second row expects for the same setting.
  EXPECT_EQ(attrs, BidiAttrs::FromBytes(0, 0x42));
}

}  // namespace
}  // namespace nexapi
