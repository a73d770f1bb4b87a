// Maps written in the layouts of earlier releases load as current ones and run the same.
#include "mapfile/older_maps.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/exit_host.h"
#include "mapbuilder/functions.h"
#include "mapfile/map_file.h"
#include "runtime/loaded_map.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

std::string Bytes(const Buffer& buffer) { return {buffer.view().begin(), buffer.view().end()}; }
std::string Convert(const std::string& old) { return Bytes(ConvertString(AsBytes(old))); }

TEST(OlderMaps, OldTextsBecomeCompiledLiterals) {
  const std::string many(300, 'x');
  const struct {
    const char* name;
    std::string old;
    std::string literal;
  } cases[] = {
      {"empty", "", std::string(1, '\0')},
      {"a space between",
       "a\xfe"
       "b",
       std::string("\x01\x01"
                   "a\x02\x01\x01"
                   "b\x00",
                   8)},
      {"nothing and quotes",
       "\xfd\xfc"
       "q\xfb",
       std::string("\x03\x04\x01\x01q\x05\x00", 7)},
      // 255 stands for itself.
      {"byte 255", "\xff", std::string("\x01\x01\xff\x00", 4)},
      {"runs cut before 128 and 256", many,
       "\x01\x80" + many.substr(0, 128) + "\x01\x80" + many.substr(0, 128) + "\x01\x2c" + many.substr(0, 44) +
           '\0'},
      {"three parts",
       std::string("\xfa\x01<\x02"
                   "a\xfe\x00"
                   "z",
                   8),
       std::string("\x06\x04\x01\x01<\x00\x05\x01\x01"
                   "a\x02\x00\x01\x00\x01\x01z\x00",
                   18)},
      // A construct whose last part would run past the end is dropped; the rest reads as usual.
      {"three parts cut short",
       "\xfa\x01<\x05"
       "ab",
       std::string("\x01\x05\x01<\x05"
                   "ab\x00",
                   8)},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.old), c.literal) << c.name;

  // A part that converts to more than 255 bytes cannot be counted.
  EXPECT_THROW(Convert(std::string("\xfa\x00\xff", 3) + std::string(255, '\xfe') + std::string(1, '\0')),
               MapRefused);
}

// Lines of a code out of a list and a name in a range, written as fixed records with pads, and a rule that
// looks its code up in a series.
Map OrderMap(uint8_t minor) {
  Map map;
  map.MinorVersion(minor);
  const Type code = map.TextItem("Code").OneOf({"AB", "CD"});
  const Type name = map.TextItem("Name").InRanges({{"A", "M"}});
  const Type line = map.Delimited("Line", ",", {code, name}).Terminator("\n");
  const Card in = map.Input("In", map.Sequence("Lines", {OneOrMore(line)}));
  const Type outCode = map.TextItem("OutCode").PadRight(4, "*");
  const Type outName = map.TextItem("OutName").PadLeft(6, "_");
  const Type mark = map.TextItem("Mark").PadRight(5);
  const Type record = map.Fixed("Record", {outCode, outName, mark}).Terminator("\n");
  const Expr listed = Member(in[line][code], List({Text("CD"), Text("say \"hi\""), Int(123)}));
  map.Output("Out", map.Sequence("Records", {OneOrMore(record)}),
             {{record,
               {{outCode, in[line][code]},
                {outName, in[line][name]},
                {mark, If(listed, Text("in a"), Text("out"))}}}});
  return map;
}

TEST(OlderMaps, EveryVersionRunsTheSameMap) {
  const struct {
    const char* name;
    std::string input;
    uint16_t code;
    std::string output;
  } cases[] = {
      {"not in the series", "AB,Jim\n", NEX_OK, "AB**___Jimout  \n"},
      {"in the series", "CD,Al\n", NEX_OK, "CD**____Alin a \n"},
      {"not in the list", "AB,Jim\nXY,Al\n", NEX_INPUT_TYPE_IN_ERROR, ""},
      {"outside the range", "AB,Zed\n", NEX_INPUT_TYPE_IN_ERROR, ""},
  };
  for (uint8_t minor = 2; minor <= 7; ++minor) {
    const std::string file = OrderMap(minor).Bytes();
    EXPECT_EQ(static_cast<uint8_t>(file[13]), minor);
    for (const auto& c : cases) {
      const RunResult result = MapRunner(file).Run({c.input});
      EXPECT_EQ(result.code, c.code) << c.name << " in minor " << int{minor};
      if (c.code == NEX_OK) {
        EXPECT_EQ(result.output(), c.output) << c.name << " in minor " << int{minor};
      }
    }
  }
}

