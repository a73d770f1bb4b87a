// SQUEEZE, SUBSTITUTE, COUNTSTRING, FILLLEFT and FILLRIGHT: the same characters give the same text in every
// kind of set, whether the work is done here, by a set's routines or through Unicode.
#include "base/heap.h"
#include "mapbuilder/functions.h"
#include "mapbuilder/text.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr Squeeze(const Expr& text, const Expr& pattern) { return Call(Op::SQUEEZE, text, pattern); }
Expr CountString(const Expr& text, const Expr& pattern) { return Call(Op::COUNTSTRING, text, pattern); }

const std::vector<mapbuilder::MapFlag> kOwnSets = {mapbuilder::MapFlag::LiteralsCarryCharset};

// The count as the rule gives it: a 4-byte integer.
std::string Count(uint32_t count) { return std::string(reinterpret_cast<const char*>(&count), 4); }

struct SetCase {
  Charset set;
  const char* iconvName;
};

const SetCase kSets[] = {
    {Charset::Ascii, "ASCII"},     {Charset::Ebcdic, "IBM037"},       {Charset::Utf8, "UTF-8"},
    {Charset::Ucs2Be, "UTF-16BE"}, {Charset::Ucs2Le, "UTF-16LE"},     {Charset::Sjis, "SHIFT_JIS"},
    {Charset::IcuUtf8, "UTF-8"},   {Charset::IcuUtf16Be, "UTF-16BE"},
};

class PatternRule : public RuleRig {};

TEST_F(PatternRule, SingleByteResults) {
  EXPECT_RULES({
      {Squeeze(Text("a  b   c"), Text(" ")), "a b c"},
      {Squeeze(Text("aaaa"), Text("aa")), "aa"},
      {Squeeze(Text("aaaaa"), Text("aa")), "aaa"},
      {Squeeze(Text("xyxyzxy"), Text("xy")), "xyzxy"},
      {Squeeze(Text("abc"), mapbuilder::None()), "abc"},
      {Squeeze(mapbuilder::None(), Text("a")), kNone},
      {Substitute(Text("abcabc"), Text("b"), Text("xyz")), "axyzcaxyzc"},
      {Substitute(Text("abcabc"), Text("bc"), Text("")), "aa"},
      {Substitute(Text("abc"), Text("abc"), mapbuilder::None()), kNone},
      {Substitute(Text("abc"), Text("x"), Text("y")), "abc"},
      {Substitute(Text("abc"), mapbuilder::None(), Text("y")), "abc"},
      {Substitute(Text("aaa"), Text("aa"), Text("b")), "ba"},
      {Substitute(mapbuilder::None(), Text("a"), Text("b")), kNone},
      {CountString(Text("aaa"), Text("aa")), Count(2)},
      {CountString(Text("abcabcab"), Text("abc")), Count(2)},
      {CountString(Text("abc"), Text("x")), Count(0)},
      {CountString(Text("abc"), mapbuilder::None()), Count(0)},
      {CountString(mapbuilder::None(), Text("a")), Count(0)},
  });
}

// A pattern made at run time may hold the bytes of codes, which keep their meaning there: 254 stands for a
// run of white space. A pattern of plain bytes, found by its bytes, takes no more than they.
TEST_F(PatternRule, PatternsThatHoldCodes) {
  const Expr spaced = Text("a") + Text("\xFE");
  EXPECT_RULES({
      {Substitute(Text("a   b a-a"), spaced, Text("x")), "xb a-a"},
      {CountString(Text("a b a  a"), spaced), Count(2)},
      {Squeeze(Text("a a  a b"), spaced), "a b"},
      {Word(Text("a b a  c"), spaced, Int(-1)), "c"},
      {Word(Text("a b a  c"), spaced, Int(2)), "b "},
  });
}

// More replacements than any first guess at the room leaves nothing out.
TEST_F(PatternRule, SubstituteGrowsWithoutLimit) {
  std::string text, expected;
  for (int i = 0; i < 500; ++i) {
    text += "a.";
    expected += "<long replacement>.";
  }
  EXPECT_RULES({{Substitute(Text(text), Text("a"), Text("<long replacement>")), expected}});
}

