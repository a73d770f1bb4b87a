// HEXTEXTTOSTREAM, STREAMTOHEXTEXT, TEXTTOBASE64, BASE64TOTEXT, TEXTTOQUOTED and QUTOEDTOTEXT. Expected
// texts come from Python's binascii, base64 and quopri, but for the engine's own line breaking.
#include "mapbuilder/functions.h"
#include "rule_rig.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr HexToStream(const Expr& text) { return Call(Op::HEXTEXTTOSTREAM, text); }
Expr StreamToHex(const Expr& bytes) { return Call(Op::STREAMTOHEXTEXT, bytes); }
Expr ToBase64(const Expr& bytes) { return Call(Op::TEXTTOBASE64, bytes); }
Expr FromBase64(const Expr& text) { return Call(Op::BASE64TOTEXT, text); }
Expr ToQuoted(const Expr& text) { return Call(Op::TEXTTOQUOTED, text); }
Expr FromQuoted(const Expr& text) { return Call(Op::QUTOEDTOTEXT, text); }

// Counts up from zero, so the text starts with a NUL and its n-th byte is n - 1: Bytes(58) ends in
// 0x39, the character 9. A count above 256 would start again from zero.
std::string Bytes(unsigned count) {
  std::string bytes;
  for (unsigned byte = 0; byte < count; ++byte) bytes += static_cast<char>(byte);
  return bytes;
}

std::string Repeated(std::string_view piece, unsigned count) {
  std::string text;
  for (unsigned copy = 0; copy < count; ++copy) text += piece;
  return text;
}

// Goes with the rule tables whose literals name a set, so that each literal is read in its own
// set.
const std::vector<mapbuilder::MapFlag> kSets = {mapbuilder::MapFlag::LiteralsCarryCharset};

// Adds nothing to RuleRig but a suite name. The test on cards at the end is a plain TEST and needs
// another suite name, since GoogleTest fails a suite that mixes fixture classes.
class PrintableText : public RuleRig {};

TEST_F(PrintableText, HexDigitsSpellBytesInEverySet) {
  // Digits may be of either case, with blanks between them. An odd digit or a character that is no
  // digit makes the whole result NONE, while blanks alone give an empty text, which is not the
  // same as NONE. A number is taken as its text: 12 is the bytes 31 32.
  EXPECT_RULES({
      {HexToStream(Text("4a 42")), "JB"},
      {HexToStream(Text("00ff7F")), Hex("00 FF 7F")},
      {HexToStream(Text(" \t")), ""},
      {HexToStream(Text("4A4")), kNone},
      {HexToStream(Text("4G")), kNone},
      {HexToStream(Text("")), kNone},
      {HexToStream(None()), kNone},
      {StreamToHex(Text(Hex("00 FF 1A"))), "00FF1A"},
      {StreamToHex(Text("Man")), "4D616E"},
      {StreamToHex(HexToStream(Text("c0 ff ee"))), "C0FFEE"},
      {StreamToHex(Text("")), kNone},
      {StreamToHex(Int(12)), "3132"},
  });
  // The digits are read in the set of their text, but the bytes they spell are the same in each.
  // The other way, the bytes are spelled as they are stored, so J is 004A in big-endian and 4A00
  // in little-endian UTF-16. E3 80 80 is the ideographic space, skipped like a blank; its literal
  // is split because the compiler would otherwise read the 42 behind it as part of the last hex
  // escape.
  EXPECT_RULES(
      {
          {HexToStream(Text(Ebcdic("4a 42"), Charset::Ebcdic)), "JB"},
          {HexToStream(Text(Ebcdic("4a4"), Charset::Ebcdic)), kNone},
          {HexToStream(Text(Utf16Be("4a 42"), Charset::Ucs2Be)), "JB"},
          {HexToStream(Text(Utf16Le("4a 42"), Charset::Ucs2Le)), "JB"},
          {HexToStream(Text("4a 42", Charset::Sjis)), "JB"},
          {HexToStream(Text("4a 42", Charset::Utf8)), "JB"},
          {HexToStream(Text(Utf16Le("4a 42"), Charset::IcuUtf16Le)), "JB"},
          {HexToStream(Text("4a\xE3\x80\x80"
                            "42",
                            Charset::IcuUtf8)),
           "JB"},
          {HexToStream(Text(Utf16Le("4g"), Charset::IcuUtf16Le)), kNone},
          {StreamToHex(Text(Hex("01 FF"), Charset::Ebcdic)), Ebcdic("01FF")},
          {StreamToHex(Text(Utf16Be("J"), Charset::Ucs2Be)), Utf16Be("004A")},
          {StreamToHex(Text(Utf16Le("J"), Charset::IcuUtf16Le)), Utf16Le("4A00")},
          {StreamToHex(Text("J", Charset::IcuUtf8)), "4A"},
      },
      kSets);
}

TEST_F(PrintableText, HexResultsTakeTheSetOfTheirDigits) {
  const Value digits = Evaluate(StreamToHex(Text(Utf16Le("AB"), Charset::IcuUtf16Le)), kSets);
  EXPECT_EQ(digits->charset, CharSet::IcuUtf16LE);
  EXPECT_TRUE(digits->isText());
  // Needs no sets: whatever the digits were written in, the result is bytes and not text.
  const Value bytes = Evaluate(HexToStream(Text("4142")));
  EXPECT_EQ(bytes->form, Form::Binary);
}