// A series that grows to more than twice its old size still keeps every rule where its id says.
TEST(OlderMaps, ConvertedRulesThatOutgrowTheirRoomKeepTheirIds) {
  for (const uint8_t minor : {2, 3}) {
    Map map;
    map.MinorVersion(minor);
    const Card in = map.Input("In", map.TextItem("In"));
    const Expr digits = List({Int(1), Int(2), Int(3), Int(4), Int(5), Int(6), Int(7), Int(8), Int(9)});
    map.Output("First", map.TextItem("First"), If(Member(in, digits), Text("digit"), Text("other")));
    map.Output("Second", map.TextItem("Second"), in + Text("!"));
    const RunResult result = RunMap(map, {"7"});
    EXPECT_EQ(result.code, NEX_OK) << int{minor};
    EXPECT_EQ(result.output(0), "digit") << int{minor};
    EXPECT_EQ(result.output(1), "7!") << int{minor};
  }
}

// Two rules side by side in a pool of four-byte units: the series of the first grows past twice its size, so
// the units grow twice over and the second rule keeps its id.
TEST(OlderMaps, RulePoolGrowsUntilEveryConvertedRuleFits) {
  const std::string series = "1,2,3,4,5";
  const std::string first = std::string("\x01\x01\x00\x0d\x01\x08\x00\x09", 8) + series;
  const std::string second = std::string(
      "\x01\x01\x00\x09\x01\x07\x00\x05"
      "ab\xfe"
      "c\x00",
      13);
  std::string old = first + std::string(20 - first.size(), '\0') + second;
  old.resize(old.size() + 3, '\0');
  Buffer blob;
  blob.Append(AsBytes(old));
  unsigned shift = 2;
  OlderMap(2).ConvertRules(blob, shift);
  EXPECT_EQ(shift, 4u);

  const STRPOOL rules = MapFile::PoolOf(Section::Rules, std::move(blob), shift);
  std::string members = std::string("\x00\x05", 2);
  for (const char digit : series) {
    if (digit != ',') members += std::string("\x80\x04\x01\x01", 4) + digit + std::string(1, '\0');
  }
  EXPECT_EQ(Bytes(Buffer(rules.Entry(1))), std::string("\x01\x08\x00\x20", 4) + members);
  EXPECT_EQ(Bytes(Buffer(rules.Entry(6))), std::string("\x01\x07\x00\x09\x01\x02"
                                                       "ab\x02\x01\x01"
                                                       "c\x00",
                                                       13));
}

// A member value has no NUL behind it, so one that fills its last unit is followed at once by the next.
TEST(OlderMaps, MemberValuesThatFillTheirLastUnitAreFollowedAtOnce) {
  const std::string old = std::string(
      "\x00\x01\x00\x04"
      "abcd"
      "\x00\x01\x00\x01"
      "z\x00\x00\x00",
      16);
  Buffer blob;
  blob.Append(AsBytes(old));
  unsigned shift = 2;
  OlderMap(2).ConvertMemberValues(blob, shift);
  ASSERT_EQ(shift, 3u);
  const STRPOOL values = MapFile::PoolOf(Section::MemberValues, std::move(blob), shift);
  EXPECT_EQ(Bytes(Buffer(values.Entry(1))), std::string("\x01\x04"
                                                        "abcd\x00",
                                                        7));
  EXPECT_EQ(Bytes(Buffer(values.Entry(3))), std::string("\x01\x01z\x00", 4));
}

