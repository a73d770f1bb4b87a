/*
 * Checks the packing of date digits into decimal nibbles, and the unpacking of BCD bytes into
 * digits, against literal bytes. Packing rewrites its buffer in place and returns whether it
 * succeeded; unpacking returns a separate buffer, or nullopt for a nibble it refuses.
 */
#include "build/date_packing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/text.h"

namespace nexapi {
namespace {

using mapbuilder::Hex;

// The set's class table decides which bytes count as digits, so the same text can pack in one set
// and fail in another.
std::string Packed(const std::string& text, BinaryKind kind, CharSet set = CharSet::ASCII,
                   bool* valid = nullptr) {
  Buffer bytes(AsBytes(text));
  const bool ok = PackDateDigits(bytes, kind, DescriptorOf(set).classTable);
  if (valid) *valid = ok;
  return std::string(bytes.view().begin(), bytes.view().end());
}

TEST(DatePacking, PacksLikeCobol) {
  // GnuCOBOL: MOVE to unsigned PIC 9(n) COMP-3 fields of 8, 7 and 6 digits.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"20240131", "02 02 40 13 1F"},
      {"2024013", "20 24 01 3F"},
      {"240131", "02 40 13 1F"},
  };
  for (const auto& [text, bytes] : cases) {
    bool valid = false;
    EXPECT_EQ(Packed(text, BinaryKind::Packed, CharSet::ASCII, &valid), Hex(bytes)) << text;
    EXPECT_TRUE(valid);
  }
  // The set's own digits, EBCDIC here, pack the same.
  EXPECT_EQ(Packed(Hex("F2 F0 F2 F4 F0 F1 F3 F1"), BinaryKind::Packed, CharSet::EBCDIC),
            Hex("02 02 40 13 1F"));
}

TEST(DatePacking, BcdAndMarks) {
  EXPECT_EQ(Packed("20240131", BinaryKind::BCD), Hex("20 24 01 31"));
  // Without a sign nibble an odd count is filled at the front with F: seven digits make eight
  // nibbles, four bytes.
  EXPECT_EQ(Packed("2024013", BinaryKind::BCD), Hex("F2 02 40 13"));
  bool valid = true;
  // Failure replaces the whole text with half its length plus one marks: 8 / 2 + 1 = 5.
  EXPECT_EQ(Packed("2024##31", BinaryKind::Packed, CharSet::ASCII, &valid), "#####");
  EXPECT_FALSE(valid);
  // An ASCII digit is no EBCDIC digit.
  EXPECT_EQ(Packed("2024", BinaryKind::BCD, CharSet::EBCDIC, &valid), "###");
  EXPECT_FALSE(valid);
  EXPECT_EQ(Packed("2024", BinaryKind::Integer), "2024");
}

TEST(DatePacking, UnpacksBcdDigits) {
  const auto digits = [](const std::string& hex, uint16_t fixedSize) -> std::optional<std::string> {
    const std::optional<Buffer> text = UnpackBcdDate(AsBytes(Hex(hex)), fixedSize);
    if (!text) return std::nullopt;
    return std::string(text->view().begin(), text->view().end());
  };
  EXPECT_EQ(digits("20 24 01 31", 0), "20240131");
  // A last nibble of C or F is a sign and gives no digit.
  EXPECT_EQ(digits("20 24 01 3C", 0), "2024013");
  EXPECT_EQ(digits("20 24 01 3F", 0), "2024013");
  // A fixed size keeps the last digits, here dropping the century.
  EXPECT_EQ(digits("20 24 01 31", 6), "240131");
  // What packing an odd count of digits gives reads back.
  EXPECT_EQ(digits("F2 02 40 13", 7), "2024013");
  EXPECT_EQ(digits("2A", 0), std::nullopt);
  // A sign nibble before the last place is refused.
  EXPECT_EQ(digits("2C 31", 0), std::nullopt);
}

}  // namespace
}  // namespace nexapi