TEST_F(PrintableText, Base64LinesAndPadding) {
  // The encoding of the bytes 0 to 56: 57 bytes are 19 groups of three, which make 19 * 4 = 76
  // characters, a full line. A 58th byte therefore opens a second line, and 114 bytes fill two
  // lines with no empty one behind them.
  const std::string line = "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4";
  EXPECT_RULES({
      {ToBase64(Text("Man")), "TWFu\r\n"},
      {ToBase64(Text("Ma")), "TWE=\r\n"},
      {ToBase64(Text(Hex("FF"))), "/w==\r\n"},
      {ToBase64(Text(Bytes(57))), line + "\r\n"},
      {ToBase64(Text(Bytes(58))), line + "\r\nOQ==\r\n"},
      {ToBase64(Text(Bytes(114))),
       line + "\r\n" + "OTo7PD0+P0BBQkNERUZHSElKS0xNTk9QUVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3Bx\r\n"},
      {ToBase64(Text("")), kNone},
      {ToBase64(None()), kNone},
  });
}

TEST_F(PrintableText, Base64DecodesWhatItEncodes) {
  // Padding may be missing, and blanks, tabs and line breaks are skipped wherever they stand.
  // Another foreign character is not skipped but counts as six zero bits: T*Fu is 19, 0, 5, 46,
  // which gives the bytes 4C 01 6E. Input of line breaks alone gives an empty text, but empty
  // input gives NONE.
  EXPECT_RULES({
      {FromBase64(Text("TWFu")), "Man"},
      {FromBase64(Text("TWE=")), "Ma"},
      {FromBase64(Text("TQ==\r\n")), "M"},
      {FromBase64(Text("TWE")), "Ma"},
      {FromBase64(Text("TW")), "M"},
      {FromBase64(Text("TW Fu\r\nTW\nFu\r")), "ManMan"},
      {FromBase64(Text("\tTWFu TWFu")), "ManMan"},
      {FromBase64(Text("T*Fu")), "L\x01n"},
      {FromBase64(ToBase64(Text(Bytes(200)))), Bytes(200)},
      {FromBase64(ToBase64(Text(Bytes(58)))), Bytes(58)},
      {FromBase64(Text("")), kNone},
      {FromBase64(Text("\r\n")), ""},
  });
  EXPECT_RULES(
      {
          {FromBase64(Text(Ebcdic("TW Fu"), Charset::Ebcdic)), "Man"},
          {FromBase64(Text(Utf16Be("TWE="), Charset::IcuUtf16Be)), "Ma"},
          {FromBase64(Text(Utf16Le("TWFu"), Charset::IcuUtf16Le)), "Man"},
      },
      kSets);
}

TEST_F(PrintableText, QuotedPrintableEscapesAndLineBreaks) {
  // A line holds up to 70 characters before its soft break, and the end of the text gets a soft
  // break too. Any of the four line breaks comes out as CR LF, and a blank or tab right before
  // one, or at the end, is escaped. In the case of 60 a's, the third escape would reach 61 + 2 + 9
  // = 72, so the line ends after the blank and "cc" moves on with its escapes. Seven times
  // "abcdefghi " would fill 70 exactly, yet the break falls after the sixth, at the earlier blank.
  EXPECT_RULES({
      {ToQuoted(Text("a=b")), "a=3Db=\r\n"},
      {ToQuoted(Text("caf\xE9 =x")), "caf=E9 =3Dx=\r\n"},
      {ToQuoted(Text("end ")), "end=20=\r\n"},
      {ToQuoted(Text("tab\t\r\nnext")), "tab=09\r\nnext=\r\n"},
      {ToQuoted(Text("one\ntwo\n\rthree\rfour")), "one\r\ntwo\r\nthree\r\nfour=\r\n"},
      {ToQuoted(Text("a  b")), "a  b=\r\n"},
      {ToQuoted(Text(std::string(100, 'x'))),
       std::string(70, 'x') + "=\r\n" + std::string(30, 'x') + "=\r\n"},
      {ToQuoted(Text(std::string(65, 'a') + " " + std::string(10, 'b'))),
       std::string(65, 'a') + " =\r\n" + std::string(10, 'b') + "=\r\n"},
      {ToQuoted(Text(std::string(60, 'a') + " cc=====")),
       std::string(60, 'a') + " =\r\ncc=3D=3D=3D=3D=3D=\r\n"},
      // A blank held at the end of a full line opens the next one; one before it ends the line.
      {ToQuoted(Text(std::string(70, 'x') + " y")), std::string(70, 'x') + "=\r\n y=\r\n"},
      {ToQuoted(Text(std::string(69, 'x') + " y")), std::string(69, 'x') + " =\r\ny=\r\n"},
      {ToQuoted(Text(std::string(68, 'x') + " \xE9")), std::string(68, 'x') + " =\r\n=E9=\r\n"},
      // Each line is counted on from the characters that its break carried over.
      {ToQuoted(Text(Repeated("word ", 30) + "=xxxxx\t\t\tend")),
       Repeated("word ", 13) + "=\r\n" + Repeated("word ", 13) + "=\r\n" + Repeated("word ", 4) +
           "=3Dxxxxx\t\t\tend=\r\n"},
      {ToQuoted(Text(Repeated("abcdefghi ", 8) + "\xE9\xE9\xE9\xE9\xE9\xE9\xE9\xE9")),
       Repeated("abcdefghi ", 6) + "=\r\nabcdefghi abcdefghi =E9=E9=E9=E9=E9=E9=E9=E9=\r\n"},
      {ToQuoted(Text(std::string(24, '='))),
       [] {
         // With no blank to break at, the line ends between escapes, never inside one: 23 of them
         // take 69 characters, and a 24th would make 72.
         std::string first;
         for (int i = 0; i < 23; ++i) first += "=3D";
         return first + "=\r\n=3D=\r\n";
       }()},
      {ToQuoted(Text("")), kNone},
  });
}