// The fields from 72 on move up by two bytes; byte 72 then says whether sizes are counted in bytes, and a
// text or syntax item loses the character limits at 66 to 69.
TEST(OlderMaps, TheLastTypeFieldsMoveUp) {
  const struct {
    uint8_t presentation;
    std::string limits;  // bytes 66 to 69
    uint8_t sizeFlags;   // byte 72
  } cases[] = {
      {0x02, std::string(4, '\0'), 1},  // text
      {0x08, std::string(4, '\0'), 1},  // syntax
      {0x01, "\xaa\xbb\xcc\xdd", 1},    // number
      {0x04, "\xaa\xbb\xcc\xdd", 0},    // date
  };
  for (const auto& c : cases) {
    std::string record(TypeRec::kSize, '\0');
    record[31] = 0x02;  // a group, so that only the last step applies
    record[50] = static_cast<char>(c.presentation);
    record.replace(66, 4, "\xaa\xbb\xcc\xdd");
    for (size_t at = 72; at < TypeRec::kSize; ++at) record[at] = static_cast<char>(at);
    Buffer bytes;
    bytes.Append(AsBytes(record));
    std::vector<TypeRec> types{
        TypeRec::Decode(0, std::span<const uint8_t, TypeRec::kSize>(bytes.data(), 88))};
    STRPOOL literals;
    OlderMap(6).ConvertTypeFields(types, bytes, literals);

    const std::string moved = Bytes(bytes);
    EXPECT_EQ(moved.substr(66, 4), c.limits) << int{c.presentation};
    EXPECT_EQ(moved.substr(72, 2), std::string(1, static_cast<char>(c.sizeFlags)) + '\0')
        << int{c.presentation};
    EXPECT_EQ(moved.substr(74, 10), record.substr(72, 10)) << int{c.presentation};
    EXPECT_EQ(moved.substr(84), std::string(4, '\0')) << int{c.presentation};
    EXPECT_EQ(types[0].elementInfo, 0x4849) << int{c.presentation};
  }
}

// A pad of two bytes a character becomes the literal of that character in every version.
TEST(OlderMaps, WidePadsSurviveEveryVersion) {
  for (uint8_t minor = 2; minor <= 7; ++minor) {
    Map map;
    map.MinorVersion(minor);
    const Card in = map.Input("In", map.TextItem("In").In(Charset::Ucs2Le));
    map.Output("Out", map.TextItem("Out").In(Charset::Ucs2Le).PadRight(8, Utf16Le("*")), in);
    const RunResult result = RunMap(map, {Utf16Le("ab")});
    EXPECT_EQ(result.code, NEX_OK) << int{minor};
    EXPECT_EQ(result.output(), Utf16Le("ab**")) << int{minor};
  }
}

// A file of an earlier release has no literal of its pads: the pad character that no literal holds yet
// becomes a literal of its own.
TEST(OlderMaps, APadCharacterBecomesALiteralOfItsOwn) {
  for (uint8_t minor = 2; minor <= 5; ++minor) {
    Map map;
    map.MinorVersion(minor);
    const Card in = map.Input("In", map.TextItem("In"));
    const Type out = map.TextItem("Out").PadRight(6, "*");
    map.Output("Out", out, in);
    std::string file = map.Bytes();
    // The pad character: byte 45 of a record of 64 bytes, byte 53 of the longer ones.
    const size_t record = minor < 3 ? 64 : minor < 5 ? 72 : 88;
    const size_t pad = (minor < 5 ? 192 : 208) + record * out.number() + (minor < 3 ? 45 : 53);
    ASSERT_EQ(file[pad], '*') << int{minor};
    file[pad] = '#';
    const RunResult result = MapRunner(file).Run({"ab"});
    ASSERT_EQ(result.code, NEX_OK) << int{minor};
    EXPECT_EQ(result.output(), "ab####") << int{minor};
  }
}

// Earlier releases keep the signs of packed numbers as a justification byte of the item.
TEST(OlderMaps, PackedNumbersKeepTheirSignsInEveryVersion) {
  for (uint8_t minor = 2; minor <= 7; ++minor) {
    Map map;
    map.MinorVersion(minor);
    const Type value = map.NumberItem("Value");
    const Card in = map.Input("In", map.Delimited("In", ",", {value}));
    const Type amount = map.PackedItem("Amount", 2);
    const Type plain = map.PackedItem("Plain", 2).Unsigned();
    map.Output("Out", map.Sequence("Rec", {amount, plain}), {{amount, in[value]}, {plain, in[value]}});
    // Signs C and D, and F without a sign.
    for (const auto& [data, packed] :
         {std::pair("123", Hex("123C 123F")), std::pair("-123", Hex("123D 123F"))}) {
      const RunResult result = RunMap(map, {data});
      ASSERT_EQ(result.code, NEX_OK) << data << " in minor " << int{minor};
      EXPECT_EQ(result.output(), packed) << data << " in minor " << int{minor};
    }
  }
}