TEST_F(PatternRule, SameCharactersInEverySet) {
  struct Case {
    enum { Squeezing, Substituting, Counting } function;
    std::string text, pattern, replacement, result;
  };
  const Case cases[] = {
      {Case::Squeezing, "a  b   c", " ", "", "a b c"},
      {Case::Squeezing, "xyxyzxy", "xy", "", "xyzxy"},
      {Case::Substituting, "abcabc", "b", "xyz", "axyzcaxyzc"},
      {Case::Substituting, "a-b-", "-", "", "ab"},
      {Case::Counting, "aaa", "aa", "", "2"},
      {Case::Counting, "abab", "b", "", "2"},
  };
  for (const SetCase& set : kSets) {
    for (const Case& c : cases) {
      const Expr text = Text(Encoded(c.text, set.iconvName), set.set);
      const Expr pattern = Text(Encoded(c.pattern, set.iconvName), set.set);
      const Expr replacement = Text(Encoded(c.replacement, set.iconvName), set.set);
      const Expr rule = c.function == Case::Squeezing      ? Squeeze(text, pattern)
                        : c.function == Case::Substituting ? Substitute(text, pattern, replacement)
                                                           : CountString(text, pattern);
      const std::string expected =
          c.function == Case::Counting ? Count(std::stoul(c.result)) : Encoded(c.result, set.iconvName);
      EXPECT_EQ(Shown(Evaluate(rule, kOwnSets)), expected)
          << set.iconvName << ' ' << c.function << " \"" << c.text << "\" by \"" << c.pattern << '"';
    }
  }
}

// Patterns and replacements in ASCII are brought into the text's set first; in UCS-2 an occurrence never
// begins in the middle of a unit.
TEST_F(PatternRule, ArgumentsOfAnotherSet) {
  for (const SetCase& set : kSets) {
    const Expr text = Text(Encoded("a--b--", set.iconvName), set.set);
    EXPECT_EQ(Shown(Evaluate(Squeeze(text, Text("-", Charset::Ascii)), kOwnSets)),
              Encoded("a-b-", set.iconvName))
        << set.iconvName;
    EXPECT_EQ(
        Shown(Evaluate(Substitute(text, Text("--", Charset::Ascii), Text("+", Charset::Ascii)), kOwnSets)),
        Encoded("a+b+", set.iconvName))
        << set.iconvName;
    EXPECT_EQ(Shown(Evaluate(CountString(text, Text("-", Charset::Ascii)), kOwnSets)), Count(4))
        << set.iconvName;
  }
  // "\u0100\u0101" is 01 00 01 01: the bytes 00 01 lie across two units.
  EXPECT_EQ(Shown(Evaluate(CountString(Text(Encoded("\u0100\u0101", "UTF-16BE"), Charset::Ucs2Be),
                                       Text(std::string("\x00\x01", 2), Charset::Ucs2Be)),
                           kOwnSets)),
            Count(0));
}

// Between sets of the ASCII and the EBCDIC families that have no routine of their own to convert, an argument
// is still brought into the text's set: its bytes would mean other characters there.
TEST_F(PatternRule, ArgumentsOfTheOtherFamily) {
  const auto qel = [](const char* text) { return Encoded(text, "IBM-939"); };
  const auto ebcdic = [](const char* text) { return Text(Encoded(text, "IBM037"), Charset::Ebcdic); };
  EXPECT_RULES(
      {
          {Squeeze(Text(qel("a--b--"), Charset::Qel), Text("-", Charset::Ascii)), qel("a-b-")},
          {FillRight(Text(qel("ab"), Charset::Qel), Text("-", Charset::Latin1), Int(4)), qel("ab--")},
          {Substitute(Text(qel("a-b"), Charset::Qel), Text("-", Charset::Ascii), Text("+", Charset::Ascii)),
           qel("a+b")},
          {CountString(Text(Encoded("a-b-", "EUC-JP"), Charset::Euc), ebcdic("-")), Count(2)},
          {FillLeft(Text(Encoded("ab", "EUC-JP"), Charset::Euc), ebcdic("*"), Int(3)),
           Encoded("*ab", "EUC-JP")},
          {Substitute(Text(Encoded("a-b", "ISO-2022-JP"), Charset::Jis), ebcdic("-"), ebcdic("+")),
           Encoded("a+b", "ISO-2022-JP")},
      },
      kOwnSets);
}

