// SETLOGICALORDER, SETVISUALORDER, SETORIENTATIONLTR, SETORIENTATIONRTL, SETTEXTSHAPING, SETTEXTSHAPINGOFF
// and NORMWS. Reordering follows the Unicode bidirectional algorithm: in a left-to-right paragraph a run of
// Hebrew letters is shown reversed.
#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr Visual(const Expr& text, const char* mirror = "FALSE") {
  return Call(Op::SETVISUALORDER, text, Text(mirror));
}
Expr Logical(const Expr& text, const char* mirror = "FALSE") {
  return Call(Op::SETLOGICALORDER, text, Text(mirror));
}
Expr RightToLeft(const Expr& text, const char* mirror) {
  return Call(Op::SETORIENTATIONRTL, text, Text(mirror));
}
Expr ShapingOff(const Expr& text) { return Call(Op::SETTEXTSHAPINGOFF, text); }
Expr NormWs(const Expr& text) { return Call(Op::NORMWS, text); }

const std::vector<mapbuilder::MapFlag> kSets = {mapbuilder::MapFlag::LiteralsCarryCharset};

class BidiText : public RuleRig {};

TEST_F(BidiText, OrderAndMirroringOfRightToLeftText) {
  const std::string logical = "abc \u05D0\u05D1\u05D2";
  EXPECT_RULES(
      {
          {Visual(Text(Utf16Le(logical), Charset::IcuUtf16Le)), Utf16Le("abc \u05D2\u05D1\u05D0")},
          {Visual(Text(logical, Charset::IcuUtf8)), Utf16Le("abc \u05D2\u05D1\u05D0")},
          {Visual(Text(Utf16Be(logical), Charset::Ucs2Be)), Utf16Le("abc \u05D2\u05D1\u05D0")},
          // The mark of a text that has one is read, and not kept.
          {Visual(Text("\xFE\xFF" + Utf16Be(logical), Charset::IcuUtf16)), Utf16Le("abc \u05D2\u05D1\u05D0")},
          {Visual(Text(Encoded("\uFEFF" + logical, "UTF-32LE"), static_cast<Charset>(16))),
           Utf16Le("abc \u05D2\u05D1\u05D0")},
          // Visual text that is to stay visual is reversed as a whole.
          {Visual(Visual(Text(logical, Charset::IcuUtf8))), Utf16Le("\u05D0\u05D1\u05D2 cba")},
          {RightToLeft(Visual(Text("(ab)", Charset::IcuUtf8)), "TRUE"), Utf16Le("(ba)")},
          {RightToLeft(Visual(Text("(ab)", Charset::IcuUtf8)), "FALSE"), Utf16Le(")ba(")},
          {Logical(Text("plain", Charset::IcuUtf8)), Utf16Le("plain")},
          {Visual(Text("")), kNone},
          {Visual(None()), kNone},
      },
      kSets);
}

TEST_F(BidiText, TheFunctionsSetTheAttributesOfTheirValue) {
  const Value visual = Evaluate(RightToLeft(Visual(Text("ab")), "TRUE"));
  EXPECT_EQ(visual->bidiAttrs.layout,
            Flags<BidiLayout>({BidiLayout::Visual, BidiLayout::RightToLeft, BidiLayout::Mirrored}));
  EXPECT_EQ(visual->charset, CharSet::IcuUtf16LE);
  const Value off = Evaluate(ShapingOff(Visual(Text("ab"), "TRUE")));
  EXPECT_EQ(off->bidiAttrs.shape, BidiShape::Off);
  EXPECT_EQ(off->bidiAttrs.layout, Flags<BidiLayout>({BidiLayout::Visual, BidiLayout::NotMirrored}));
  // Both before and after in visual order: reversed.
  EXPECT_EQ(Shown(off), Utf16Le("ba"));
}

TEST_F(BidiText, NormWsDropsTheWhiteSpaceBetweenTags) {
  EXPECT_RULES({
      {NormWs(Text("<a>\n  <b> x </b>\n</a>")), Utf16Le("<a><b> x </b></a>")},
      {NormWs(Text("text <a> </a> tail")), Utf16Le("text <a> </a>tail")},
      {NormWs(Text("no tags  here")), Utf16Le("no tags  here")},
      {NormWs(Text("")), kNone},
      {NormWs(None()), kNone},
  });
  EXPECT_RULES({{NormWs(Text(Ebcdic("<a> <b/> </a>"), Charset::Ebcdic)), Utf16Le("<a><b/> </a>")},
                {NormWs(Text("\xFF\xFE" + Utf16Le("<a> </a>"), Charset::IcuUtf16)), Utf16Le("<a> </a>")}},
               kSets);
  EXPECT_EQ(Evaluate(NormWs(Text("<a> </a>")))->charset, CharSet::IcuUtf16LE);
}

// Shaping applies to text whose type lets it be shaped. Left to right, letters take their presentation forms
// and European digits become Arabic-Indic ones; the digit after the letter stands left of it when shown.
TEST(BidiShaping, ShapeableTextOfACardIsShaped) {
  const struct {
    Expr (*rule)(const Expr& value);
    uint8_t shape;
    const char* output;
  } cases[] = {
      {[](const Expr& v) { return Call(Op::SETTEXTSHAPING, v); }, 0x01, "\u0661\uFE8F"},
      {[](const Expr& v) { return Call(Op::SETTEXTSHAPING, v); }, 0x00, "1\u0628"},
      {[](const Expr& v) { return Call(Op::SETTEXTSHAPINGOFF, v); }, 0x01, "1\u0628"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item value = map.TextItem("Value").In(Charset::IcuUtf8).Bidi(c.shape, 0x05);
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {value}));
    const Item word = map.TextItem("Word").In(Charset::IcuUtf8);
    map.Output("Out", map.Delimited("Words", ",", {word}), {{word, c.rule(in[value])}});
    const test::RunResult result = test::RunMap(map, {"\u06281"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi
