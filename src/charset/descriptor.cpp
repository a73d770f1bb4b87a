// The western tables are written once, in ASCII, and encoded for each family of sets by the compiler.
#include "charset/descriptor.h"

#include <numeric>

#include "charset/ebcdic_tables.h"
#include "charset/equivalents.h"
#include "charset/japanese_words.h"

namespace nexapi {
namespace {

using namespace equivalents;
using namespace japanese_words;

// A family of sets is the table that takes ASCII to it.
constexpr ByteTable kAscii = [] {
  ByteTable table{};
  std::iota(table.begin(), table.end(), uint8_t{0});
  return table;
}();
constexpr const ByteTable& kEbcdic = UtoETable;

template <size_t N>
constexpr std::array<uint8_t, N - 1> Encode(const ByteTable& family, const char (&text)[N]) {
  std::array<uint8_t, N - 1> bytes{};
  std::transform(text, text + N - 1, bytes.begin(), [&](uint8_t character) { return family[character]; });
  return bytes;
}

constexpr CSCLASS MakeClassTable(const ByteTable& family) {
  return {.digits = Encode(family, "0123456789"),
          .upper = Encode(family, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
          .lower = Encode(family, "abcdefghijklmnopqrstuvwxyz"),
          .leftBrace = family['{'],
          .rightBrace = family['}'],
          .comma = family[','],
          .period = family['.'],
          .space = family[' '],
          .plus = family['+'],
          .minus = family['-'],
          .overflow = Encode(family, "#########"),
          .doubleQuote = family['"'],
          .singleQuote = family['\''],
          .colon = family[':']};
}

constexpr CSCLASS ASCII_CS = MakeClassTable(kAscii);
constexpr CSCLASS EBCDIC_CS = MakeClassTable(kEbcdic);

constexpr uint8_t kAsciiWhiteSpace[] = {0x20, 0x09, 0x0A, 0x0B, 0x0C, 0x0D};
constexpr uint8_t kEbcdicWhiteSpace[] = {0x40, 0x25, 0x05, 0x0B, 0x0C, 0x0D, 0x15};

constexpr CHARTYPES MakeCharTypes(const ByteTable& family, ByteView whiteSpace) {
  using enum CharType;
  CHARTYPES table{.caseBit = static_cast<uint8_t>(family['a'] ^ family['A'])};
  const auto mark = [&](uint8_t first, uint8_t last, Flags<CharType> types) {
    for (size_t character = first; character <= last; ++character) table.types[family[character]].Set(types);
  };
  mark(' ', '~', Print);
  mark('0', '9', {Num, Word});
  mark('A', 'Z', {Alpha, Upper, Word});
  mark('a', 'z', {Alpha, Lower, Word});
  for (const uint8_t character : {'-', '.', '_'}) mark(character, character, Word);
  for (const uint8_t byte : whiteSpace) table.types[byte].Set(Space);
  return table;
}

constexpr CHARTYPES ASCII_Char_Types = MakeCharTypes(kAscii, kAsciiWhiteSpace);

// EBCDIC prints the cent sign, the not sign and the broken bar in place of the brackets and the circumflex.
constexpr CHARTYPES EBCDIC_Char_Types = [] {
  CHARTYPES table = MakeCharTypes(kEbcdic, kEbcdicWhiteSpace);
  for (const char16_t character : {u'[', u']', u'^'}) table.types[kEbcdic[character]] = {};
  for (const char16_t character : {u'¢', u'¬', u'¦'}) table.types[kEbcdic[character]] = CharType::Print;
  return table;
}();

constexpr CHARTYPES LATIN1_Char_Types = [] {
  using enum CharType;
  CHARTYPES table = ASCII_Char_Types;
  for (size_t letter = u'À'; letter <= u'Þ'; ++letter) table.types[letter] = {Print, Alpha, Upper};
  for (size_t letter = u'à'; letter <= u'þ'; ++letter) table.types[letter] = {Print, Alpha, Lower};
  table.types[u'ß'] = table.types[u'ÿ'] = {Print, Alpha};
  table.types[u'×'] = table.types[u'÷'] = Print;
  return table;
}();

// The month, day and zone names in the order of WNAMES, each ended by a comma.
constexpr char kNames[] =
    ",January,February,March,April,May,June,July,August,September,October,November,December,"
    "#########,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday,"
    "GMT,WAT,AT ,###,AST,EST,CST,MST,PST,YST,HST,NT ,NZT,###,"
    "GST,JST,CCT,WAT,ZP6,ZP5,ZP4,BT ,EET,CET,EDT,CDT,MDT,PDT,";

// The bytes that a WNAMES points to.
struct WesternTexts {
  constexpr explicit WesternTexts(const ByteTable& family) : names(Encode(family, kNames)) {
    for (size_t number = 0; number < 100; ++number) {
      numbers[2 * number] = family['0' + number / 10];
      numbers[2 * number + 1] = family['0' + number % 10];
    }
  }

  std::array<uint8_t, sizeof kNames - 1> names;
  std::array<uint8_t, 200> numbers{};
};

constexpr WNAMES MakeNames(const ByteTable& family, const WesternTexts& texts, ByteView whiteSpace) {
  WNAMES table{.eraLetters = {0, family['M'], family['T'], family['S'], family['H']},
               .numbers = texts.numbers,
               .whiteSpace = whiteSpace};
  auto next = texts.names.begin();
  const auto fill = [&](std::span<ByteView> names) {
    for (ByteView& name : names) {
      const auto comma = std::find(next, texts.names.end(), family[',']);
      name = {std::exchange(next, comma + 1), comma};
    }
  };
  fill(table.monthNames);
  fill(table.dayNames);
  fill(table.zoneNames);
  return table;
}

constexpr WesternTexts kAsciiTexts(kAscii);
constexpr WesternTexts kEbcdicTexts(kEbcdic);
constexpr WNAMES W_ASCII = MakeNames(kAscii, kAsciiTexts, kAsciiWhiteSpace);
constexpr WNAMES W_EBCDIC = MakeNames(kEbcdic, kEbcdicTexts, kEbcdicWhiteSpace);

constexpr std::pair<std::string_view, CharSet> TuvCSNames[] = {
    {"native", CharSet::NATIVE},       {"ascii", CharSet::ASCII},  {"ebcdic", CharSet::EBCDIC},
    {"unicode_be", CharSet::UNICODE},  {"euc", CharSet::EUC},      {"sjis", CharSet::SJIS},
    {"qelkanji", CharSet::QEL},        {"ciikanji", CharSet::CII}, {"jis", CharSet::JIS},
    {"unicode_le", CharSet::UNICODEL}, {"utf-8", CharSet::UTF8},   {"latin1", CharSet::LATIN1},
    {"mixed", CharSet::MIXED},
};

using enum TextRoutines;

}  // namespace

// clang-format off
constinit const std::array<CSDESC, kBuiltInCharSets> kDescriptors = {{
    {CharSet::NATIVE,   ASCII_CS,  ASCII_Char_Types,  W_ASCII,  nullptr,     nullptr,    None},
    {CharSet::ASCII,    ASCII_CS,  ASCII_Char_Types,  W_ASCII,  nullptr,     nullptr,    None},
    {CharSet::EBCDIC,   EBCDIC_CS, EBCDIC_Char_Types, W_EBCDIC, nullptr,     nullptr,    None},
    {CharSet::UNICODE,  ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &UNICODE_L,  &UNICODE_E, All},
    {CharSet::EUC,      ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &EUC_L,      &EUC_E,     All},
    {CharSet::SJIS,     ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &SJIS_L,     &SJIS_E,    All},
    {CharSet::QEL,      EBCDIC_CS, EBCDIC_Char_Types, W_EBCDIC, &QEL_L,      &QEL_E,     All},
    {CharSet::CII,      ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &CII_L,      &JIS_E,     All},
    {CharSet::JIS,      ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &JIS_L,      &JIS_E,     AllButPadding},
    {CharSet::UNICODEL, ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &UNICODEL_L, &UNICODE_E, All},
    {CharSet::UTF8,     ASCII_CS,  ASCII_Char_Types,  W_ASCII,  &UTF8_L,     nullptr,    All},
    {CharSet::LATIN1,   ASCII_CS,  LATIN1_Char_Types, W_ASCII,  nullptr,     nullptr,    None},
}};
// clang-format on

std::optional<CharSet> FindBuiltInCharSet(std::string_view name) {
  const auto same = [](uint8_t given, uint8_t known) { return ASCII_Char_Types.ToLower(given) == known; };
  for (const auto& [known, set] : TuvCSNames) {
    if (std::ranges::equal(name, known.substr(0, name.size()), same)) return set;
  }
  return std::nullopt;
}

}  // namespace nexapi
