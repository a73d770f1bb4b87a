/*
 * Checks the cache of ICU converters and locale services, and the lookup of character sets by
 * name. The tests share the fixture's cache_, whose Reset sets the native set and the treatment of
 * invalid characters for the run that follows; a converter asked for earlier must then obey the
 * new settings. Where an independent source exists, results are held against it: a converter that
 * ICU opens by name, or the C library's iconv byte by byte. Names are looked up both as plain
 * strings and as bytes in the set of the text that carries them.
 */
#include "unicode/icu_cache.h"

#include <gmock/gmock.h>
#include <iconv.h>
#include <unicode/ucnv.h>
#include <unicode/udat.h>
#include <unicode/uloc.h>

#include "unicode/conversion.h"
#include "unicode/converter_names.h"
#include "unicode/unicode_fixture.h"

namespace nexapi {
namespace {

using namespace std::string_view_literals;
using IcuCacheTest = UnicodeFixture;

TEST_F(IcuCacheTest, EverySetOpensButTheThreeThatIcuLacks) {
  std::vector<int> absent;
  // Gaps are gathered rather than asserted one by one, so a failure shows the whole list of ids
  // that do not open.
  for (int id = 0; id <= 237; ++id) {
    if (!cache_.GetConverter(static_cast<CharSet>(id))) absent.push_back(id);
  }
  EXPECT_THAT(absent, testing::ElementsAre(119, 127, 138));
  EXPECT_EQ(cache_.GetConverter(CharSet{238}), nullptr);
  EXPECT_EQ(cache_.GetConverter(CharSet::MIXED), nullptr);
}

// Text in CII is read by the engine's own codec, but a caller that asks for CII's converter gets the one that
// its name opens, which reads Shift_JIS.
TEST_F(IcuCacheTest, CiiKeepsTheConverterOfItsName) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::LocalUConverterPointer named(ucnv_open("MS_KANJI", &status));
  UConverter* converter = cache_.GetConverter(CharSet::CII);
  ASSERT_TRUE(converter && U_SUCCESS(status));
  // The two converters are separate objects, so they are compared by the name ICU reports and not
  // by address.
  EXPECT_STREQ(ucnv_getName(converter, &status), ucnv_getName(named.getAlias(), &status));
  char16_t letter[2];
  // 82 60 is one character in Shift_JIS, so one UTF-16 unit comes out; the second place leaves ICU
  // room for its terminator.
  EXPECT_EQ(ucnv_toUChars(converter, letter, 2, "\x82\x60", 2, &status), 1);
  EXPECT_EQ(letter[0], u'Ａ');
}

// The character of each byte by the C library, in UTF-8; empty where it has none.
std::vector<std::string> BytesByIconv(const char* name) {
  const iconv_t converter = iconv_open("UTF-8", name);
  std::vector<std::string> characters(256);
  for (int byte = 0; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    char out[8];
    char* from = &in;
    char* to = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    // Zero means an exact conversion; errors and irreversible conversions return other values and
    // leave the entry empty. iconv has advanced the output pointer past what it wrote, so the
    // range holds just this character.
    if (iconv(converter, &from, &inLeft, &to, &outLeft) == 0) characters[byte].assign(out, to);
    // Null buffers return the converter to its initial state, so a byte that failed cannot affect
    // the next one.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(converter);
  return characters;
}

// The rows name the code pages that compiled maps mean by their ids.
TEST_F(IcuCacheTest, SingleByteSetsAgreeWithIconv) {
  // Id 223 is held against the same table as 160. Its byte 0x15 gives "\n" where IBM037 has
  // U+0085, and 0x25 the reverse, so the loop exchanges those two results before comparing.
  const std::pair<int, const char*> sets[] = {
      {28, "ISO-8859-1"}, {32, "ISO-8859-2"}, {35, "ISO-8859-5"}, {39, "ISO-8859-9"},
      {161, "IBM273"},    {160, "IBM037"},    {171, "IBM500"},    {185, "IBM1047"},
      {192, "IBM1140"},   {200, "IBM1148"},   {223, "IBM037"},
  };
  // With Drop, a byte without a character converts to nothing, which equals the empty string that
  // BytesByIconv leaves for it.
  cache_.Reset(CharSet::ASCII, InvalidChars::Drop);
  for (const auto& [id, name] : sets) {
    const std::vector<std::string> expected = BytesByIconv(name);
    const Encoding from = In(CharSet(id));
    for (int byte = 0; byte < 256; ++byte) {
      const auto in = static_cast<uint8_t>(byte);
      std::string ours = Written([&](Buffer& out) {
        ConvertText(from, In(CharSet::IcuUtf8), {&in, 1}, out);
      });
      // The swapped form exchanges line feed and new line.
      if (id == 223 && (byte == 0x15 || byte == 0x25)) ours = ours == "\n" ? "\u0085" : "\n";
      EXPECT_EQ(ours, expected[byte]) << id << " " << byte;
    }
  }
}

TEST_F(IcuCacheTest, NativeFollowsTheMapOfEachRun) {
  UConverter* ascii = cache_.GetConverter(CharSet::ASCII);
  EXPECT_EQ(cache_.GetConverter(CharSet::NATIVE), ascii);
  cache_.Reset(CharSet::SJIS, InvalidChars::Drop);
  EXPECT_EQ(cache_.GetConverter(CharSet::NATIVE), cache_.GetConverter(CharSet::SJIS));
  // A moved cache must hand over the converter already open, at the same address. cache_ is moved
  // from here, so this check has to come last.
  EXPECT_EQ(ICUCACHE(std::move(cache_)).GetConverter(CharSet::ASCII), ascii);
}

TEST_F(IcuCacheTest, AKeptConverterObeysTheOptionOfEachRun) {
  // A run option of 0 leaves the choice to the map, 1 drops the character and 2 writes the
  // substitute, octal 032. The four calls alternate between dropping and substituting, so each has
  // to undo the setting before it.
  const auto convert = [&](uint8_t mapOption, uint8_t runOption) {
    cache_.Reset(CharSet::ASCII, InvalidCharsOption(mapOption, runOption));
    return Written([&](Buffer& out) { In(kIso8859_1).FromUtf16(u"a€b", out); });
  };
  EXPECT_EQ(convert(0, 0), "ab");
  EXPECT_EQ(convert(0, 2), "a\032b");
  EXPECT_EQ(convert(1, 1), "ab");
  EXPECT_EQ(convert(1, 0), "a\032b");
}

TEST_F(IcuCacheTest, ServicesAreOpenedOnceForEachLocale) {
  for (size_t locale = 0; locale < kLocaleCount; ++locale) {
    UCollator* collator = cache_.GetCollator(locale);
    EXPECT_TRUE(collator && cache_.GetDateFormatter(locale) && cache_.GetNumberFormatter(locale)) << locale;
    EXPECT_EQ(cache_.GetCollator(locale), collator);
  }
  EXPECT_FALSE(cache_.GetCollator(10) || cache_.GetDateFormatter(10) || cache_.GetNumberFormatter(10));
  EXPECT_NE(cache_.GetTransliterator(), nullptr);
}

// ICU's default locale stands in for the host's, which must not show through.
class GermanHost {
 public:
  // The old name is copied into before_ before the body changes the default, so the destructor can
  // restore it.
  GermanHost() : before_(uloc_getDefault()) { SetDefault("de_DE"); }
  ~GermanHost() { SetDefault(before_.c_str()); }

 private:
  static void SetDefault(const char* locale) {
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault(locale, &status);
  }
  std::string before_;
};

TEST_F(IcuCacheTest, JapaneseDatesHaveEnglishNamesAndImperialEras) {
  // Must precede the first request for the formatter, so that one opened by that request is opened
  // under the German default.
  const GermanHost host;
  const auto symbol = [&](UDateFormatSymbolType type, int32_t index) {
    UChar text[32];
    UErrorCode status = U_ZERO_ERROR;
    udat_getSymbols(cache_.GetDateFormatter(1), type, index, text, 32, &status);
    return std::u16string(text);
  };
  // Months count from 0, so 2 is March, which German symbols would give as "März". Era 232 exists
  // only in the Japanese calendar's list; a Gregorian one has just two eras.
  EXPECT_EQ(symbol(UDAT_MONTHS, 2), u"March");
  EXPECT_EQ(symbol(UDAT_ERAS, 232), u"Meiji");
}

TEST_F(IcuCacheTest, FindsSetsByName) {
  // Names without a match return the second argument, id 5 here. Punctuation can matter: "utf-8"
  // gives 10 but "utf8" gives 12. In the last row the first 30 characters decide, and the rest has
  // no effect.
  const std::pair<std::string, int> cases[] = {
      {"LATIN1", 11},
      {"MiXeD", 249},
      {"native", 5},
      {"", 5},
      {"e", 2},
      {"u", 3},
      {"utf-8", 10},
      {"utf8", 12},
      {"UTF-16LE", 15},
      {"iso_8859-1", 28},
      {"US-ASCII", 29},
      {"cp1252", 93},
      {"windows-1256", 97},
      {"cp1256", 97},
      {"IBM037", 160},
      {"ISO-2022-JP", 128},
      {"LMBCS-2", 149},
      {"ibm-37_P100-1995,swaplfnl", 223},
      {"koi8-u", 5},  // ICU has it, but no id does
      {"no such set", 5},
      {"IBM037" + std::string(24, '-') + "ignored", 160},
  };
  for (const auto& [name, id] : cases) EXPECT_EQ(int(CharSetNamed(name, CharSet::SJIS)), id) << name;
  // Here the name is itself encoded text, in either byte order or in EBCDIC, and must be decoded
  // before the lookup. The sv suffix keeps the zero bytes that would otherwise end the string.
  const struct {
    CharSet set;
    std::string_view name;
    int id;
  } names[] = {
      {kNativeUnicode, "s\0j\0i\0s\0"sv, 5},
      {CharSet::UNICODE, "\0E\0b\0c"sv, 2},
      {CharSet::EBCDIC, "\xE4\xE3\xC6\x60\xF8", 10},    // "UTF-8", which is built in
      {CharSet::QEL, "\x89\x82\x94\xF0\xF3\xF7", 160},  // "ibm037"
      {kCodePage1140, "\x89\x82\x94\xF0\xF3\xF7", 160},
      {CharSet::UTF8, "Iso_8859-1", 28},
  };
  for (const auto& [set, name, id] : names) {
    ICUCACHE cache(CharSet::SJIS);
    EXPECT_EQ(int(GetCharSet(Encoding(set, cache), AsBytes(name))), id) << int(set);
  }
}

}  // namespace
}  // namespace nexapi