TEST_F(PrintableText, QuotedPrintableDecodes) {
  // Written with CR LF throughout, because decoding turns any other line break into that and the
  // text would not come back equal. The long line and the 90 q's force soft breaks, which must
  // vanish again.
  const std::string text =
      "caf\xE9 =x\tand a much longer line that goes on past seventy columns, with words\r\n"
      "and then ends with a blank \r\n" +
      std::string(90, 'q') + "\r\n";
  // An equals sign, any blanks and a line break together are a soft break and leave nothing
  // behind. Blanks followed by other text instead give an empty result, dropping even the x before
  // them, whereas a wrong or cut-off escape gives NONE.
  EXPECT_RULES({
      {FromQuoted(Text("caf=E9 =3Dx=\r\nyz")), "caf\xE9 =xyz"},
      {FromQuoted(Text("x=\r\ny")), "xy"},
      {FromQuoted(Text("x=\ry")), "xy"},
      {FromQuoted(Text("x=\n\ry")), "xy"},
      {FromQuoted(Text("x=  \r\ny")), "xy"},
      {FromQuoted(Text("x=\t \n\ry")), "xy"},
      {FromQuoted(Text("x=  y")), ""},
      {FromQuoted(Text("x= \r")), ""},
      {FromQuoted(Text("x=3d=7e")), "x=~"},
      {FromQuoted(Text("a\nb\rc")), "a\r\nb\r\nc"},
      {FromQuoted(Text("x=G1")), kNone},
      {FromQuoted(Text("x=4")), kNone},
      {FromQuoted(Text("x=")), kNone},
      {FromQuoted(Text("=\r\n")), ""},
      {FromQuoted(Text("")), kNone},
      {FromQuoted(ToQuoted(Text(text))), text},
      {FromQuoted(ToQuoted(Text("a\nb"))), "a\r\nb"},
  });
  // The escape is that of the ASCII character even for EBCDIC input, where the equals sign is
  // stored as 7E: the text is converted before it is escaped.
  EXPECT_RULES(
      {
          {ToQuoted(Text(Ebcdic("a=b"), Charset::Ebcdic)), "a=3Db=\r\n"},
          {ToQuoted(Text(Utf16Le("a=b"), Charset::IcuUtf16Le)), "a=3Db=\r\n"},
          {FromQuoted(Text(Utf16Be("a=3Db"), Charset::IcuUtf16Be)), "a=b"},
      },
      kSets);
}

// Values of a card go through each function and back, and the run gives back every lock and slot.
TEST(PrintableTextOfCards, ValuesOfACardGoThereAndBack) {
  // The rules capture nothing, so the lambdas convert to plain function pointers. Each value is
  // encoded by itself, which puts the CR LF of a quoted text before the comma between words. In
  // the last case neither value is hex, so both results are NONE and no word is written, though
  // the run still ends with NEX_OK.
  const struct {
    Expr (*rule)(const Expr& value);
    const char* output;
  } cases[] = {
      {[](const Expr& v) { return StreamToHex(v); }, "6F6E65,74776F"},
      {[](const Expr& v) { return HexToStream(StreamToHex(v)); }, "one,two"},
      {[](const Expr& v) { return FromBase64(ToBase64(v)); }, "one,two"},
      {[](const Expr& v) { return FromQuoted(ToQuoted(v + Text("="))); }, "one=,two="},
      {[](const Expr& v) { return ToQuoted(v + Text("=")); }, "one=3D=\r\n,two=3D=\r\n"},
      {[](const Expr& v) { return HexToStream(v); }, ""},
  };
  for (const auto& c : cases) {
    // A new map for each case, as the rule is built into its output card.
    Map map;
    const Item value = map.TextItem("Value");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {Many(value)}));
    const Item word = map.TextItem("Word");
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, c.rule(in[value])}});
    const test::RunResult result = test::RunMap(map, {"one,two"});
    EXPECT_EQ(result.code, NEX_OK) << c.output;
    EXPECT_EQ(result.output(), c.output);
  }
}

}  // namespace
}  // namespace nexapi