TEST(OlderMaps, MinorSixCallsExternalFunctionsThroughTheirOldOpcode) {
  Map map;
  map.MinorVersion(6);
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  map.Input("In", map.TextItem("In"));
  map.Output("Out", map.TextItem("Out"), ExternalCall(std::string("lib.fn\0", 7), {Text("a")}));
  const std::string file = map.Bytes();
  const std::string oldCall = std::string("\x01\xc0", 2);  // 448
  EXPECT_NE(file.find(oldCall), std::string::npos);

  ExitHost host;
  const RunResult result = MapRunner(file, {.onExit = host.Proc()}).Run({"x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ok");
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].kind, NEX_EXIT_EXTERNAL_FUNC);
}

// The first rule ends where its second unit ends and the second begins right there: the second still calls
// its external function.
TEST(OlderMaps, MinorSixRenumbersARuleThatFollowsAFullUnit) {
  Map map;
  map.MinorVersion(6);
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  map.Input("In", map.TextItem("In"));
  map.Output("First", map.TextItem("First"), Text("abcd"));
  map.Output("Out", map.TextItem("Out"), ExternalCall(std::string("lib.fn\0", 7), {Text("a")}));
  const std::string file = map.Bytes();
  // Mark, length 12, then 12 bytes of code: two units of 8 bytes, and the next rule at the third.
  const size_t rules = map.OffsetOf(mapbuilder::Section::Rules);
  ASSERT_EQ(file.substr(rules, 4), std::string("\x01\x01\x00\x0c", 4));
  ASSERT_EQ(file.substr(rules + 16, 2), "\x01\x01");

  ExitHost host;
  const RunResult result = MapRunner(file, {.onExit = host.Proc()}).Run({"x"});
  ASSERT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(0), "abcd");
  EXPECT_EQ(result.output(1), "ok");
  EXPECT_EQ(host.calls.size(), 1u);
}

// Cards of both kinds and the map's settings: words, bits, and the six bytes that the oldest version keeps
// as single bits of others.
Map CardsMap(uint8_t minor) {
  Map map;
  map.MinorVersion(minor);
  const Type order =
      map.Delimited("Order", ",", {map.TextItem("Name"), map.NumberItem("Price")}).Terminator("\n");
  map.Input("In", map.Sequence("Orders", {Many(order)}))
      .File("orders.txt")
      .InFetchUnits(7)
      .ParserCommand("-x");
  map.Output("Out", map.TextItem("Out"), Text("done")).Database(map.Database("user=me")).Append();
  map.SettingsText(1, "second");
  const std::pair<size_t, uint8_t> settings[] = {{3, 42},    {31, 5},    {56, 0x21}, {57, 0x02},
                                                 {58, 0x84}, {59, 0x01}, {54, 1},    {55, 1},
                                                 {60, 1},    {61, 1},    {62, 1},    {63, 1}};
  for (const auto& [byte, value] : settings) map.PokeHeader(144 + byte, value);
  return map;
}

template <typename Record>
size_t FirstDifference(const Record& a, const Record& b) {
  const auto* left = reinterpret_cast<const uint8_t*>(&a);
  const auto* right = reinterpret_cast<const uint8_t*>(&b);
  return static_cast<size_t>(std::mismatch(left, left + sizeof(Record), right).first - left);
}

struct Listing {
  std::vector<CardInfo> listed;  // by GetCardInfo
  MapInfo settings{};
  std::vector<CardInfo> kept;  // by the loaded map
  std::string database;
};

Listing ListCards(const std::string& file) {
  MemoryHost host;
  host.files[kMapFile] = file;
  Listing listing;
  uint16_t count = 0;
  uint16_t status = UINT16_MAX;
  const HeapPtr<CardInfo[]> cards(GetCardInfo(kMapFile, &count, host.io(), &listing.settings, &status));
  EXPECT_EQ(status, 0);
  listing.listed.assign(cards.get(), cards.get() + count);
  MapParms parms{};
  const XMH loaded = LoadVorlMap(kMapFile, nullptr, &parms, host.io(), nullptr, &status);
  EXPECT_EQ(status, NEX_OK);
  if (loaded) listing.kept = reinterpret_cast<const MS*>(loaded)->cardInfos;
  UnLoadVorlMap(loaded, host.io());
  if (char* entry = static_cast<char*>(GetDBInfoFromXCF(kMapFile, "000100000000", host.io()))) {
    listing.database = std::string(HeapPtr<char>(entry).get(), 7);
  }
  return listing;
}