// A pattern in a set that leaves the byte order to a mark is read in its own order, by its mark or, without
// one, big-endian, and matched in the order of the text; nothing of it is copied as it stands.
TEST_F(PatternRule, PatternsMarkedForAnotherOrder) {
  const auto little = [](const char* text) { return "\xFF\xFE" + Encoded(text, "UTF-16LE"); };
  const auto big = [](const char* text) { return "\xFE\xFF" + Encoded(text, "UTF-16BE"); };
  const auto marked = [](const std::string& bytes) { return Text(bytes, Charset::IcuUtf16); };
  const Expr unmarked = Text(Encoded("x", "UTF-16BE"), Charset::IcuUtf16);
  EXPECT_RULES(
      {
          {Call(Op::TRIMLEFT, marked(little("xxab")), marked(little("x"))), little("ab")},
          {Call(Op::TRIMLEFT, marked(little("xxab")), marked(big("x"))), little("ab")},
          {Call(Op::TRIMRIGHT, marked(little("abxx")), unmarked), little("ab")},
          {Call(Op::TRIMRIGHT, marked(big("abxx")), marked(little("x"))), big("ab")},
          {CountString(marked(little("axbx")), marked(big("x"))), Count(2)},
          {CountString(marked(big("axbx")), unmarked), Count(2)},
          {Substitute(marked(little("axbx")), marked(big("x")), marked(big("-"))), little("a-b-")},
          {Substitute(marked(little("axbx")), marked(little("x")), marked(little("-"))), little("a-b-")},
          {Squeeze(marked(little("axxbx")), marked(big("x"))), little("axbx")},
          {FillLeft(marked(little("ab")), marked(big("-")), Int(3)), little("-ab")},
          {FillRight(marked(big("ab")), marked(little("-")), Int(3)), big("ab-")},
      },
      kOwnSets);
}

// In sets that shift into double-byte runs, an occurrence inside a run counts as one at its start does.
TEST_F(PatternRule, CountsInsideDoubleByteRuns) {
  const Charset icuIbm939 = static_cast<Charset>(182);  // served by ICU, shifting as QEL does
  const SetCase shifting[] = {
      {Charset::Qel, "IBM-939"}, {icuIbm939, "IBM-939"}, {Charset::Jis, "ISO-2022-JP"}};
  for (const SetCase& set : shifting) {
    const auto text = [&](const char* characters) {
      return Text(Encoded(characters, set.iconvName), set.set);
    };
    EXPECT_EQ(Shown(Evaluate(CountString(text("a\u65e5\u65e5b\u65e5"), text("\u65e5")), kOwnSets)), Count(3))
        << set.iconvName << ' ' << static_cast<int>(set.set);
    EXPECT_EQ(Shown(Evaluate(CountString(text("\u65e5\u65e5\u65e5"), text("\u65e5\u65e5")), kOwnSets)),
              Count(2))
        << set.iconvName << ' ' << static_cast<int>(set.set);
    EXPECT_EQ(Shown(Evaluate(CountString(text("a\u65e5b"), Text("b", Charset::IcuUtf8)), kOwnSets)), Count(1))
        << set.iconvName << ' ' << static_cast<int>(set.set);
  }
}

// A set that ICU has no converter for has no characters that can be told: the text comes back as it is,
// whichever side is in that set.
TEST_F(PatternRule, SetsWithoutConverter) {
  const Charset unserved = static_cast<Charset>(240);
  EXPECT_RULES(
      {
          {Squeeze(Text("aab", unserved), Text("a", Charset::Ascii)), "aab"},
          {Squeeze(Text("aab", Charset::Ascii), Text("a", unserved)), "aab"},
          {Substitute(Text("aab", unserved), Text("a", Charset::Ascii), Text("x", Charset::Ascii)), "aab"},
          {Substitute(Text("aab", Charset::Ascii), Text("a", unserved), Text("x", Charset::Ascii)), "aab"},
          {Substitute(Text("aab", Charset::Ascii), Text("a", Charset::Ascii), Text("x", unserved)), "aab"},
          {CountString(Text("aab", unserved), Text("a", Charset::Ascii)), Count(0)},
          {FillLeft(Text("ab", unserved), Text("-", Charset::Ascii), Int(4)), "ab"},
          {FillRight(Text("ab", Charset::Ascii), Text("-", unserved), Int(4)), "ab"},
      },
      kOwnSets);
}

// SUBSTITUTE matches byte for byte: a full-width letter is not the ASCII one that other comparisons take it
// for.
TEST_F(PatternRule, SubstituteIgnoresFullWidthEquivalents) {
  const std::string text = Encoded("A\uff21A", "SHIFT_JIS");
  EXPECT_EQ(Shown(Evaluate(Substitute(Text(text, Charset::Sjis), Text(Literal("A"), Charset::Sjis),
                                      Text(Encoded("b", "SHIFT_JIS"), Charset::Sjis)),
                           kOwnSets)),
            Encoded("b\uff21b", "SHIFT_JIS"));
}

