// TRIMLEFT, TRIMRIGHT and the LEAVE functions: the same characters give the same text in every kind of set,
// whether the work is done by the set's tables, by its routines or through Unicode.
#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr TrimLeft(const Expr& text, const Expr& pad = mapbuilder::None()) {
  return Call(Op::TRIMLEFT, text, pad);
}
Expr TrimRight(const Expr& text, const Expr& pad = mapbuilder::None()) {
  return Call(Op::TRIMRIGHT, text, pad);
}

const std::vector<mapbuilder::MapFlag> kOwnSets = {mapbuilder::MapFlag::LiteralsCarryCharset};

// A set as a rule names it and as iconv writes it.
struct SetCase {
  Charset set;
  const char* iconvName;
};

const SetCase kSets[] = {
    {Charset::Ascii, "ASCII"},     {Charset::Ebcdic, "IBM037"},       {Charset::Utf8, "UTF-8"},
    {Charset::Ucs2Be, "UTF-16BE"}, {Charset::Ucs2Le, "UTF-16LE"},     {Charset::Sjis, "SHIFT_JIS"},
    {Charset::IcuUtf8, "UTF-8"},   {Charset::IcuUtf16Be, "UTF-16BE"},
};

class TrimRule : public RuleRig {};

TEST_F(TrimRule, SpacesAndWholePads) {
  EXPECT_RULES({
      {TrimLeft(Text("  ab ")), "ab "},
      {TrimRight(Text(" ab  ")), " ab"},
      {TrimLeft(Text("   ")), kNone},
      {TrimRight(Text("   ")), kNone},
      // Only the set's space character, not a tab or a line end.
      {TrimLeft(Text("\tab")), "\tab"},
      {TrimRight(Text("ab\r\n")), "ab\r\n"},
      {TrimLeft(Text("xxxabc"), Text("x")), "abc"},
      {TrimLeft(Text("xxxabc"), Text("xx")), "xabc"},
      {TrimRight(Text("abcxyxy"), Text("xy")), "abc"},
      {TrimRight(Text("abcxyx"), Text("xy")), "abcxyx"},
      {TrimLeft(Text("xxxx"), Text("xx")), kNone},
      {TrimLeft(mapbuilder::None(), Text("x")), kNone},
      {TrimRight(Text(""), Text("x")), kNone},
  });
}

TEST_F(TrimRule, SameCharactersInEverySet) {
  struct Case {
    bool left;
    std::string text, pad, trimmed;
  };
  const Case cases[] = {
      {true, "  ab ", "", "ab "},    {false, " ab  ", "", " ab"}, {true, "xxab", "x", "ab"},
      {false, "abxyxy", "xy", "ab"}, {true, "    ", "", ""},      {false, "xyxy", "xy", ""},
  };
  for (const SetCase& set : kSets) {
    for (const Case& c : cases) {
      const Expr text = Text(Encoded(c.text, set.iconvName), set.set);
      const Expr pad = c.pad.empty() ? mapbuilder::None() : Text(Encoded(c.pad, set.iconvName), set.set);
      const Value value = Evaluate(c.left ? TrimLeft(text, pad) : TrimRight(text, pad), kOwnSets);
      EXPECT_EQ(Shown(value), c.trimmed.empty() ? kNone : Encoded(c.trimmed, set.iconvName))
          << set.iconvName << (c.left ? " TRIMLEFT \"" : " TRIMRIGHT \"") << c.text << "\" by \"" << c.pad
          << '"';
    }
  }
}