TEST(OlderMaps, EveryVersionListsTheSameCardsAndSettings) {
  const Listing current = ListCards(CardsMap(7).Bytes());
  ASSERT_EQ(current.listed.size(), 2u);
  ASSERT_EQ(current.kept.size(), 2u);
  EXPECT_STREQ(current.listed[0].szCommand, "orders.txt");
  EXPECT_EQ(current.listed[1].wAdapterKind, 5);
  EXPECT_STREQ(current.settings.szTexts[1], "second");
  // m54 at 36, m60 at 88, m58's bit 0x04 at 96.
  EXPECT_EQ(current.settings.dwSettings[36 / 4] + current.settings.dwSettings[88 / 4] +
                current.settings.dwSettings[96 / 4],
            3u);
  EXPECT_EQ(current.database, "user=me");

  for (uint8_t minor = 2; minor < 7; ++minor) {
    const Listing older = ListCards(CardsMap(minor).Bytes());
    ASSERT_EQ(older.listed.size(), 2u) << int{minor};
    ASSERT_EQ(older.kept.size(), 2u) << int{minor};
    for (size_t card = 0; card < 2; ++card) {
      EXPECT_EQ(FirstDifference(older.listed[card], current.listed[card]), sizeof(CardInfo)) << int{minor};
      EXPECT_EQ(FirstDifference(older.kept[card], current.kept[card]), sizeof(CardInfo)) << int{minor};
    }
    EXPECT_EQ(FirstDifference(older.settings, current.settings), sizeof(MapInfo)) << int{minor};
    EXPECT_EQ(older.database, current.database) << int{minor};
  }

  // What minor version 2 has no bits for.
  Map map = CardsMap(7);
  EXPECT_THROW(map.MinorVersion(2).PokeHeader(144 + 55, 2).Bytes(), std::invalid_argument);
}

// After the load the header says what the map now is: current, with its pools as they are held and no
// settings from a short header, where the loader does not look for them. The map's option for characters
// that a set lacks is thus 0 in a short header, whatever the byte there says, and they are dropped.
TEST(OlderMaps, TheHeaderDescribesTheConvertedMap) {
  for (uint8_t minor = 2; minor <= 7; ++minor) {
    Map map;
    map.MinorVersion(minor);
    const Type word = map.TextItem("Word").In(Charset::IcuUtf8);
    const Card in = map.Input("In", map.Sequence("In", {word, Optional(map.TextItem("Code").OneOf({"AB"}))}));
    map.Output("Out", map.TextItem("Out").In(Charset::Latin1),
               If(Member(in[word], List({Text("x")})), Text("no"), in[word]));
    std::string file = map.Bytes();
    file[(minor < 5 ? 128 : 144) + 53] = 1;  // substitute what cannot be converted

    MapRunner runner(file);
    ASSERT_NE(runner.map(), nullptr) << int{minor};
    const MS& loaded = *reinterpret_cast<const MS*>(runner.map());
    EXPECT_EQ(loaded.header.minor(), 7) << int{minor};
    for (const auto& [section, pool] :
         {std::pair(Section::MemberValues, &loaded.memberValues),
          std::pair(Section::Literals, &loaded.literals), std::pair(Section::Rules, &loaded.rules)}) {
      EXPECT_EQ(loaded.header.ShiftOf(section), pool->shift()) << int{minor};
      EXPECT_EQ(loaded.header.SizeOf(section), pool->blob().size()) << int{minor};
    }
    // U+00E9 and U+20AC in ISO-8859-1: the second has no byte there, and ICU's substitute is 0x1A.
    const RunResult result = runner.Run({"\xc3\xa9\xe2\x82\xac"});
    ASSERT_EQ(result.code, NEX_OK) << int{minor};
    EXPECT_EQ(result.output(), minor < 5 ? "\xe9" : "\xe9\x1a") << int{minor};
  }

  // The builder will not write what the loader would not read.
  Map map = CardsMap(7);
  EXPECT_THROW(map.MinorVersion(4).PokeHeader(144 + 53, 1).Bytes(), std::invalid_argument);
}

TEST(OlderMaps, VersionsOutsideTwoToSevenAreRefused) {
  for (const uint8_t minor : {1, 8}) {
    Map map = OrderMap(7);
    const RunResult result = RunMap(map.PokeHeader(13, minor), {"AB,Jim\n"});
    EXPECT_EQ(result.code, NEX_MAP_VERSION) << int{minor};
  }
}

}  // namespace
}  // namespace nexapi::test
