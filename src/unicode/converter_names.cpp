/*
 * Translates character set ids to ICU converter names and names back to ids. Ids below kFirstIcuId
 * index the first table directly, and later ones index the second after that start is subtracted.
 * The way back tries the built-in names, then the rows of the ICU table, and ends with the map's
 * own set for a name that nothing matches. No converter is opened here, so a name that is returned
 * does not promise that ICU has its table.
 */
#include "unicode/converter_names.h"

#include <iterator>
#include <optional>
#include <string>

#include <unicode/ucnv.h>

#include "charset/descriptor.h"

namespace nexapi {
namespace {

// Where the second table takes over: row = id - 12, so id 30 is row 18, "gb18030".
constexpr size_t kFirstIcuId = static_cast<size_t>(CharSet::IcuUtf8);
// Enough for every row of the tables, the longest of which have 28 characters, such as
// "ISO_2022,locale=ja,version=0".
constexpr size_t kMaxNameLength = 30;

// By id.
constexpr const char* kBuiltInConverters[kFirstIcuId] = {
    nullptr,                        // NATIVE
    "latin1",                       // ASCII
    "ibm-1047_P100-1995,swaplfnl",  // EBCDIC
    "UTF-16BE",                     // UNICODE
    "EUC_JP",                       // EUC
    "SHIFT_JIS",                    // SJIS
    "ibm-939_P120-1999",            // QEL
    "MS_KANJI",                     // CII
    "JIS",                          // JIS
    "UTF-16LE",                     // UNICODEL
    "UTF-8",                        // UTF8
    "latin1",                       // LATIN1
};

// The converters of ids 12 to 237. Compiled maps store the ids, so no row may move, whatever ICU's own list
// of converters does. ICU no longer ships 119, 127 and 138; where it has replaced a table, the row names the
// successor.
// clang-format off
constexpr const char* icuConverters[] = {
    /*  12 */ "UTF-8", "UTF-16",
    /*  14 */ "UTF-16BE", "UTF-16LE",
    /*  16 */ "UTF-32", "UTF-32BE",
    /*  18 */ "UTF-32LE", "UTF16_PlatformEndian",
    /*  20 */ "UTF16_OppositeEndian", "UTF32_PlatformEndian",
    /*  22 */ "UTF32_OppositeEndian", "UTF-7",
    /*  24 */ "IMAP-mailbox-name", "SCSU",
    /*  26 */ "BOCU-1", "CESU-8",
    /*  28 */ "ISO-8859-1", "US-ASCII",
    /*  30 */ "gb18030", "US-ASCII",
    /*  32 */ "ibm-912_P100-1995", "ibm-913_P100-2000",
    /*  34 */ "ibm-914_P100-1995", "ibm-915_P100-1995",
    /*  36 */ "ibm-1089_P100-1995", "ibm-813_P100-1995",
    /*  38 */ "ibm-916_P100-1995", "ibm-920_P100-1995",
    /*  40 */ "ibm-921_P100-1995", "ibm-923_P100-1998",
    /*  42 */ "ibm-942_P12A-1999", "ibm-943_P15A-2003",
    /*  44 */ "ibm-943_P130-1999", "ibm-33722_P12A_P12A-2009_U2",
    /*  46 */ "ibm-33722_P120-1999", "ibm-954_P101-2007",
    /*  48 */ "ibm-1373_P100-2002", "windows-950-2000",
    /*  50 */ "ibm-950_P110-1999", "ibm-1375_P100-2008",
    /*  52 */ "ibm-1375_P100-2008", "ibm-1386_P100-2001",
    /*  54 */ "windows-936-2000", "ibm-1383_P110-1999",
    /*  56 */ "ibm-5478_P100-1995", "ibm-964_P110-1999",
    /*  58 */ "ibm-949_P110-1999", "ibm-949_P11A-1999",
    /*  60 */ "ibm-970_P110_P110-2006_U2", "ibm-971_P100-1995",
    /*  62 */ "ibm-1363_P11B-1998", "ibm-1363_P110-1997",
    /*  64 */ "windows-949-2000", "ibm-1162_P100-1999",
    /*  66 */ "ibm-874_P100-1995", "windows-874-2000",
    /*  68 */ "ibm-437_P100-1995", "ibm-850_P100-1995",
    /*  70 */ "ibm-851_P100-1995", "ibm-852_P100-1995",
    /*  72 */ "ibm-855_P100-1995", "ibm-856_P100-1995",
    /*  74 */ "ibm-857_P100-1995", "ibm-858_P100-1997",
    /*  76 */ "ibm-860_P100-1995", "ibm-861_P100-1995",
    /*  78 */ "ibm-862_P100-1995", "ibm-863_P100-1995",
    /*  80 */ "ibm-864_X110-1999", "ibm-865_P100-1995",
    /*  82 */ "ibm-866_P100-1995", "ibm-867_P100-1998",
    /*  84 */ "ibm-868_P100-1995", "ibm-869_P100-1995",
    /*  86 */ "ibm-878_P100-1996", "ibm-901_P100-1999",
    /*  88 */ "ibm-902_P100-1999", "ibm-922_P100-1999",
    /*  90 */ "ibm-4909_P100-1999", "ibm-5346_P100-1998",
    /*  92 */ "ibm-5347_P100-1998", "ibm-5348_P100-1997",
    /*  94 */ "ibm-5349_P100-1998", "ibm-5350_P100-1998",
    /*  96 */ "ibm-9447_P100-2002", "windows-1256",
    /*  98 */ "ibm-9449_P100-2002", "ibm-5354_P100-1998",
    /* 100 */ "ibm-1250_P100-1995", "ibm-1251_P100-1995",
    /* 102 */ "ibm-1252_P100-2000", "ibm-1253_P100-1995",
    /* 104 */ "ibm-1254_P100-1995", "ibm-1255_P100-1995",
    /* 106 */ "ibm-5351_P100-1998", "ibm-1256_P110-1997",
    /* 108 */ "ibm-5352_P100-1998", "ibm-1257_P100-1995",
    /* 110 */ "ibm-5353_P100-1998", "ibm-1258_P100-1997",
    /* 112 */ "macos-0_2-10.2", "macos-6_2-10.4",
    /* 114 */ "macos-7_3-10.2", "macos-29-10.2",
    /* 116 */ "macos-35-10.2", "ibm-1051_P100-1995",
    /* 118 */ "ibm-1276_P100-1995", "ibm-1277_P100-1995",
    /* 120 */ "ibm-1006_P100-1995", "ibm-1098_P100-1995",
    /* 122 */ "ibm-1124_P100-1996", "ibm-1125_P100-1997",
    /* 124 */ "ibm-1129_P100-1997", "ibm-1131_P100-1997",
    /* 126 */ "ibm-1133_P100-1997", "ibm-1381_P110-1999",
    /* 128 */ "ISO_2022,locale=ja,version=0", "ISO_2022,locale=ja,version=1",
    /* 130 */ "ISO_2022,locale=ja,version=2", "ISO_2022,locale=ja,version=3",
    /* 132 */ "ISO_2022,locale=ja,version=4", "ISO_2022,locale=ko,version=0",
    /* 134 */ "ISO_2022,locale=ko,version=1", "ISO_2022,locale=zh,version=0",
    /* 136 */ "ISO_2022,locale=zh,version=1", "HZ",
    /* 138 */ "ibm-897_P100-1995", "ISCII,version=0",
    /* 140 */ "ISCII,version=1", "ISCII,version=2",
    /* 142 */ "ISCII,version=3", "ISCII,version=4",
    /* 144 */ "ISCII,version=5", "ISCII,version=6",
    /* 146 */ "ISCII,version=7", "ISCII,version=8",
    /* 148 */ "LMBCS-1", "LMBCS-2",
    /* 150 */ "LMBCS-3", "LMBCS-4",
    /* 152 */ "LMBCS-5", "LMBCS-6",
    /* 154 */ "LMBCS-8", "LMBCS-11",
    /* 156 */ "LMBCS-16", "LMBCS-17",
    /* 158 */ "LMBCS-18", "LMBCS-19",
    /* 160 */ "ibm-37_P100-1995", "ibm-273_P100-1995",
    /* 162 */ "ibm-277_P100-1995", "ibm-278_P100-1995",
    /* 164 */ "ibm-280_P100-1995", "ibm-284_P100-1995",
    /* 166 */ "ibm-285_P100-1995", "ibm-290_P100-1995",
    /* 168 */ "ibm-297_P100-1995", "ibm-420_X120-1999",
    /* 170 */ "ibm-424_P100-1995", "ibm-500_P100-1995",
    /* 172 */ "ibm-803_P100-1999", "ibm-838_P100-1995",
    /* 174 */ "ibm-870_P100-1995", "ibm-871_P100-1995",
    /* 176 */ "ibm-875_P100-1995", "ibm-918_P100-1995",
    /* 178 */ "ibm-930_P120-1999", "ibm-933_P110-1995",
    /* 180 */ "ibm-935_P110-1999", "ibm-937_P110-1999",
    /* 182 */ "ibm-939_P120-1999", "ibm-1025_P100-1995",
    /* 184 */ "ibm-1026_P100-1995", "ibm-1047_P100-1995",
    /* 186 */ "ibm-1097_P100-1995", "ibm-1112_P100-1995",
    /* 188 */ "ibm-1122_P100-1999", "ibm-1123_P100-1995",
    /* 190 */ "ibm-1130_P100-1997", "ibm-1132_P100-1998",
    /* 192 */ "ibm-1140_P100-1997", "ibm-1141_P100-1997",
    /* 194 */ "ibm-1142_P100-1997", "ibm-1143_P100-1997",
    /* 196 */ "ibm-1144_P100-1997", "ibm-1145_P100-1997",
    /* 198 */ "ibm-1146_P100-1997", "ibm-1147_P100-1997",
    /* 200 */ "ibm-1148_P100-1997", "ibm-1149_P100-1997",
    /* 202 */ "ibm-1153_P100-1999", "ibm-1154_P100-1999",
    /* 204 */ "ibm-1155_P100-1999", "ibm-1156_P100-1999",
    /* 206 */ "ibm-1157_P100-1999", "ibm-1158_P100-1999",
    /* 208 */ "ibm-1160_P100-1999", "ibm-1164_P100-1999",
    /* 210 */ "ibm-1364_P110-2007", "ibm-1371_P100-1999",
    /* 212 */ "ibm-1388_P103-2001", "ibm-1390_P110-2003",
    /* 214 */ "ibm-1399_P110-2003", "ibm-16684_P110-2003",
    /* 216 */ "ibm-4899_P100-1998", "ibm-4971_P100-1999",
    /* 218 */ "ibm-12712_P100-1998", "ibm-16804_X110-1999",
    /* 220 */ "ibm-1137_P100-1999", "ibm-5123_P100-1999",
    /* 222 */ "ibm-8482_P100-1999", "ibm-37_P100-1995,swaplfnl",
    /* 224 */ "ibm-1047_P100-1995,swaplfnl", "ibm-1140_P100-1997,swaplfnl",
    /* 226 */ "ibm-1142_P100-1997,swaplfnl", "ibm-1143_P100-1997,swaplfnl",
    /* 228 */ "ibm-1144_P100-1997,swaplfnl", "ibm-1145_P100-1997,swaplfnl",
    /* 230 */ "ibm-1146_P100-1997,swaplfnl", "ibm-1147_P100-1997,swaplfnl",
    /* 232 */ "ibm-1148_P100-1997,swaplfnl", "ibm-1149_P100-1997,swaplfnl",
    /* 234 */ "ibm-1153_P100-1999,swaplfnl", "ibm-12712_P100-1998,swaplfnl",
    /* 236 */ "ibm-16804_X110-1999,swaplfnl", "ebcdic-xml-us",
};
// clang-format on
static_assert(kFirstIcuId + std::size(icuConverters) == 238);

// Scans from the top, so the lowest id wins where a name occurs twice: "US-ASCII" stands at 29 and
// 31 and gives 29. Both ids open the same converter, so nothing is lost, but a text that names the
// set never yields the later id.
std::optional<CharSet> FirstRowNamed(const char* name) {
  for (size_t row = 0; row < std::size(icuConverters); ++row) {
    // ICU's comparison ignores case, hyphens, underscores and spaces, so "utf_8" finds the row
    // "UTF-8". The position of the row alone makes the id, which is why a row cannot be inserted
    // or removed in the middle.
    if (ucnv_compareNames(icuConverters[row], name) == 0) return static_cast<CharSet>(kFirstIcuId + row);
  }
  return std::nullopt;
}

// The name under which ICU lists the converter that `alias` opens; null when it knows no such alias.
const char* CanonicalName(const char* alias) {
  UErrorCode status = U_ZERO_ERROR;
  // Entry 0 of an alias list is the converter's canonical name. The string belongs to ICU and must
  // not be freed.
  const char* name = ucnv_getAlias(alias, 0, &status);
  // An unknown alias gives null without an error status, so callers have to test the pointer. A
  // warning, such as for an alias that several converters share, still counts as success.
  return U_SUCCESS(status) ? name : nullptr;
}

// Goes from the most direct match to the loosest. "ISO-8859-2" is in no row as such, but its
// canonical name is "ibm-912_P100-1995", which gives id 32.
std::optional<CharSet> IcuSetNamed(const char* name) {
  const char* canonical = CanonicalName(name);
  if (!canonical) return FirstRowNamed(name);  // ICU opens some converters that it does not list
  // A row that holds the canonical name itself goes before one that merely holds an alias, even if
  // the alias stands higher up.
  if (const auto set = FirstRowNamed(canonical)) return set;

  // A row may itself hold an alias.
  for (size_t row = 0; row < std::size(icuConverters); ++row) {
    // Compares pointers, not characters. This works because ICU hands out the same string for
    // every alias of one converter. A row that ICU does not know gives null and cannot match,
    // since `canonical` is not null here.
    if (CanonicalName(icuConverters[row]) == canonical) return static_cast<CharSet>(kFirstIcuId + row);
  }
  // ICU may know the converter and yet no row name it; such a set has no id, and the caller takes
  // its default.
  return std::nullopt;
}

}  // namespace

const char* ConverterName(CharSet set) {
  const auto id = static_cast<size_t>(set);
  // NATIVE gives null, as it stands for no set of its own; resolve it against the map's set before
  // asking for a name.
  if (id < kFirstIcuId) return kBuiltInConverters[id];
  // An id past the table gives null instead of reading beyond it: 237 is the last row, 238 is
  // outside. The subtraction cannot wrap, because smaller ids have already returned.
  return id - kFirstIcuId < std::size(icuConverters) ? icuConverters[id - kFirstIcuId] : nullptr;
}

CharSet CharSetNamed(std::string_view name, CharSet mapCharset) {
  // A longer name is not refused but judged by its first 30 characters.
  name = name.substr(0, kMaxNameLength);
  // A name padded with NULs must lose them before the built-in lookup, which gets a view with a
  // length and not a C string.
  name = name.substr(0, name.find('\0'));
  // Built-in names go first, so one that ICU also lists gives the built-in id. The result may be a
  // placeholder such as NATIVE, hence the resolving.
  if (const auto builtIn = FindBuiltInCharSet(name)) return Resolve(*builtIn, mapCharset);
  // The view need not end in a NUL, so a string is made for ICU; it lives until the whole
  // expression is done, and only an id leaves it. An unknown name gives the map's set, which a
  // caller cannot tell from a name that means that set.
  return IcuSetNamed(std::string(name).c_str()).value_or(mapCharset);
}

}  // namespace nexapi