// Double-byte text in QEL: replacements inside and outside a run leave the shifts well formed.
TEST_F(PatternRule, SubstituteKeepsQelShiftsWellFormed) {
  const char* qel = "IBM-930";
  const std::string text = Encoded("a\u65e5\u672cb", qel);
  EXPECT_RULES(
      {
          {Substitute(Text(text, Charset::Qel), Text(Encoded("\u672c", qel), Charset::Qel),
                      Text(Encoded("x", qel), Charset::Qel)),
           Encoded("a\u65e5xb", qel)},
          {Substitute(Text(text, Charset::Qel), Text(Encoded("b", qel), Charset::Qel),
                      Text(Encoded("\u6708", qel), Charset::Qel)),
           Encoded("a\u65e5\u672c\u6708", qel)},
          {Substitute(Text(text, Charset::Qel), Text(Encoded("\u65e5\u672c", qel), Charset::Qel),
                      mapbuilder::None()),
           Encoded("ab", qel)},
      },
      kOwnSets);
}

class FillRule : public RuleRig {};

TEST_F(FillRule, CountsAndFills) {
  EXPECT_RULES({
      {FillLeft(Text("42"), Text("0"), Int(5)), "00042"},
      {FillRight(Text("ab"), Text(" "), Int(4)), "ab  "},
      {FillLeft(Text("a"), Text("xy"), Int(3)), "xyxya"},
      {FillRight(Text("a"), Text("xy"), Int(3)), "axyxy"},
      {FillLeft(Text("abcde"), Text("0"), Int(3)), "abcde"},
      {FillLeft(Text("abcde"), Text("0"), Int(5)), "abcde"},
      {FillLeft(Text("ab"), Text("0"), Int(-5)), "000ab"},
      {FillLeft(Text("ab"), Text("0"), Decimal("4.9")), "00ab"},
      {FillLeft(Text("ab"), Text("0"), Decimal("-4.9")), "00ab"},
      {FillLeft(Text("ab"), Text("0"), Decimal("0.9")), "ab"},
      {FillLeft(Text("ab"), Text("0"), Int(0)), "ab"},
      {FillLeft(Text("ab"), Text("0"), mapbuilder::None()), "ab"},
      {FillLeft(Text("ab"), mapbuilder::None(), Int(5)), "ab"},
      {FillLeft(mapbuilder::None(), Text("0"), Int(5)), kNone},
  });
}

TEST_F(FillRule, SameCharactersInEverySet) {
  for (const SetCase& set : kSets) {
    const Expr text = Text(Encoded("ab", set.iconvName), set.set);
    const Expr fill = Text(Encoded("-", set.iconvName), set.set);
    EXPECT_EQ(Shown(Evaluate(FillLeft(text, fill, Int(4)), kOwnSets)), Encoded("--ab", set.iconvName))
        << set.iconvName;
    EXPECT_EQ(Shown(Evaluate(FillRight(text, fill, Int(3)), kOwnSets)), Encoded("ab-", set.iconvName))
        << set.iconvName;
    // A fill in ASCII is brought into the text's set.
    EXPECT_EQ(Shown(Evaluate(FillRight(text, Text("*", Charset::Ascii), Int(4)), kOwnSets)),
              Encoded("ab**", set.iconvName))
        << set.iconvName;
  }
  // Six bytes of UCS-2 are three characters; a double-byte character of Shift_JIS is one.
  EXPECT_RULES(
      {
          {FillLeft(Text(Encoded("abc", "UTF-16LE"), Charset::Ucs2Le),
                    Text(Encoded("0", "UTF-16LE"), Charset::Ucs2Le), Int(4)),
           Encoded("0abc", "UTF-16LE")},
          {FillLeft(Text(Encoded("\u65e5", "SHIFT_JIS"), Charset::Sjis),
                    Text(Encoded("0", "SHIFT_JIS"), Charset::Sjis), Int(2)),
           Encoded("0\u65e5", "SHIFT_JIS")},
      },
      kOwnSets);
}

