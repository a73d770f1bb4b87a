#include "charset/codec.h"

#include <random>

#include <gtest/gtest.h>

#include "charset/test_text.h"

namespace nexapi::test {
namespace {

using enum CharSet;

// A shift reads as '|', and a unit without a code point as '?'.
std::u32string Read(CharSet set, std::string_view hex) {
  const auto bytes = FromHex(hex);
  std::u32string read;
  ShiftState state = ShiftState::Single;
  for (ByteView rest = bytes; !rest.empty();) {
    const TextUnit unit = NextUnit(set, rest, state);
    const char32_t codePoint = CodePointOf(set, rest.first(unit.length), state);
    read += unit.isShift ? U'|' : codePoint == kNoCodePoint ? U'?' : codePoint;
    rest = rest.subspan(unit.length);
  }
  return read;
}

TEST(Codec, ReadsEverySet) {
  EXPECT_EQ(Read(LATIN1, "41 E9"), U"Aé");
  EXPECT_EQ(Read(EBCDIC, "C1 51 0E"), U"Aé\x0E");
  EXPECT_EQ(Read(UNICODE, "0041 65E5"), U"A日");
  EXPECT_EQ(Read(UNICODEL, "4100 E565"), U"A日");
  EXPECT_EQ(Read(UTF8, "41 C3A9 E697A5 F09F9880"), U"Aé日😀");
  EXPECT_EQ(Read(SJIS, "41 B1 835C 1A 7F"), U"Aｱソ\x1A\x7F");
  EXPECT_EQ(Read(EUC, "41 8EB1 C6FC 8FABB1"), U"Aｱ日é");
  EXPECT_EQ(Read(QEL, "C1 0E 4562 4040 0F C2"), U"A|日　|B");
  EXPECT_EQ(Read(CII, "467C 20 2341 0A B1"), U"日 Ａ\nｱ");
  EXPECT_EQ(Read(JIS, "46 1B2442 467C 0A 1B2849 31 1B2842 31"), U"F|日\n|ｱ|1");
}

TEST(Codec, StopsAtTheEndOfMalformedText) {
  EXPECT_EQ(Read(UNICODE, "0041 65"), U"A?");
  EXPECT_EQ(Read(UTF8, "80 C181 EDA080 FF E697"), U"?????");
  EXPECT_EQ(Read(SJIS, "41 93"), U"A?");
  EXPECT_EQ(Read(EUC, "C641 8FAB"), U"??");
  EXPECT_EQ(Read(QEL, "0E 00C1 45"), U"|??");
  EXPECT_EQ(Read(JIS, "1B2442 46"), U"|?");
  EXPECT_EQ(Read(JIS, "1B24"), U"\x1B$");
}

TEST(Codec, WholeUnitsStopBeforeOneThatIsCutShort) {
  const struct {
    CharSet set;
    std::string_view text;
    size_t length;
  } cases[] = {
      {LATIN1, "41 E9", 2},
      {UNICODE, "0041 65", 2},
      {UTF8, "41 80 E697A5 E697", 5},
      {UTF8, "F0 F0 F0 F0 F0", 4},  // a lead byte of four takes what follows, whatever it is
      {UTF8, "FE FF C3", 2},
      {SJIS, "41 B1 835C 93", 4},
      {SJIS, "9320 93", 2},
      {EUC, "41 8EB1 8FABB1 8FAB", 6},
      {CII, "467C 0A 23", 3},
      {QEL, "C1 0E 4562 45", 4},
      {JIS, "41 1B2442 467C 46", 6},
      {JIS, "1B24", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeUnitsLength(c.set, FromHex(c.text)), c.length) << c.text;
}

// Long texts of bytes that begin, continue and cut characters, where a walk from the start is the measure.
TEST(Codec, WholeUnitsOfLongMalformedTexts) {
  constexpr uint8_t kAlphabet[] = {0x0A, 0x41, 0x80, 0x81, 0x8E, 0x8F, 0xA1, 0xC3, 0xE6, 0xF0, 0xFC, 0xFE};
  const auto walked = [](CharSet set, ByteView text) {
    size_t length = 0;
    for (ShiftState state = ShiftState::Single; length < text.size();) {
      const TextUnit unit = NextUnit(set, text.subspan(length), state);
      if (unit.isCut) break;
      length += unit.length;
    }
    return length;
  };
  std::mt19937 random(12);
  for (int round = 0; round < 4000; ++round) {
    std::vector<uint8_t> text(random() % 200);
    // Mostly one byte, so that long runs of it leave no offset near the end that no unit crosses.
    const uint8_t usual = kAlphabet[random() % std::size(kAlphabet)];
    for (uint8_t& byte : text) byte = random() % 4 == 0 ? kAlphabet[random() % std::size(kAlphabet)] : usual;
    for (const CharSet set : {UTF8, SJIS, EUC, CII})
      ASSERT_EQ(WholeUnitsLength(set, text), walked(set, text))
          << int(set) << ": " << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace nexapi::test
