/*
 * Checks conversion between character sets at three levels: whole texts, fragments that join an
 * existing text, and literals made of counted runs. ConvertText chooses a route by itself, while
 * ICUConvertCharSetToCharSet and ICUConvert are called directly to pin what ICU does. The
 * converters come from the fixture's cache, so state left over from one text must not reach the
 * next.
 */
#include "unicode/conversion.h"

#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using enum CharSet;

// The view carries its length, so a unit with zero bytes, such as the four bytes of a UTF-32
// character, is repeated whole.
std::string Repeated(std::string_view text, size_t count) {
  std::string repeated;
  while (count-- > 0) repeated += text;
  return repeated;
}

class ConversionTest : public UnicodeFixture {
 protected:
  std::string Text(CharSet from, CharSet to, std::string_view text) {
    return Written([&](Buffer& out) { EXPECT_TRUE(ConvertText(In(from), In(to), AsBytes(text), out)); });
  }
  std::string Literal(CharSet from, CharSet to, std::string_view literal,
                      LostRun lost = LostRun::KeepOriginal) {
    // The result is copied into a string while scratch still lives, so the caller need not care
    // where the converted bytes lie.
    Buffer scratch;
    return std::string(
        AsText(ConvertLiteral(In(from), In(to), BStr(AsBytes(literal)), scratch, lost).bytes()));
  }
};