// A pad in another set is brought into the text's first, as a fragment that follows the text's byte order.
TEST_F(TrimRule, PadsOfAnotherSet) {
  for (const SetCase& set : kSets) {
    const Expr text = Text(Encoded("xxabxx", set.iconvName), set.set);
    EXPECT_EQ(Shown(Evaluate(TrimLeft(text, Text("x", Charset::Ascii)), kOwnSets)),
              Encoded("abxx", set.iconvName))
        << set.iconvName;
    EXPECT_EQ(Shown(Evaluate(TrimRight(text, Text("x", Charset::Ascii)), kOwnSets)),
              Encoded("xxab", set.iconvName))
        << set.iconvName;
  }
  EXPECT_EQ(
      Shown(Evaluate(TrimRight(Text("xxabxx", Charset::Ascii), Text(Encoded("x", "IBM037"), Charset::Ebcdic)),
                     kOwnSets)),
      "xxab");
  // A text that carries a byte-order mark keeps it, and a pad converted for it gains none.
  const std::string marked = "\xFF\xFE" + Encoded("xxab", "UTF-16LE");
  EXPECT_EQ(Shown(Evaluate(TrimLeft(Text(marked, Charset::IcuUtf16), Text("x", Charset::Ascii)), kOwnSets)),
            "\xFF\xFE" + Encoded("ab", "UTF-16LE"));
}

TEST_F(TrimRule, UnicodeSpaceInIcuSets) {
  EXPECT_RULES(
      {
          {TrimLeft(Text("\t\xE3\x80\x80"
                         "ab",
                         Charset::IcuUtf8)),
           "ab"},
          {TrimRight(Text("ab \t\n", Charset::IcuUtf8)), "ab"},
          // An ICU pad sends an ASCII text through Unicode too.
          {TrimLeft(Text("xxab", Charset::Ascii), Text("x", Charset::IcuUtf8)), "ab"},
      },
      kOwnSets);
}

// Shift_JIS by its routines: the ideographic space goes with the blank, but a literal that TRIMLEFT is given
// is trimmed of blanks alone.
TEST_F(TrimRule, ShiftJisRoutines) {
  const std::string wide = Encoded("\u3000 \u65e5\u3000", "SHIFT_JIS");
  EXPECT_EQ(Shown(Evaluate(TrimRight(Text(wide, Charset::Sjis)), kOwnSets)),
            Encoded("\u3000 \u65e5", "SHIFT_JIS"));
  EXPECT_EQ(Shown(Evaluate(TrimLeft(Text(wide, Charset::Sjis)), kOwnSets)), wide);
  EXPECT_EQ(Shown(Evaluate(TrimLeft(Text(Encoded(" \u65e5", "SHIFT_JIS"), Charset::Sjis)), kOwnSets)),
            Encoded("\u65e5", "SHIFT_JIS"));
}

// In sets that shift into double-byte runs, whole double-byte pads come off either end, and what is kept is
// a text of its own, its shifts in place.
TEST_F(TrimRule, DoubleByteRunsOfSetsThatShift) {
  const Charset icuIbm939 = static_cast<Charset>(182);  // served by ICU, shifting as QEL does
  const SetCase shifting[] = {
      {Charset::Qel, "IBM-939"}, {icuIbm939, "IBM-939"}, {Charset::Jis, "ISO-2022-JP"}};
  struct Case {
    bool left;
    std::string text, pad, trimmed;
    bool padInUtf8;
  };
  const Case cases[] = {
      {true, "\u65e5\u65e5\u672ca", "\u65e5", "\u672ca", false},
      {false, "a\u672c\u65e5\u65e5", "\u65e5", "a\u672c", false},
      {true, "\u65e5\u672c\u65e5\u672cb", "\u65e5\u672c", "b", false},
      {false, "a\u65e5\u65e5", "\u65e5", "a", true},
      {true, "\u65e5\u65e5", "\u65e5", "", false},
  };
  for (const SetCase& set : shifting) {
    for (const Case& c : cases) {
      const Expr text = Text(Encoded(c.text, set.iconvName), set.set);
      const Expr pad =
          c.padInUtf8 ? Text(c.pad, Charset::IcuUtf8) : Text(Encoded(c.pad, set.iconvName), set.set);
      const Value value = Evaluate(c.left ? TrimLeft(text, pad) : TrimRight(text, pad), kOwnSets);
      std::string trimmed = Encoded(c.trimmed, set.iconvName);
      // A part of a JIS text that needs shifts of its own goes back to single bytes by JIS-Roman.
      if (set.set == Charset::Jis) {
        for (size_t at = 0; (at = trimmed.find("\x1B(B", at)) != std::string::npos;) trimmed[at += 2] = 'J';
      }
      EXPECT_EQ(Shown(value), c.trimmed.empty() ? kNone : trimmed)
          << set.iconvName << ' ' << static_cast<int>(set.set) << (c.left ? " TRIMLEFT \"" : " TRIMRIGHT \"")
          << c.text << '"';
    }
  }
}

