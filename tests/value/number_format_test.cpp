/*
 * Checks number formats from their text to their use: ExtToNString turns a format into bytes and a
 * set of limits, NEStr walks such bytes element by element, and NumberFormatCache hands out the
 * same elements as an array. In the stored form each element is a code followed by whatever data
 * that code carries, and a 00 byte closes the format. Expected bytes are spelled out in hex, so a
 * change of the stored layout fails here.
 */
#include "value/number_format.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "value/hex.h"
#include "value/number_format_compiler.h"

namespace nexapi {
namespace {

TEST(NumberFormatCompiler, Compiles) {
  // In the first row L gives 03, the minus with its text gives 05 01 28, and the separators give
  // 08 01 2C and 0F 01 2E. A sign without text stands for itself, as 05 01 2D for L-. Inside
  // quotes // yields one slash and /' a quote, but a slash before another character stays, so ///x
  // becomes //x.
  const struct {
    const char *format, *expected;
    // Zero where the format gives no number. The second row yields 3, 10, 2 and 4 from left to
    // right, and none of them appears in the bytes.
    FormatLimits limits;
  } cases[] = {
      {"L-'('#','###'.'##T-')'", "03 05 01 28 08 01 2C 0F 01 2E 16 1A 01 29 00"},
      {"3#','###10'.'2##4", "08 01 2C 0F 01 2E 00", {3, 10, 2, 4}},
      {"{#['.']###255[','##]}", "07 01 2E 0E 01 2C 00", {0, 255, 0, 0}},
      {"#','###v2t+-''Z''", "08 01 2C 14 02 16 19 01 2B 16 18 01 2D 16 17 00 00"},
      {"####", "00"},
      {"#''###5##", "08 00 00", {0, 5, 0, 0}},
      {"L-", "03 05 01 2D 00"},
      {"[-]#','###", "18 01 2D 08 01 2C 00"},
      {"l[+]Z' '####T[+'C']", "06 01 2B 03 04 01 20 1B 01 43 00"},
      {"#','###'/''##", "08 01 2C 0F 01 27 00"},
      {"L-'///x'", "03 05 03 2F 2F 78 00"},
  };
  for (const auto& c : cases) {
    Buffer out;
    EXPECT_EQ(ExtToNString(AsBytes(c.format), out), c.limits) << c.format;
    EXPECT_EQ(ToHex(out.view()), c.expected) << c.format;
  }
}

TEST(NumberFormatCompiler, RefusesAndAppendsNothing) {
  // With the closing quote this makes 124 characters and compiles, while one more x is refused.
  const std::string longest = "L-'" + std::string(120, 'x');
  const std::string formats[] = {"{}",      "{L-}",          "{####",    "####}",       "{{####}}",
                                 "]",       "-####",         "LZ",       "L-'(",        "L ",
                                 "###",     "####V",         "####V256", "#[','###",    "####['.'##",
                                 "####'.'", "#','###'.''##", "256####",  longest + "x'"};
  for (const std::string& format : formats) {
    // Earlier content shows that a refusal leaves no partial output behind, even when the error
    // comes late, as in ####V256.
    Buffer out(AsBytes("kept"));
    EXPECT_EQ(ExtToNString(AsBytes(format), out), std::nullopt) << format;
    EXPECT_EQ(AsText(out.view()), "kept");
  }
  Buffer out;
  EXPECT_TRUE(ExtToNString(AsBytes(longest + "'"), out));
}

TEST(NumberFormatCompiler, ReportsTheSizeThatFixedRoomLacks) {
  std::array<uint8_t, 8> room{};
  const auto compile = [&room](const char* format, size_t size) {
    return ExtToNString(AsBytes(format), std::span(room).first(size));
  };
  // The result takes five bytes, yet room for five is refused with the negated size and nothing
  // written; the room must be one byte larger.
  EXPECT_EQ(compile("3L-", 5)->size, -5);
  EXPECT_EQ(room[0], 0);
  const std::optional<CompiledIntoRoom> fitted = compile("3L-", 6);
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->size, 5);
  EXPECT_EQ(fitted->limits, (FormatLimits{3, 0, 0, 0}));
  EXPECT_EQ(ToHex(std::span(room).first(5)), "03 05 01 2D 00");
  EXPECT_EQ(compile("{L-}", 8), std::nullopt);
}

TEST(NumberFormat, StepsOverEveryLayoutAndNeverPastItsEnd) {
  // The default text length 02 00 has its low byte first, but the type 01 02 after 0C has its high
  // byte first.
  const std::vector<uint8_t> bytes =
      FromHex("01 02 00 4E 00 03 05 00 0C 01 02 01 2C 14 00 15 1C 1A 01 29 00");
  std::vector<NumberElement> elements;
  for (const NumberElement& element : NEStr(bytes, DefaultTextLength::TwoBytes)) elements.push_back(element);
  ASSERT_EQ(elements.size(), 8u);
  EXPECT_EQ(ToHex(elements[0].text), "4E 00");
  EXPECT_EQ(elements[3].type, 0x0102);
  EXPECT_EQ(elements[3].source(), SeparatorSource::RestrictionList);
  EXPECT_EQ(AsText(elements[3].text), ",");
  EXPECT_EQ(elements[7].sign(), SignCase::Negative);

  for (size_t length = 0; length <= bytes.size(); ++length) {
    // A copy of exactly this length lets a memory checker notice a read past the end. Cuts between
    // two elements must fail too, because the closing 00 is missing.
    const std::vector<uint8_t> cut(bytes.data(), bytes.data() + length);
    EXPECT_EQ(IsWellFormed(NEStr(cut, DefaultTextLength::TwoBytes)), length == bytes.size()) << length;
  }
}

TEST(NumberFormat, DefaultTextMayBeLongerThan255Bytes) {
  // Read as two bytes, 04 01 is 0x0104, or 260; read as one byte, the length is 4 and the 01
  // already belongs to the text.
  std::vector<uint8_t> bytes = {1, 4, 1};
  bytes.resize(3 + 260 + 1);
  EXPECT_EQ(NEStr(bytes, DefaultTextLength::TwoBytes).begin()->text.size(), 260u);
  EXPECT_EQ(NEStr(bytes, DefaultTextLength::OneByte).begin()->text.size(), 4u);
}

// The codes and texts of the elements, as a walk over the stored form finds them.
std::string Described(NumberElements elements) {
  std::string text;
  for (const NumberElement& element : elements)
    text += std::to_string(static_cast<int>(element.code)) + "'" + std::string(AsText(element.text)) + "' ";
  return text;
}
std::string Described(NEStr format) {
  std::vector<NumberElement> elements;
  for (const NumberElement& element : format) elements.push_back(element);
  return Described(elements);
}

TEST(NumberFormatCache, KeepsWhatThePoolHoldsAndTakesApartTheRestAtEachUse) {
  // Two formats one after the other, the first with a default text of two bytes long under TwoBytes.
  const std::vector<uint8_t> pool = FromHex("01 02 00 4E 41 03 05 01 2D 0F 01 2E 00 08 01 2C 14 02 00");
  const ByteView first = ByteView(pool).first(13), second = ByteView(pool).subspan(13);
  std::vector<NumberElement> spare;
  // Units of 16 bytes put both formats in one unit, as a pool never does.
  for (const unsigned unitShift : {0u, 4u}) {
    NumberFormatCache cache(pool, unitShift);
    for (int use = 0; use < 2; ++use) {
      // The last two slices start where the first does, so the address alone cannot identify a
      // format. One lacks the closing 00, the other ends inside the two-byte length.
      for (const ByteView bytes : {first, second, ByteView(pool).first(9), first.first(2)}) {
        for (const DefaultTextLength length : {DefaultTextLength::TwoBytes, DefaultTextLength::OneByte}) {
          const NEStr format(bytes, length);
          EXPECT_EQ(Described(cache.ElementsOf(format, spare)), Described(format))
              << unitShift << ": " << ToHex(bytes);
        }
      }
    }
  }
  NumberFormatCache cache(pool, 0);
  // A format elsewhere is taken apart into the spare room.
  const std::vector<uint8_t> copy(first.begin(), first.end());
  // The view points into spare, so spare must stay unchanged while the elements are read.
  const NumberElements elements = cache.ElementsOf(NEStr(copy, DefaultTextLength::TwoBytes), spare);
  EXPECT_EQ(elements.data(), spare.data());
  EXPECT_EQ(Described(elements), "1'NA' 3'' 5'-' 15'.' ");
}

}  // namespace
}  // namespace nexapi