TEST_F(ConversionTest, ChoosesBetweenIcuAndTheBuiltInRoutines) {
  struct Case {
    CharSet from, to;
    std::string_view text, expected;
  };
  // Bytes that do not decode are dropped on the way to another set, even an unfinished one at the
  // end, but a text that stays in its set keeps them. UTF-16 output starts with a byte order mark
  // unless the input is empty, and an open double-byte run is closed with 0F.
  const Case cases[] = {
      {IcuUtf8, kCodePage1140, "é€", "\x51\x9F"},
      {SJIS, kCodePage939, "A\x8A\xBF", "\xC1\x0E\x4F\x58\x0F"},
      {kIso2022Jp, UTF8, "\x1B$B4A", "漢"},
      {kIso2022Jp, UTF8, "4A", "4A"},  // the open shift of the last text is forgotten
      {EBCDIC, IcuUtf8, "\xAD\x15", "[\n"},
      {MIXED, IcuUtf8, "\xE9", "é"},
      {IcuUtf8, IcuUtf16, "A", "\xFF\xFE\x41\0"sv},
      {IcuUtf8, IcuUtf16, "", ""},
      {IcuUtf8, kIso8859_1, "a\x80\xC3", "a"},
      {NATIVE, EBCDIC, "A", "\xC1"},
      {ASCII, LATIN1, "\xE9", "\xE9"},
      {MIXED, EBCDIC, "A", "A"},
      {IcuUtf8, IcuUtf8, "\x80", "\x80"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Text(c.from, c.to, c.text), c.expected) << int(c.from) << ">" << int(c.to);
}

TEST_F(ConversionTest, NeverCutsTheOutput) {
  EXPECT_EQ(Text(kIso8859_1, IcuUtf32BE, Repeated("x", 5000)), Repeated("\0\0\0x"sv, 5000));
  // Output can far outgrow input: here each 3 bytes become 9, as every kanji gets an escape before
  // and after it. In the next line one double-byte character becomes two code points, 2 bytes
  // turning into 6.
  EXPECT_EQ(Text(kIcuShiftJis, kIso2022Jp, Repeated("\x8A\xBFx", 999)), Repeated("\x1B$B4A\x1B(Bx", 999));
  EXPECT_EQ(Text(kCodePage1390, IcuUtf8, "\x0E" + Repeated("\xEC\xB5", 999)), Repeated("か\u309A", 999));
}

TEST_F(ConversionTest, ReportsAMissingConverter) {
  Buffer out;
  EXPECT_FALSE(ConvertText(In(ASCII), In(kAbsentSet), AsBytes("a"), out));
  EXPECT_FALSE(InEncoding(In(kAbsentSet), In(ASCII), AsBytes("a"), out));
  EXPECT_TRUE(out.empty());
}

TEST_F(ConversionTest, ThroughIcuEvenFromASetToItself) {
  // Naming the same set twice gives no shortcut here: the stray 80 is dropped, where ConvertText
  // above keeps it.
  const auto through = [&](CharSet from, CharSet to, std::string_view text) {
    return Written(
        [&](Buffer& out) { EXPECT_TRUE(ICUConvertCharSetToCharSet(cache_, from, to, AsBytes(text), out)); });
  };
  EXPECT_EQ(through(IcuUtf8, IcuUtf8, "a\x80\x62"), "ab");
  EXPECT_EQ(through(kIso2022Jp, kIso2022Jp, "x\x1B$B4A4A\x1B(By"), "x\x1B$B4A4A\x1B(By");
  EXPECT_EQ(through(kCodePage939, kCodePage939, "\xC1\x0E\x4F\x58"), "\xC1\x0E\x4F\x58\x0F");
  EXPECT_EQ(through(ASCII, EBCDIC, "[\n"), "\xAD\x15");
  // ICU's converter for CII is Shift_JIS, which would read "#1" where CII has a full-width digit.
  EXPECT_EQ(through(CII, IcuUtf8, "\x23\x31\x21\x21\x0A"), "１　\n");
  EXPECT_EQ(through(IcuUtf8, CII, "１　\n"), "\x23\x31\x21\x21\x0A");
  EXPECT_EQ(through(CII, CII, "\x23\x31"), "\x23\x31");
  Buffer out;
  EXPECT_FALSE(ICUConvertCharSetToCharSet(cache_, CII, kAbsentSet, AsBytes("\x23\x31"), out));
  EXPECT_EQ(through(MIXED, IcuUtf16BE, "\xE9"), "\0\xE9"s);
}

TEST_F(ConversionTest, AHostConvertsThroughIcu) {
  const auto convert = [&](CharSet from, CharSet to, std::string_view text) -> std::string {
    Buffer scratch;
    // ICUConvert takes the target before the source, the reverse of this lambda. The answer "same"
    // means that the returned view is the input itself, so it is valid only as long as the input.
    const auto converted = ICUConvert(cache_, to, from, AsBytes(text), scratch);
    if (!converted) return "none";
    return converted->data() == AsBytes(text).data() ? "same" : std::string(AsText(*converted));
  };
  EXPECT_EQ(convert(IcuUtf8, IcuUtf8, "a\x80"), "same");
  EXPECT_EQ(convert(NATIVE, ASCII, "a"), "same");
  EXPECT_EQ(convert(ASCII, EBCDIC, "[\n"), "\xAD\x15");
  // The odd third byte is half a UTF-16 unit and is left out.
  EXPECT_EQ(convert(kNativeUnicode, IcuUtf8, "A\0\xE9"sv), "A");
  EXPECT_EQ(convert(kNativeUnicode, IcuUtf16BE, "\0\xD8x"sv), "");  // a lone surrogate
  EXPECT_EQ(convert(IcuUtf8, kNativeUnicode, "\xC3\xA9"), "\xE9\0"s);
  EXPECT_EQ(convert(kAbsentSet, IcuUtf8, "a"), "none");
  EXPECT_EQ(convert(IcuUtf8, kAbsentSet, "a"), "none");
}

TEST_F(ConversionTest, AFragmentTakesTheByteOrderOfItsText) {
  const auto fragmentFor = [&](std::string_view text) {
    // The comma gets the byte order of the text it will join but no mark of its own. A text
    // without a mark counts as big-endian.
    const Encoding target = In(IcuUtf16).OrderedLike(AsBytes(text));
    return Written([&](Buffer& out) { ConvertFragment(In(ASCII), target, AsBytes(","), out); });
  };
  EXPECT_EQ(fragmentFor("\xFF\xFE"), ",\0"s);
  EXPECT_EQ(fragmentFor("\xFE\xFF"), "\0,"s);
  EXPECT_EQ(fragmentFor("\0x"sv), "\0,"s);
}

TEST_F(ConversionTest, ConvertsTheRunsOfALiteral) {
  // A run is 1, a length byte and its characters. Only those are converted and the length
  // rewritten, here from 1 to 2, while the codes around the run stay as they are.
  EXPECT_EQ(Literal(ASCII, IcuUtf16, "\4\1\1x\2\0"sv), "\4\1\2\0x\2\0"s);
  EXPECT_EQ(Literal(NATIVE, EBCDIC, "\1\1A\0"sv), "\1\1\xC1\0"s);
  EXPECT_EQ(Literal(ASCII, kCodePage1140, "\6\0\3\1\1A\0\0"sv), "\6\0\3\1\1\xC1\0\0"s);
  // A run that outgrows its limit is split between characters: 84 euro signs of 3 bytes make 252
  // (FC), and the other 16 make 48 (30). An 85th would make 255, which is not used.
  EXPECT_EQ(Literal(kCodePage1140, IcuUtf8, "\1\x64" + Repeated("\x9F", 100)),
            "\1\xFC" + Repeated("€", 84) + "\1\x30" + Repeated("€", 16) + '\0');
}

TEST_F(ConversionTest, SplitsTheRunsOfABuiltInSetBetweenItsOwnCharacters) {
  // A line end stands alone in CII, and each letter takes two bytes.
  const std::string source = "\1\xC9\n" + Repeated("A", 200) + '\0';
  const std::string literal = Literal(kIso8859_1, CII, source);
  // The line end and 126 letters of two bytes make 253 (FD), and the remaining 74 letters make 148
  // (94).
  EXPECT_EQ(literal, "\1\xFD\n" + Repeated("\x23\x41", 126) + "\1\x94" + Repeated("\x23\x41", 74) + '\0');
  // So too where ICU serves CII, whose own converter would read each of those bytes alone.
  Buffer scratch;
  const BStr throughIcu =
      ConvertLiteral(In(kIso8859_1), In(CII).ThroughIcu(), BStr(AsBytes(source)), scratch);
  EXPECT_EQ(AsText(throughIcu.bytes()), literal);
}

TEST_F(ConversionTest, ARunThatTheTargetLacks) {
  EXPECT_EQ(Literal(IcuUtf8, kIso8859_1, "\1\3€\0"sv), "\1\3€\0"s);
  // LeaveEmpty keeps the run's header with a length of 0, whereas the default leaves the UTF-8
  // bytes unconverted in the literal.
  EXPECT_EQ(Literal(IcuUtf8, kIso8859_1, "\1\3€\0"sv, LostRun::LeaveEmpty), "\1\0\0"s);
}

}  // namespace
}  // namespace nexapi
