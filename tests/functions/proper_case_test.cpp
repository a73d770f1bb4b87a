// PROPERCASE by the table of a single-byte set, by the routines of a multi-byte one and through Unicode.
#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

class ProperCaseRule : public RuleRig {
 protected:
  static Expr Proper(const Expr& text) { return Call(Op::PROPERCASE, text); }
};

TEST_F(ProperCaseRule, WordsBeginAtSpaces) {
  EXPECT_RULES({
      {Proper(Text("hELLO wORLD")), "Hello World"},
      {Proper(Text("o'neil")), "O'neil"},
      // Neither a digit, nor punctuation, nor a tab begins a word.
      {Proper(Text("1st")), "1St"},
      {Proper(Text("hello-world")), "Hello-world"},
      {Proper(Text("a\tb  c")), "A\tb  C"},
      {Proper(Text("")), kNone},
      {Proper(mapbuilder::None()), kNone},
  });
}

TEST_F(ProperCaseRule, SingleByteSetsByTheirTables) {
  const std::vector<mapbuilder::MapFlag> sets = {mapbuilder::MapFlag::LiteralsCarryCharset};
  const Value ebcdic = Evaluate(Proper(Text("\x81\x40\xC1\xC2", Charset::Ebcdic)), sets);
  EXPECT_EQ(Shown(ebcdic), "\xC1\x40\xC1\x82");
  EXPECT_EQ(ebcdic->charset, CharSet::EBCDIC);
  const Value latin1 = Evaluate(Proper(Text("\xE9t\xC9 \xC9T\xC9", Charset::Latin1)), sets);
  EXPECT_EQ(Shown(latin1), "\xC9t\xE9 \xC9t\xE9");
  // Letters whose other case the set lacks stay.
  EXPECT_EQ(Shown(Evaluate(Proper(Text("\xDF \xFF", Charset::Latin1)), sets)), "\xDF \xFF");
}

TEST_F(ProperCaseRule, MultiByteSetsByCharacters) {
  const Value utf8 = Evaluate(Proper(Text("\xC3\xA9lan \xC3\x89\x43OLE", Charset::Utf8)),
                              {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(Shown(utf8), "\xC3\x89lan \xC3\x89\x63ole");
}

// A text in a set of ICU comes back in UTF-16 of this machine, where a tab begins a word too.
TEST_F(ProperCaseRule, IcuSetsGiveUtf16) {
  const auto utf16 = [](std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  };
  const Value unicode =
      Evaluate(Proper(Text(utf16(u"hELLO\t\u00e9COLE"))), {mapbuilder::MapFlag::Utf16Literals});
  EXPECT_EQ(unicode->charset, CharSet::IcuUtf16LE);
  EXPECT_EQ(Shown(unicode), utf16(u"Hello\t\u00c9cole"));
  const Value utf8 = Evaluate(Proper(Text("\xC3\xA9"
                                          "COLE a",
                                          Charset::IcuUtf8)),
                              {mapbuilder::MapFlag::LiteralsCarryCharset});
  EXPECT_EQ(utf8->charset, CharSet::IcuUtf16LE);
  EXPECT_EQ(Shown(utf8), utf16(u"\u00c9cole A"));
}

}  // namespace
}  // namespace nexapi