// QEL fills join double-byte runs rather than close and reopen them.
TEST_F(FillRule, QelJoinsDoubleByteRuns) {
  const char* qel = "IBM-930";
  const Expr fill = Text(Encoded("\u672c", qel), Charset::Qel);
  EXPECT_RULES(
      {
          {FillRight(Text(Encoded("a\u65e5", qel), Charset::Qel), fill, Int(4)),
           Encoded("a\u65e5\u672c\u672c", qel)},
          {FillLeft(Text(Encoded("\u65e5a", qel), Charset::Qel), fill, Int(3)),
           Encoded("\u672c\u65e5a", qel)},
      },
      kOwnSets);
}

// A text that names its byte order by a mark keeps the mark in front, and the mark is no character: it is
// filled as the same characters without one are.
TEST_F(FillRule, ByteOrderMarkStaysInFront) {
  const struct {
    Charset set;
    std::string mark;
    const char* iconvName;
  } marked[] = {
      {Charset::IcuUtf16, "\xFF\xFE", "UTF-16LE"},
      {Charset::IcuUtf16, "\xFE\xFF", "UTF-16BE"},
      {Charset::IcuUtf32, std::string("\xFF\xFE\0\0", 4), "UTF-32LE"},
  };
  for (const auto& m : marked) {
    const Expr text = Text(m.mark + Encoded("ab", m.iconvName), m.set);
    EXPECT_EQ(Shown(Evaluate(FillLeft(text, Text("-", Charset::Ascii), Int(4)), kOwnSets)),
              m.mark + Encoded("--ab", m.iconvName))
        << m.iconvName;
    EXPECT_EQ(Shown(Evaluate(FillRight(text, Text("-", Charset::Ascii), Int(3)), kOwnSets)),
              m.mark + Encoded("ab-", m.iconvName))
        << m.iconvName;
  }
}

// A length past what a buffer can hold ends the run, as memory that cannot be had does.
TEST_F(FillRule, TooLongIsOutOfMemory) {
  try {
    const Value value = Evaluate(FillLeft(Text("a"), Text("xyz"), Int(2000000000)));
    ADD_FAILURE() << "no error";
  } catch (const OutOfMemory& failure) {
    EXPECT_EQ(failure.allocation(), Allocation::Buffer);
  }
}

// Through an output card: texts and patterns taken from an input card, and the run codes.
TEST(PatternFunctionsOnCards, ItemsAndRunCodes) {
  const struct {
    Expr (*rule)(const Expr& text, const Expr& pattern);
    const char* output;
    uint16_t code;
  } cases[] = {
      {[](const Expr& t, const Expr& p) { return Squeeze(t, p); }, "a-b-", NEX_OK},
      {[](const Expr& t, const Expr& p) { return Substitute(t, p, Text("+")); }, "a++b++", NEX_OK},
      {[](const Expr& t, const Expr& p) { return Substitute(t, p, mapbuilder::None()) + Text("."); }, "ab.",
       NEX_OK},
      {[](const Expr& t, const Expr& p) { return FillLeft(t, p, Int(8)); }, "--a--b--", NEX_OK},
      {[](const Expr& t, const Expr&) { return FillLeft(t, Text("--"), Decimal("5000000000")); }, "",
       NEX_OUT_OF_MEMORY},
  };
  for (const auto& c : cases) {
    Map map;
    const Item text = map.TextItem("Text");
    const Item pattern = map.TextItem("Pattern");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {text, pattern}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {word}), {{word, c.rule(in[text], in[pattern])}});
    const test::RunResult result = test::RunMap(map, {"a--b--,-"});
    EXPECT_EQ(result.code, c.code) << c.output;
    if (c.code == NEX_OK) {
      EXPECT_EQ(result.output(), c.output);
    } else {
      // The memory that could not be had is that of a buffer.
      EXPECT_NE(result.trace.find("Memory Error #15:"), std::string::npos) << result.trace;
    }
  }
}

