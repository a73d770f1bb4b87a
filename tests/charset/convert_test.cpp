/*
 * Checks the character set conversions in three ways: against bytes written out in tables, against
 * iconv, and against each other by round trips and second routes. Cnv_Rtns picks the routine for a
 * pair of sets, and a null result means that the pair has none. The tests of malformed text ask
 * only for well-formed output, judged by ICU for UTF-8 and by the codec's own walk for sets with
 * shifts. The last tests convert literals, in which runs of text carry one-byte counts that have
 * to grow with the text.
 */
#include "charset/convert.h"

#include <numeric>

#include <gtest/gtest.h>
#include <iconv.h>
#include <unicode/ustring.h>

#include "charset/codec.h"
#include "charset/descriptor.h"
#include "charset/test_text.h"
#include "charset/western.h"

namespace nexapi::test {
namespace {

using enum CharSet;

// Nothing when the C library refuses the text.
std::optional<std::vector<uint8_t>> Iconv(const char* from, const char* to, std::vector<uint8_t> text) {
  // iconv_open takes the target first, the reverse of this function's own order.
  const iconv_t converter = iconv_open(to, from);
  // The room is generous because a full buffer makes iconv fail, which would look here like a
  // refused text.
  std::vector<uint8_t> result(8 * text.size() + 8);
  auto* in = reinterpret_cast<char*>(text.data());
  auto* out = reinterpret_cast<char*>(result.data());
  size_t inLeft = text.size();
  size_t outLeft = result.size();
  // The first call must return 0, so a text that iconv converts only with substitutes counts as
  // refused too. The second call, without input, writes the bytes that return to the initial shift
  // state, such as the closing escape of ISO-2022-JP.
  const bool converted = iconv(converter, &in, &inLeft, &out, &outLeft) == 0 &&
                         iconv(converter, nullptr, nullptr, &out, &outLeft) == 0;
  iconv_close(converter);
  result.resize(result.size() - outLeft);
  return converted ? std::optional(result) : std::nullopt;
}

// Every character of JIS X 0208, in UTF-8.
std::vector<uint8_t> AllOfJis() {
  // 84 rows of 94 cells make 7896 two-byte codes, unassigned ones among them.
  std::vector<uint8_t> euc;
  for (int row = 0xA1; row <= 0xF4; ++row) {
    for (int cell = 0xA1; cell <= 0xFE; ++cell) euc.insert(euc.end(), {uint8_t(row), uint8_t(cell)});
  }
  const iconv_t converter = iconv_open("UTF-8", "EUC-JP");
  // Twice 15792 bytes is 31584, more than the 23688 that three bytes of UTF-8 for each code would
  // take.
  std::vector<uint8_t> utf8(2 * euc.size());
  auto* out = reinterpret_cast<char*>(utf8.data());
  size_t outLeft = utf8.size();
  for (size_t i = 0; i < euc.size(); i += 2) {
    // Each code is a call of its own with a fresh input pointer, so an unassigned one does not
    // stop those behind it. The output pointer runs on from call to call.
    auto* in = reinterpret_cast<char*>(&euc[i]);
    size_t inLeft = 2;
    iconv(converter, &in, &inLeft, &out, &outLeft);  // writes nothing for an empty cell
  }
  iconv_close(converter);
  utf8.resize(utf8.size() - outLeft);
  return utf8;
}

// Row 1, for example, has marks at 2, 3, 9 and 10, so set 1 converts to those four. The diagonal
// is empty: no set has a routine to itself.
TEST(Convert, WhichPairsHaveARoutine) {
  // By source set, a mark for each target set from 0 to 11.
  const std::string_view rows[] = {"............", "..xx.....xx.", ".x.x.....xxx", ".xx.xxxxxxxx",
                                   "...x.xxxxxx.", "..xxx.xxxxx.", "...xxx.xxxx.", "...xxxx.xxx.",
                                   "...xxxxx.xx.", ".xxxxxxxx.xx", ".xxxxxxxxx.x", "..xx.....xx."};
  for (size_t from = 0; from < 256; ++from) {
    for (size_t to = 0; to < 256; ++to) {
      // The bounds come first, so that ids from 12 up never index the rows and are expected to
      // give null.
      const bool expected = from < 12 && to < 12 && rows[from][to] == 'x';
      ASSERT_EQ(Cnv_Rtns(CharSet(from), CharSet(to)) != nullptr, expected) << from << " to " << to;
    }
  }
}

// Bad input has a different outcome by pair. UTF-8 to Latin-1 drops what it cannot write,
// Shift_JIS as target gets 3F, and the Unicode targets get U+FFFD: 3DD8 00DE is a surrogate pair
// and gives F09F9880, while 3DD8 before 4100 stands alone and gives EFBFBD. Neighbouring
// double-byte characters share one pair of shifts, and a text that ends inside a run still gets
// its closing shift.
TEST(Convert, Cases) {
  const struct {
    CharSet from, to;
    std::string_view text, expected;
  } cases[] = {
      {ASCII, EBCDIC, "41 0A 1C 7C 5B E9", "C1 15 22 4F AD E9"},
      {EBCDIC, ASCII, "C1 15 25 54 55 6A 4F", "41 0A 25 55 55 7C 7C"},
      {EBCDIC, UTF8, "C1 CA", "41 CA"},
      {UTF8, EBCDIC, "41 C3A9", "C1 C3A9"},
      {EBCDIC, UNICODEL, "25 15 BA", "0A00 8500 5B00"},
      {UNICODE, EBCDIC, "009E 00C6 4E00 0041 00", "9E 9E C1"},
      {UNICODEL, LATIN1, "E900 004E", "E9"},
      {ASCII, UNICODE, "41 E9", "0041 00E9"},
      {LATIN1, UTF8, "41 E9 80", "41 C3A9 C280"},
      {UTF8, LATIN1, "C3A9 E4B880 41 C4A9 C342 43 C3", "E9 41 42 43"},
      {UTF8, ASCII, "41 80 42 C181 43 FF 44", "41 42 43 44"},
      {ASCII, UTF8, "", ""},
      // Shifts, and the sets without a way to single bytes.
      {SJIS, QEL, "41 93FA 967B 42 93FA", "C1 0E45624566 0F C2 0E45620F"},
      {SJIS, JIS, "41 93FA B1 93FA", "41 1B2442 467C 1B2849 31 1B2442 467C 1B284A"},
      {SJIS, CII, "41 20 31 2D 0A B1", "2341 2121 2331 215D 0A B1"},
      // The code points of other vendors.
      {UNICODE, SJIS, "FF5E FF0D 2014 FFE0 00A5", "8160 817C 815C 8191 5C"},
      {UNICODE, EUC, "FF0D 00E9", "A1DD 8FABB1"},
      // Beyond UCS-2, malformed, or without a counterpart.
      {UTF8, UNICODE, "F09F9880", "D83D DE00"},
      {UNICODEL, UTF8, "3DD8 00DE 3DD8 4100 41", "F09F9880 EFBFBD 41 EFBFBD"},
      {UTF8, UNICODE, "E697 0A 80 E6", "FFFD 000A FFFD FFFD"},
      {SJIS, UTF8, "93 0A 93", "EFBFBD 0A EFBFBD"},
      {QEL, SJIS, "0E 4562 45 0F C1 0E 4562", "93FA 3F 41 93FA"},
      {UTF8, SJIS, "C3A9 F09F9880", "3F 3F"},
      {UTF8, QEL, "0E 41 0F", "6F C1 6F"},
      {UTF8, JIS, "1B 24 42", "3F 24 42"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Output(Cnv_Rtns(c.from, c.to), FromHex(c.text)), FromHex(c.expected)) << c.text;
  }
}

// What Python's codecs give for the bytes decoded as UTF-8, ignoring errors, and encoded as Latin-1.
TEST(Convert, Utf8ToLatin1DropsOnlyWhatIsMalformed) {
  // After a broken sequence, reading resumes at the byte that broke it: in E4 41 42 only E4 goes,
  // and 41 42 are kept.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"C3A9 C2A0 C2FF", "E9 A0"},
      {"C3 41 43", "41 43"},          // a lead byte without its continuation
      {"E4 41 42", "41 42"},          // a lead byte of three
      {"E4B8 41", "41"},              // two bytes of three
      {"C181 41 C080", "41"},         // over-long forms
      {"EDA080 41", "41"},            // a surrogate
      {"F09F9880 41", "41"},          // beyond the first plane
      {"F888808080 41 42", "41 42"},  // a five-byte form
      {"80 41 FE FF", "41"},
      {"41 42 C3", "41 42"},
      {"E4B8", ""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(Converted(UTF8, LATIN1, FromHex(text)), FromHex(expected)) << text;
}

TEST(Convert, WesternSetsAgreeWithIconv) {
  std::vector<uint8_t> all(256);
  // Byte n stands at position n, so a position in the one-byte results below names the source
  // code.
  std::iota(all.begin(), all.end(), 0);
  const auto ucs2 = Iconv("IBM037", "UCS-2BE", all).value();
  EXPECT_EQ(Converted(EBCDIC, UNICODE, all), ucs2);
  EXPECT_EQ(Converted(EBCDIC, UNICODEL, all), Iconv("IBM037", "UCS-2LE", all));

  // Code page 037 back from Latin-1, but for the one code point that goes elsewhere.
  const auto latin1InUcs2 = Converted(LATIN1, UNICODE, all);
  EXPECT_EQ(latin1InUcs2, Iconv("ISO-8859-1", "UCS-2BE", all));
  auto ebcdic = Iconv("UCS-2BE", "IBM037", latin1InUcs2).value();
  // Position 0x9E holds what U+009E becomes. The routine gives 9E, the same byte as for U+00C6, so
  // iconv's answer is replaced there before the comparison.
  ebcdic[0x9E] = 0x9E;
  EXPECT_EQ(Converted(UNICODE, EBCDIC, latin1InUcs2), ebcdic);

  const auto utf8 = Iconv("ISO-8859-1", "UTF-8", all).value();
  EXPECT_EQ(Converted(LATIN1, UTF8, all), utf8);
  EXPECT_EQ(Converted(UTF8, LATIN1, utf8), all);
}

TEST(Convert, JapaneseAgreesWithIconv) {
  const auto utf8 = AllOfJis();
  // All 6879 characters lie in the first plane and take two bytes each in UCS-2. A wrong count
  // ends the test, since the comparisons below would no longer cover the whole set.
  ASSERT_EQ(Converted(UTF8, UNICODE, utf8).size(), 2 * 6879);
  for (const auto& [set, name] : {std::pair{SJIS, "SHIFT_JIS"}, {EUC, "EUC-JP"}, {UNICODEL, "UCS-2LE"}}) {
    const auto expected = Iconv("UTF-8", name, utf8).value();
    EXPECT_TRUE(Converted(UTF8, set, utf8) == expected) << name;
    EXPECT_TRUE(Converted(set, UTF8, expected) == utf8) << name;
  }
  // Only reading is compared. The routine that writes JIS closes with 1B 28 4A, whereas
  // ISO-2022-JP returns to ASCII with 1B 28 42.
  EXPECT_TRUE(Converted(JIS, UTF8, Iconv("UTF-8", "ISO-2022-JP", utf8).value()) == utf8);
  // Letters, kanji, half-width katakana and full-width digits alternate, so the shifts have to
  // fall where iconv puts them.
  const std::string_view mixed = "Order 12: 東京都、カタカナ ｶﾀｶﾅ [１２３]";
  EXPECT_EQ(In(QEL, mixed), Iconv("UTF-8", "IBM939", Bytes(AsBytes(mixed))));
}

TEST(Convert, JapaneseSurvivesTheRoundTripBetweenEveryPair) {
  auto utf8 = AllOfJis();
  std::ranges::copy(AsBytes("ｱｲｳ\r\n"), std::back_inserter(utf8));
  for (const CharSet from : kMultiByteSets) {
    // The comparison is made in the bytes of the first set, so that only the trip to the second
    // set and back is measured.
    const auto text = Converted(UTF8, from, utf8);
    for (const CharSet to : kMultiByteSets) {
      EXPECT_TRUE(Converted(to, from, Converted(from, to, text)) == text) << int(from) << " to " << int(to);
    }
  }
}

// Shift_JIS goes to UTF-8 by a table of its own, which must give what the way through UCS-2 gives: for every
// code, assigned or not, and for a text that cuts its last character short.
TEST(Convert, ShiftJisToUtf8GivesWhatUcs2Gives) {
  const auto throughUcs2 = [](ByteView text) {
    return Converted(UNICODE, UTF8, Converted(SJIS, UNICODE, text));
  };
  std::vector<uint8_t> everyCode;
  for (int lead = 0x80; lead <= 0xFF; ++lead) {
    // Behind a single-byte code the second byte begins a character of its own and can pair with
    // the next lead: B1 93 B1 94 reads as B1, then 93B1, then 94 with what follows. Both routes
    // have to split the text alike.
    for (int trail = 0; trail <= 0xFF; ++trail)
      everyCode.insert(everyCode.end(), {uint8_t(lead), uint8_t(trail)});
  }
  EXPECT_EQ(Converted(SJIS, UTF8, everyCode), throughUcs2(everyCode));
  for (int byte = 0; byte <= 0xFF; ++byte) {
    const std::vector<uint8_t> last = {0x41, uint8_t(byte)};
    EXPECT_EQ(Converted(SJIS, UTF8, last), throughUcs2(last)) << byte;
  }
  // A character across the blocks that the table converts at a time, and a lead byte at the very end.
  std::vector<uint8_t> acrossBlocks(65535, 'a');
  // 93 lands at offset 65535 and FA at 65536, so the character straddles the 64 KiB mark. 7F
  // cannot follow a lead byte, and the last 81 has nothing behind it.
  acrossBlocks.insert(acrossBlocks.end(), {0x93, 0xFA, 0x81, 0x7F, 0x81});
  EXPECT_EQ(Converted(SJIS, UTF8, acrossBlocks), throughUcs2(acrossBlocks));

  // What Python's codecs make of these, where a broken character takes only its lead byte.
  EXPECT_EQ(Converted(SJIS, UTF8, FromHex("81 20 8140 EAA4 82A0 DF B1 93FA 93")),
            FromHex("EFBFBD 20 E38080 E78699 E38182 EFBE9F EFBDB1 E697A5 EFBFBD"));
}

bool IsValidUtf8(ByteView text) {
  // With no destination, ICU only measures. Well-formed text then reports an overflow, because
  // nothing fits into zero units, and empty text reports success. Malformed text gives another
  // error and so returns false.
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8(nullptr, 0, nullptr, reinterpret_cast<const char*>(text.data()),
                static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

bool EndsOutsideShifts(CharSet set, ByteView text) {
  // NextUnit updates the state at each shift. In QEL, 0E 4562 ends in the double-byte state and
  // fails, and a closing 0F makes it pass.
  ShiftState state = ShiftState::Single;
  while (!text.empty()) text = text.subspan(NextUnit(set, text, state).length);
  return state == ShiftState::Single;
}

// Every short text made of bytes that begin, continue, cut or shift the characters of some set.
TEST(Convert, MalformedTextGivesWellFormedText) {
  // The 21 bytes give 21 + 441 + 9261 = 9723 texts. Three bytes are enough for a whole JIS escape,
  // such as 1B 24 42.
  constexpr uint8_t kAlphabet[] = {0x00, 0x0A, 0x0E, 0x0F, 0x1B, 0x24, 0x28, 0x41, 0x42, 0x49, 0x80,
                                   0x8E, 0x8F, 0x93, 0xA1, 0xB1, 0xC3, 0xE4, 0xF0, 0xFE, 0xFF};
  std::vector<std::vector<uint8_t>> texts;
  for (const uint8_t a : kAlphabet) {
    texts.push_back({a});
    for (const uint8_t b : kAlphabet) {
      texts.push_back({a, b});
      for (const uint8_t c : kAlphabet) texts.push_back({a, b, c});
    }
  }
  for (size_t from = 1; from < kBuiltInCharSets; ++from) {
    for (size_t to = 1; to < kBuiltInCharSets; ++to) {
      const Cnv_Rtn convert = Cnv_Rtns(CharSet(from), CharSet(to));
      if (!convert) continue;
      for (const std::vector<uint8_t>& text : texts) {  // each in a block of its own size
        const std::vector<uint8_t> converted = Output(convert, text);
        bool wellFormed = EndsOutsideShifts(CharSet(to), converted);
        // For a UCS-2 target this replaces the shift check: the output must consist of whole
        // two-byte units.
        if (IsUcs2(CharSet(to))) wellFormed = converted.size() % 2 == 0;
        // EBCDIC is left out because its routine can pass a byte through unchanged: CA stays CA,
        // which alone is not UTF-8.
        if (CharSet(to) == UTF8 && CharSet(from) != EBCDIC) wellFormed = IsValidUtf8(converted);
        ASSERT_TRUE(wellFormed) << from << " to " << to << ": " << testing::PrintToString(text);
      }
    }
  }
}

TEST(Convert, RoutinesOutsideTheMatrix) {
  EXPECT_EQ(Output(SetCIINumber, AsBytes("12")), FromHex("2331 2332"));
  EXPECT_EQ(Output(west_u2ou, FromHex("0041 65E5")), FromHex("4100 E565"));
  // Unlike the routine of the matrix, this one writes a lone surrogate as three bytes, and drops
  // the odd byte at the end.
  EXPECT_EQ(Output(west_u2u8, FromHex("0041 00E9 D83D 00")), FromHex("41 C3A9 EDA0BD"));
  EXPECT_EQ(Output(west_uL2u8, FromHex("E565")), FromHex("E697A5"));
  // A character beyond UCS-2 becomes 25A1. The malformed 80 ends the output, so the 41 behind it
  // is not written.
  EXPECT_EQ(Output(west_u82u, FromHex("F09F9880 C3A9 E697A5 80 41")), FromHex("25A1 00E9 65E5"));
  EXPECT_EQ(Output(west_u82uL, FromHex("41 E697")), FromHex("4100"));
}

std::vector<uint8_t> WidenedLiteral(ByteView literal) {
  return Output(ConvertCharSetLD, ASCII, UNICODE, BStr(literal));
}

TEST(ConvertLiteral, ConvertsTextAndKeepsCodes) {
  EXPECT_EQ(WidenedLiteral(FromHex("00")), FromHex("00"));
  // The count before 41 grows from 01 to 02 with the widened text, and the bare bytes 42 43 come
  // out as a run with a count of 04. Nothing behind the 00 is copied.
  EXPECT_EQ(WidenedLiteral(FromHex("04 010141 02 03 4243 05 00 FF")),
            FromHex("04 01020041 02 03 010400420043 05 00"));
  // The counts of the parts grow with the runs inside them: 04 becomes 05 and 03 becomes 04, while
  // the empty part stays 00. The input has no closing 00, and the output gets one.
  EXPECT_EQ(WidenedLiteral(FromHex("06 0401014100 03010142 00 02")),
            FromHex("06 050102004100 0401020042 00 02 00"));
}

TEST(ConvertLiteral, SplitsLongRunsBetweenCharacters) {
  const auto runLengths = [](CharSet from, CharSet to, ByteView text) {
    Buffer literal;
    AppendRun(text, literal);
    const auto converted = Output(ConvertCharSetLD, from, to, BStr(literal));
    std::vector<size_t> lengths;
    for (const LiteralElement& element : BStr(converted)) lengths.push_back(element.text().size());
    return lengths;
  };
  const auto letters = [](size_t count) { return std::vector<uint8_t>(count, 'a'); };
  EXPECT_EQ(runLengths(ASCII, UNICODE, letters(127)), (std::vector<size_t>{254}));
  EXPECT_EQ(runLengths(ASCII, UNICODE, letters(200)), (std::vector<size_t>{254, 146}));
  // 508 bytes fill two runs of 254, and an empty third follows. The 127 letters above fill one run
  // exactly and leave no empty one.
  EXPECT_EQ(runLengths(ASCII, UNICODE, letters(254)), (std::vector<size_t>{254, 254, 0}));

  std::vector<uint8_t> latin1(200, 0xE9);
  // The single letter puts the two-byte characters at odd offsets, so a cut at 254 would split
  // one. The first run stops at 1 + 126 * 2 = 253, and the other 74 characters take 148.
  latin1.insert(latin1.begin(), 'a');
  EXPECT_EQ(runLengths(LATIN1, UTF8, latin1), (std::vector<size_t>{253, 148}));
  // Two-byte characters behind a shift, and the shift back at the end.
  std::vector<uint8_t> kanji;
  // The first run holds the three-byte shift and 125 characters, 253 bytes. The second holds two
  // characters and the shift back, 4 + 3 = 7: no new shift opens it, as the double-byte state
  // carries over.
  for (int i = 0; i < 127; ++i) kanji.insert(kanji.end(), {0x65, 0xE5});
  EXPECT_EQ(runLengths(UNICODE, JIS, kanji), (std::vector<size_t>{253, 7}));
}

TEST(ConvertLiteral, AThreePartElementThatOutgrowsItsCountsKeepsWhatIsWritten) {
  // CA is 202: two bytes of run header and 200 letters. Widened, they need 400 bytes in two runs,
  // 404 with the headers, which a one-byte count cannot express. The output then has neither the
  // 06 nor the letters, only the run for 42 and a 00.
  Buffer literal(FromHex("06 CA"));
  AppendRun(std::vector<uint8_t>(200, 'a'), literal);
  literal.Append(FromHex("03010142 00"));
  EXPECT_EQ(WidenedLiteral(literal), FromHex("01020042 00"));
}

}  // namespace
}  // namespace nexapi::test