class LeaveRule : public RuleRig {
 protected:
  static Expr Alpha(const Expr& text) { return Call(Op::LEAVEALPHA, text); }
  static Expr Num(const Expr& text) { return Call(Op::LEAVENUM, text); }
  static Expr AlphaNum(const Expr& text) { return Call(Op::LEAVEALPHANUM, text); }
  static Expr Print(const Expr& text) { return Call(Op::LEAVEPRINT, text); }
};

TEST_F(LeaveRule, ClassesOfSingleByteSets) {
  EXPECT_RULES({
      {Num(Text("a1b2c3")), "123"},
      {Alpha(Text("a1b2c3")), "abc"},
      {Alpha(Text("123")), kNone},
      {AlphaNum(Text("a-1 b!")), "a1b"},
      {Print(Text("a b\t\r\n~")), "a b~"},
      {Num(Text("")), kNone},
      {Num(mapbuilder::None()), kNone},
  });
  EXPECT_RULES(
      {
          {AlphaNum(Text("\xC0x\xD7y\xF7\xFF"
                         "1",
                         Charset::Latin1)),
           "\xC0xy\xFF"
           "1"},
          {AlphaNum(Text("\xC0x\xD7y\xF7\xFF"
                         "1",
                         Charset::Ascii)),
           "xy1"},
          // EBCDIC by its own table, not by the values of ASCII letters.
          {Alpha(Text(Encoded("a1-B2 z", "IBM037"), Charset::Ebcdic)), Encoded("aBz", "IBM037")},
          {Num(Text(Encoded("a1-B2 z", "IBM037"), Charset::Ebcdic)), Encoded("12", "IBM037")},
      },
      kOwnSets);
}

TEST_F(LeaveRule, SameCharactersInEverySet) {
  struct Case {
    Expr (*function)(const Expr&);
    std::string kept;
  };
  const std::string text = "a-1 B\t2.";
  const Case cases[] = {{Alpha, "aB"}, {Num, "12"}, {AlphaNum, "a1B2"}, {Print, "a-1 B2."}};
  for (const SetCase& set : kSets) {
    for (const Case& c : cases) {
      const Value value = Evaluate(c.function(Text(Encoded(text, set.iconvName), set.set)), kOwnSets);
      EXPECT_EQ(Shown(value), Encoded(c.kept, set.iconvName)) << set.iconvName << " keeping " << c.kept;
    }
  }
}

// UCS-2 units count only when their other byte is 0; a multi-byte set has Unicode's letters and digits.
TEST_F(LeaveRule, WideCharacters) {
  EXPECT_RULES(
      {
          {Num(Text(Encoded("1\u0131"
                            "2",
                            "UTF-16BE"),
                    Charset::Ucs2Be)),
           Encoded("12", "UTF-16BE")},
          {Alpha(Text(Encoded("\uff11\u65e5a\uff21", "SHIFT_JIS"), Charset::Sjis)),
           Encoded("\u65e5a\uff21", "SHIFT_JIS")},
          {Num(Text(Encoded("\uff11\u65e5a", "SHIFT_JIS"), Charset::Sjis)), Encoded("\uff11", "SHIFT_JIS")},
      },
      kOwnSets);
}