// Texts, patterns and fills taken from the items of a card in a multi-byte set are no literals, so the set's
// own routines do the work; the result is written into an item of the same set.
TEST(PatternFunctionsOnCards, RoutinesOfMultiByteSets) {
  const struct {
    Charset set;
    const char* iconvName;
  } sets[] = {{Charset::Sjis, "SHIFT_JIS"}, {Charset::Euc, "EUC-JP"}, {Charset::Utf8, "UTF-8"}};
  const struct {
    Expr (*rule)(const Expr& text, const Expr& pattern, const Expr& other);
    const char* output;
  } cases[] = {
      {[](const Expr& t, const Expr& p, const Expr& o) { return Substitute(t, p, o); },
       "a\u672cb\u672c\u672cc"},
      {[](const Expr& t, const Expr& p, const Expr& o) { return Substitute(t, o, p); },
       "a\u65e5b\u65e5\u65e5c"},
      {[](const Expr& t, const Expr& p, const Expr&) { return Squeeze(t, p); }, "a\u65e5b\u65e5c"},
      {[](const Expr& t, const Expr& p, const Expr&) { return Call(Op::TRIMRIGHT, t + p + p, p); },
       "a\u65e5b\u65e5\u65e5c"},
      {[](const Expr& t, const Expr& p, const Expr&) { return Call(Op::TRIMLEFT, p + p + t, p); },
       "a\u65e5b\u65e5\u65e5c"},
      {[](const Expr&, const Expr& p, const Expr& o) { return FillLeft(o, p, Int(3)); },
       "\u65e5\u65e5\u672c"},
  };
  for (const auto& set : sets) {
    for (const auto& c : cases) {
      Map map;
      const Item text = map.TextItem("Text").In(set.set);
      const Item pattern = map.TextItem("Pattern").In(set.set);
      const Item other = map.TextItem("Other").In(set.set);
      const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {text, pattern, other}));
      map.Output("Out", map.TextItem("Word").In(set.set), c.rule(in[text], in[pattern], in[other]));
      const test::RunResult result =
          test::RunMap(map, {Encoded("a\u65e5b\u65e5\u65e5c,\u65e5,\u672c", set.iconvName)});
      EXPECT_EQ(result.code, NEX_OK) << set.iconvName << ' ' << c.output;
      EXPECT_EQ(result.output(), Encoded(c.output, set.iconvName)) << set.iconvName << ' ' << c.output;
    }
  }
}

// The same through Unicode, and through a set's routines, which are given the pattern's empty text.
TEST_F(PatternRule, EmptyOccurrencesAreNoneOnEveryPath) {
  const std::string wide = Encoded("ab", "UTF-16BE");
  EXPECT_RULES(
      {
          {Squeeze(Text("ab", Charset::IcuUtf8), Text(OptionalWhiteSpace(), Charset::IcuUtf8)), "ab"},
          {Squeeze(Text(wide, Charset::Ucs2Be), Text(OptionalWhiteSpace(), Charset::Ascii)), wide},
          {Substitute(Text("ab", Charset::IcuUtf8), Text(OptionalWhiteSpace(), Charset::IcuUtf8),
                      Text("x", Charset::IcuUtf8)),
           "ab"},
          {Substitute(Text(wide, Charset::Ucs2Be), Text(OptionalWhiteSpace(), Charset::Ascii),
                      Text("x", Charset::Ascii)),
           wide},
      },
      kOwnSets);
}

// A fill taken from a card goes behind the byte-order mark of the text it fills, into an item of that set.
TEST(PatternFunctionsOnCards, FillBehindByteOrderMark) {
  Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  const Item fill = map.TextItem("Fill");
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {fill}));
  const Item word = map.TextItem("Word").In(Charset::IcuUtf16);
  const std::string marked = "\xFF\xFE" + Encoded("ab", "UTF-16LE");
  map.Output("Out", word, FillLeft(Text(marked, Charset::IcuUtf16), in[fill], Int(4)));
  const test::RunResult result = test::RunMap(map, {"-"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "\xFF\xFE" + Encoded("--ab", "UTF-16LE"));
}

// A pattern that matches without taking a byte, the code for optional space in a pattern of an item, is no
// occurrence: the text comes back whole instead of the rule running for ever.
TEST(PatternFunctionsOnCards, EmptyOccurrencesAreNone) {
  const struct {
    Expr (*rule)(const Expr& text, const Expr& pattern);
    const char* text;
    const char* output;
  } cases[] = {
      {[](const Expr& t, const Expr& p) { return Squeeze(t, p); }, "ab", "ab"},
      {[](const Expr& t, const Expr& p) { return Substitute(t, p, Text("x")); }, "ab", "ab"},
      // Only the blank is counted, not the places between the letters.
      {[](const Expr& t, const Expr& p) { return CountString(t, p); }, "a bc", "1"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item text = map.TextItem("Text");
    const Item pattern = map.TextItem("Pattern");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {text, pattern}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {word}), {{word, c.rule(in[text], in[pattern])}});
    const test::RunResult result = test::RunMap(map, {std::string(c.text) + ",\xFD"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi
