// The LANGTAB of each multi-byte set, for its descriptor.
#pragma once

#include <array>
#include <cstdint>

#include "base/endian.h"
#include "charset/codec.h"
#include "charset/descriptor.h"

namespace nexapi::japanese_words {

// Every set spells the same characters, in the order of LANGTAB's members.
inline constexpr size_t kCharacters = 44;
using Codes = std::array<char16_t, kCharacters + 1>;

inline constexpr Codes kUnicode = {
    u"明治大正昭和平成日月火水木金土年月日曜日午前午後時分秒０１２３４５６７８９（）：，．−／"};
inline constexpr Codes kSjis = {0x96BE, 0x8EA1, 0x91E5, 0x90B3, 0x8FBA, 0x9861, 0x95BD, 0x90AC, 0x93FA,
                                0x8C8E, 0x89CE, 0x9085, 0x96D8, 0x8BE0, 0x9379, 0x944E, 0x8C8E, 0x93FA,
                                0x976A, 0x93FA, 0x8CDF, 0x914F, 0x8CDF, 0x8CE3, 0x8E9E, 0x95AA, 0x9562,
                                0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
                                0x8258, 0x8169, 0x816A, 0x8146, 0x8143, 0x8144, 0x817C, 0x815E};
inline constexpr Codes kJis = {0x4C40, 0x3C23, 0x4267, 0x4035, 0x3E3C, 0x4F42, 0x4A3F, 0x402E, 0x467C,
                               0x376E, 0x3250, 0x3F65, 0x4C5A, 0x3662, 0x455A, 0x472F, 0x376E, 0x467C,
                               0x4D4B, 0x467C, 0x3861, 0x4130, 0x3861, 0x3865, 0x3B7E, 0x4A2C, 0x4943,
                               0x2330, 0x2331, 0x2332, 0x2333, 0x2334, 0x2335, 0x2336, 0x2337, 0x2338,
                               0x2339, 0x214A, 0x214B, 0x2127, 0x2124, 0x2125, 0x215D, 0x213F};
inline constexpr Codes kQel = {0x45A6, 0x4584, 0x455B, 0x4577, 0x45B3, 0x457A, 0x458D, 0x45BA, 0x4562,
                               0x4561, 0x4785, 0x459C, 0x456C, 0x4586, 0x4684, 0x4560, 0x4561, 0x4562,
                               0x4BFE, 0x4562, 0x45DF, 0x45AF, 0x45DF, 0x45E5, 0x4651, 0x45B4, 0x4DBA,
                               0x42F0, 0x42F1, 0x42F2, 0x42F3, 0x42F4, 0x42F5, 0x42F6, 0x42F7, 0x42F8,
                               0x42F9, 0x424D, 0x425D, 0x4271, 0x426B, 0x424B, 0x4260, 0x4261};

constexpr auto InTwoBytes(const Codes& codes, void (*store)(uint8_t*, uint16_t), uint16_t highBits = 0) {
  std::array<uint8_t, 2 * kCharacters> bytes{};
  for (size_t i = 0; i < kCharacters; ++i) store(&bytes[2 * i], codes[i] | highBits);
  return bytes;
}

inline constexpr auto kUnicodeBytes = InTwoBytes(kUnicode, StoreBE16);
inline constexpr auto kUnicodeLBytes = InTwoBytes(kUnicode, StoreLE16);
inline constexpr auto kSjisBytes = InTwoBytes(kSjis, StoreBE16);
inline constexpr auto kJisBytes = InTwoBytes(kJis, StoreBE16);
inline constexpr auto kEucBytes = InTwoBytes(kJis, StoreBE16, 0x8080);
inline constexpr auto kQelBytes = InTwoBytes(kQel, StoreBE16);

// Here the minus sign is U+FF0D, not U+2212.
inline constexpr auto kUtf8Bytes = [] {
  std::array<uint8_t, 3 * kCharacters> bytes{};
  std::copy_n(u8"明治大正昭和平成日月火水木金土年月日曜日午前午後時分秒０１２３４５６７８９（）：，．－／",
              bytes.size(), bytes.begin());
  return bytes;
}();

constexpr LANGTAB MakeTable(CharSet set, ByteView characters) {
  const size_t width = characters.size() / kCharacters;
  const auto next = [&](size_t count) {
    return Take(std::exchange(characters, Drop(characters, count * width)), count * width);
  };
  LANGTAB table{.shiftIn = ShiftSequence(set, ShiftState::Single),
                .shiftOut = ShiftSequence(set, ShiftState::Double)};
  for (ByteView& era : table.eraNames) era = next(2);
  for (ByteView& day : table.dayNames) day = next(1);
  for (ByteView* mark : {&table.yearMark, &table.monthMark, &table.dayMark}) *mark = next(1);
  for (ByteView* mark : {&table.weekdayMark, &table.amMark, &table.pmMark}) *mark = next(2);
  for (ByteView* mark : {&table.hourMark, &table.minuteMark, &table.secondMark}) *mark = next(1);
  for (ByteView& digit : table.digits) digit = next(1);
  table.punctuation = {next(1), next(1), next(1), next(1), next(1), next(1), next(1)};
  if (width == 2) {
    const size_t lead = set == CharSet::UNICODEL ? 1 : 0;
    table.digitLead = table.digits[0][lead];
    table.digitFirst = table.digits[0][1 - lead];
    table.digitLast = table.digits[9][1 - lead];
  }
  return table;
}

inline constexpr LANGTAB UNICODE_L = MakeTable(CharSet::UNICODE, kUnicodeBytes);
inline constexpr LANGTAB UNICODEL_L = MakeTable(CharSet::UNICODEL, kUnicodeLBytes);
inline constexpr LANGTAB UTF8_L = MakeTable(CharSet::UTF8, kUtf8Bytes);
inline constexpr LANGTAB SJIS_L = MakeTable(CharSet::SJIS, kSjisBytes);
inline constexpr LANGTAB EUC_L = MakeTable(CharSet::EUC, kEucBytes);
inline constexpr LANGTAB CII_L = MakeTable(CharSet::CII, kJisBytes);
inline constexpr LANGTAB JIS_L = MakeTable(CharSet::JIS, kJisBytes);
inline constexpr LANGTAB QEL_L = MakeTable(CharSet::QEL, kQelBytes);

}  // namespace nexapi::japanese_words