// A set that ICU has no converter for has no characters that can be told, so none is dropped.
TEST_F(LeaveRule, SetWithoutConverter) {
  const Charset unserved = static_cast<Charset>(240);
  EXPECT_RULES(
      {
          {Alpha(Text("a1b", unserved)), "a1b"},
          {Num(Text("a1b", unserved)), "a1b"},
          {TrimLeft(Text(" a", unserved)), " a"},
          {TrimRight(Text("xax", Charset::Ascii), Text("x", unserved)), "xax"},
      },
      kOwnSets);
}

// A text without a set of its own is in the map's: with a Shift_JIS map, the routines of that set.
TEST_F(LeaveRule, MapsSetForTextsWithoutOne) {
  EXPECT_RULES({{Num(Text(Encoded("\uff11a\uff12", "SHIFT_JIS"))), Encoded("\uff11\uff12", "SHIFT_JIS")}},
               {mapbuilder::MapFlag::DoubleByte});
}

// Texts and pads taken from an input card: the text's bytes stay valid while the pad is fetched after them.
TEST(TextFunctionsOnCards, TrimAndLeaveItems) {
  const struct {
    Expr (*rule)(const Expr& text, const Expr& pad);
    const char* output;
  } cases[] = {
      {[](const Expr& t, const Expr& p) { return TrimLeft(t, p); }, "ab1x"},
      {[](const Expr& t, const Expr& p) { return TrimRight(t, p); }, "xxab1"},
      {[](const Expr& t, const Expr& p) { return TrimLeft(TrimRight(t, p), p) + Text("."); }, "ab1."},
      {[](const Expr& t, const Expr&) { return Call(Op::LEAVEALPHA, t); }, "xxabx"},
      {[](const Expr& t, const Expr&) { return Call(Op::LEAVENUM, t); }, "1"},
  };
  for (const auto& c : cases) {
    mapbuilder::Map map;
    const Item text = map.TextItem("Text");
    const Item pad = map.TextItem("Pad");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {text, pad}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {word}), {{word, c.rule(in[text], in[pad])}});
    const test::RunResult result = test::RunMap(map, {"xxab1x,x"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

// A long text stays where it was read while a pad far behind it in the card is fetched, even when the card's
// few small pages must be used again for the pad.
TEST(TextFunctionsOnCards, TextHeldWhileAFarPadIsRead) {
  const std::string body(3000, 'y');
  const struct {
    Expr (*rule)(const Expr& text, const Expr& pad);
    std::string output;
  } cases[] = {
      {[](const Expr& t, const Expr& p) { return TrimLeft(t, p); }, body + "xxx"},
      {[](const Expr& t, const Expr& p) { return TrimRight(t, p); }, "xxx" + body},
  };
  for (const auto& c : cases) {
    mapbuilder::Map map;
    const Item text = map.TextItem("Text");
    const Item filler = map.TextItem("Filler");
    const Item pad = map.TextItem("Pad");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {text, filler, pad}));
    map.Output("Out", map.TextItem("Word"), c.rule(in[text], in[pad]));
    const std::string row = "xxx" + body + "xxx," + std::string(2000, 'q') + ",x";
    const test::RunResult result = test::RunMap(map, {row}, {.pageSize = 256, .pages = 2});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_TRUE(result.output() == c.output) << result.output().size() << " bytes";
  }
}

// Double-byte pads trimmed from both ends of a QEL text, written into an item of that set.
TEST(TextFunctionsOnCards, DoubleBytePadsIntoQelItem) {
  mapbuilder::Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  const Item pad = map.TextItem("Pad");
  map.Input("In", map.Delimited("Row", ",", {pad}));
  const Item word = map.TextItem("Word").In(Charset::Qel);
  const Expr text = Text(Encoded("\u65e5a\u672c\u65e5\u65e5", "IBM-939"), Charset::Qel);
  const Expr doubleBytePad = Text(Encoded("\u65e5", "IBM-939"), Charset::Qel);
  map.Output("Out", word, TrimLeft(TrimRight(text, doubleBytePad), doubleBytePad));
  const test::RunResult result = test::RunMap(map, {"x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), Encoded("a\u672c", "IBM-939"));
}

}  // namespace
}  // namespace nexapi
