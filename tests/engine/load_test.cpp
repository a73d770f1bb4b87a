#include <gmock/gmock.h>

#include "runtime/instance.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Section;
using testing::IsEmpty;

struct Orders {
  Map map;
  Item name = map.TextItem("Name");
  Item price = map.NumberItem("Price");
  Group order = map.Delimited("Order", ",", {name, price}).Terminator("\n");
  Group orders = map.Sequence("Orders", {Many(order)});
  mapbuilder::Card in = map.Input("In", orders).File("orders.txt");
  mapbuilder::Card out = map.Output("Out", name, Text("done")).File("result.txt");
};

class Loading : public testing::Test, public Orders {
 protected:
  ~Loading() override {
    VorlAbort();
    EXPECT_THAT(host.OpenFiles(), IsEmpty());
  }

  XMH Load(const std::string& bytes) {
    host.files[kMapFile] = bytes;
    return LoadVorlMap(kMapFile, nullptr, &parms, host.io(), nullptr, &status);
  }
  int StatusOf(const std::string& bytes) {
    const XMH loaded = Load(bytes);
    EXPECT_EQ(loaded != nullptr, status == NEX_OK);
    UnLoadVorlMap(loaded, host.io());
    return status;
  }
  std::string With(size_t offset, std::string_view bytes) const {
    return map.Bytes().replace(offset, bytes.size(), bytes);
  }
  size_t TypeAt(Type type) const { return map.OffsetOf(Section::Types) + 88 * type.number(); }
  static std::string Word(uint16_t word) { return {static_cast<char>(word >> 8), static_cast<char>(word)}; }

  MemoryHost host;
  MapParms parms{};
  uint16_t status = UINT16_MAX;
};

TEST_F(Loading, HandlesAreValidOnlyWhileListed) {
  HOSTIO* io = host.io();
  EXPECT_EQ(LibMain(0), 1);
  const XMH loaded = Load(map.Bytes());
  const XIH first = GetInstance(loaded, io);
  const XIH second = GetInstance(loaded, io);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(CheckXMH(loaded, io), loaded);
  EXPECT_EQ(CheckXIH(first, io), first);

  EXPECT_EQ(FreeInstance(first, io), 1);
  EXPECT_EQ(FreeInstance(first, io), 0);
  EXPECT_EQ(RunInstance(first, nullptr, 0, nullptr, -1, io, nullptr, nullptr), 32);

  EXPECT_EQ(UnLoadVorlMap(loaded, io), 1);
  EXPECT_EQ(CheckXIH(second, io), nullptr);
  const BreakPoint breakPoint{};
  for (const XMH refused : {loaded, XMH{}}) {
    EXPECT_EQ(UnLoadVorlMap(refused, io), 6);
    EXPECT_EQ(CheckXMH(refused, io), nullptr);
    EXPECT_EQ(GetInstance(refused, io), nullptr);
    EXPECT_EQ(RunVorlMap(refused, nullptr, 0, nullptr, -1, io, nullptr, nullptr), 6);
    EXPECT_EQ(SetBreakPoint(refused, io, &breakPoint, 1), 6);
    EXPECT_EQ(SetCardCharset(refused, io, 0, 1), 0);
  }
  EXPECT_EQ(host.Calls(HostCall::Lock).size(), host.Calls(HostCall::Unlock).size());
}

TEST_F(Loading, AbortFreesEverythingWithoutTheHost) {
  const XMH loaded = Load(map.Bytes());
  const XIH instance = GetInstance(loaded, host.io());
  host.calls.clear();
  VorlAbort();
  EXPECT_THAT(host.calls, IsEmpty());
  EXPECT_FALSE(CheckXMH(loaded, host.io()) || CheckXIH(instance, host.io()));
}

TEST_F(Loading, OptionsAndOverridesAreChecked) {
  EXPECT_EQ(PerformMapping("absent.map", nullptr, &parms, host.io(), nullptr, nullptr), 3);
  EXPECT_EQ(LoadVorlMap(kMapFile, nullptr, nullptr, host.io(), nullptr, &status), nullptr);
  EXPECT_EQ(status, 19);
  parms.byTrace = NEX_TRACE_MAPPING;
  EXPECT_EQ(StatusOf(map.Bytes()), 19);

  const struct {
    uint16_t card;
    uint8_t flags;
    int status;
  } cases[] = {{1, NEX_CARD_INPUT, 0}, {2, 0, 0}, {0, NEX_CARD_INPUT, 7},
               {2, NEX_CARD_INPUT, 7}, {1, 0, 7}, {3, 0, 7}};
  for (const auto& c : cases) {
    CardInfo wanted{.wCard = c.card, .byFlags = c.flags};
    parms = {.lpOverrides = &wanted, .dwOverrides = 1};
    EXPECT_EQ(StatusOf(map.Bytes()), c.status) << "card " << c.card;
  }
}

TEST_F(Loading, PageSizesAndBudgetsComeFromTheOptionsOrTheTypeCount) {
  // The map has five types with type 0; eighteen more make 23, one more makes 24.
  for (int i = 0; i < 18; ++i) map.TextItem("Filler");
  const struct {
    uint32_t pageSize;
    uint16_t pages;
    bool oneMoreType;
    uint32_t usedSize;
    uint16_t workPages, dataPages;
  } cases[] = {
      {0, 4, false, 2048, 2, 2},
      {0, 4, true, 4096, 2, 2},
      {3000, 1, false, 2048, 1, 1},
      {4096, 5000, false, 4096, 1024, 1024},
      {6144, 3, false, 6144, 2, 1},
      {1u << 20, 0, false, 1u << 20, 1, 1},
      {(1u << 20) + 2048, 2, true, 4096, 1, 1},
  };
  const std::string bytes = map.Bytes();
  map.TextItem("Filler");
  const std::string moreTypes = map.Bytes();
  for (const auto& c : cases) {
    parms = {.dwPageSize = c.pageSize, .wPages = c.pages};
    const XMH loaded = Load(c.oneMoreType ? moreTypes : bytes);
    ASSERT_TRUE(loaded);
    const nexapi::RunOptions& options = reinterpret_cast<const MS*>(loaded)->options;
    EXPECT_THAT(std::tuple(options.pageSize, options.workPages, options.dataPages),
                testing::FieldsAre(c.usedSize, c.workPages, c.dataPages))
        << c.pageSize << " " << c.pages;
    UnLoadVorlMap(loaded, host.io());
  }
}

TEST_F(Loading, TheTraceScopeComesFromTheOptionsUnlessTheMapRefusesThem) {
  constexpr uint32_t kNoLimit = UINT32_MAX;
  const struct {
    MapParms parms;
    uint32_t first, last;
    uint16_t inputCard, outputCard;
    bool fromStart;
  } cases[] = {
      {{.byTrace = NEX_TRACE_VALIDATION}, 0, kNoLimit, 0, 0, true},
      {{.dwTraceLast = 7, .byTrace = NEX_TRACE_VALIDATION}, 0, 7, 0, 0, true},
      {{.dwTraceFirst = 5, .byTrace = NEX_TRACE_VALIDATION}, 5, kNoLimit, 0, 0, false},
      {{.dwTraceFirst = 5}, 5, kNoLimit, 0, 0, false},
      // A traced input card replaces the window.
      {{.dwTraceFirst = 5, .dwTraceLast = 9, .wTraceInCard = 1, .byTrace = NEX_TRACE_VALIDATION},
       0,
       kNoLimit,
       1,
       0,
       false},
      {{.wTraceOutCard = 2, .byTrace = NEX_TRACE_MAPPING}, 0, kNoLimit, 0, 2, false},
  };
  const auto scopeOf = [&](const std::string& bytes, MapParms given) {
    given.szTraceFile = "t";
    parms = given;
    const XMH loaded = Load(bytes);
    EXPECT_TRUE(loaded);
    const TraceScope scope = loaded ? reinterpret_cast<const MS*>(loaded)->options.traceScope : TraceScope{};
    UnLoadVorlMap(loaded, host.io());
    return scope;
  };
  const std::string bytes = map.Bytes();
  const std::string refusing = map.PokeHeader(119, 1).Bytes();
  for (const auto& c : cases) {
    const TraceScope scope = scopeOf(bytes, c.parms);
    EXPECT_THAT(std::tuple(scope.firstObject, scope.lastObject, scope.inputCard, scope.outputCard,
                           scope.fromStart, scope.everyInput),
                testing::FieldsAre(c.first, c.last, c.inputCard, c.outputCard, c.fromStart, c.fromStart))
        << c.parms.dwTraceFirst << " " << c.parms.wTraceInCard;
    const TraceScope refused = scopeOf(refusing, c.parms);
    EXPECT_THAT(std::tuple(refused.firstObject, refused.inputCard, refused.outputCard, refused.fromStart),
                testing::FieldsAre(0, 0, 0, false));
  }
}

TEST_F(Loading, OverridesReachTheCardRecords) {
  in.InFetchUnits(3);
  CardInfo wanted[] = {
      {.wCard = 1,
       .wAdapterKind = 7,
       .byFlags = NEX_CARD_INPUT | NEX_CARD_REUSE_WORK_FILE,
       .szCommand = "x.txt",
       .dwOccurrenceLimit = 9},
      {.wCard = 2, .byFlags = NEX_CARD_APPEND | NEX_CARD_REUSE_WORK_FILE, .byExternalDocument = 1},
  };
  parms = {.lpOverrides = wanted, .dwOverrides = 2};
  const XMH loaded = Load(map.Bytes());
  ASSERT_TRUE(loaded);
  const MS& ms = *reinterpret_cast<const MS*>(loaded);
  const CARDREC& input = ms.cards[0];
  EXPECT_THAT(std::tuple(input.isIntegral(), input.occurrenceLimit, input.adapterKind,
                         input.flags.Has(CardFlag::ReuseWorkFile), input.flags.Has(CardFlag::Append)),
              testing::FieldsAre(false, 9, 7, true, false));
  EXPECT_STREQ(ms.cardInfos[0].szCommand, "x.txt");
  EXPECT_EQ(ms.cardInfos[0].byFlags, NEX_CARD_INPUT | NEX_CARD_REUSE_WORK_FILE);
  // An output is appended to when asked, and never reuses a work file.
  EXPECT_THAT(
      std::tuple(ms.cards[1].flags.Has(CardFlag::Append), ms.cards[1].flags.Has(CardFlag::ReuseWorkFile)),
      testing::FieldsAre(true, false));
  EXPECT_EQ(ms.cardInfos[1].byFlags, NEX_CARD_APPEND);
  EXPECT_STREQ(ms.cardInfos[1].szCommand, "");
  // The loader tells the host which cards are external documents.
  EXPECT_EQ(wanted[1].byExternalDocument, 0);
  UnLoadVorlMap(loaded, host.io());
}

TEST_F(Loading, DamagedMapsAreRefused) {
  const size_t comps = map.OffsetOf(Section::Components);
  const size_t cards = map.OffsetOf(Section::Cards);
  const struct {
    const char* damage;
    std::string bytes;
    int status;
  } cases[] = {
      {"signature", With(3, "x"), 4},
      {"major version", With(12, "\3"), 4},
      {"newer minor version", With(13, "\10"), 15},
      {"older minor version", With(13, "\1"), 15},
      {"no map records", With(34, Word(0)), 4},
      {"pool larger than the file", With(64, "\xff\xff\xff\xf0"), 4},
      {"unit shift", With(112, "\x40"), 4},
      {"type name", With(TypeAt(name), Word(9999)), 4},
      {"parent", With(TypeAt(name) + 4, Word(9999)), 4},
      {"type that is its own parent", With(TypeAt(name) + 4, Word(name.number())), 4},
      {"audit links in a circle", With(TypeAt(name) + 28, Word(name.number())), 4},
      {"terminator", With(TypeAt(order) + 24, Word(9999)), 4},
      {"component range", With(TypeAt(order) + 56, Word(9999)), 4},
      {"component type", With(comps, Word(9999)), 4},
      {"root type", With(cards + 4, Word(9999)), 4},
      {"card command", With(cards + 8, Word(9999)), 4},
      {"input count", With(map.OffsetOf(Section::Maps) + 4, Word(9)), 4},
      {"bytes that nothing reads", With(TypeAt(name) + 86, Word(9999)), 0},
      {"size of a pool without entries", With(68, Word(0) + Word(0x100)), 0},
      {"size of a pool with entries", With(72, Word(0) + Word(0x100)), 4},
      {"default value without an entry", With(TypeAt(name) + 70, Word(9999)), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusOf(c.bytes), c.status) << c.damage;

  // A decimal separator taken from the list of values of another type, which the damage puts beyond the
  // map; and the shift of the places of the lists, which a run reads.
  Map separators;
  const Item mark = separators.TextItem("Mark").OneOf({",", "."});
  const Item amount = separators.NumberItem("Amount").Format(
      {number::Point(number::From::RestrictionList, mark, ".", number::Need::Required)});
  separators.Input("In", separators.Sequence("Row", {mark, amount}));
  const std::string sound = separators.Bytes();
  const std::string element = "\x13" + Word(mark.number()) + "\1.";
  const size_t at = sound.find(element, separators.OffsetOf(Section::EditStrings));
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(StatusOf(sound), 0);
  EXPECT_EQ(StatusOf(std::string(sound).replace(at + 1, 2, Word(9999))), 4);
  EXPECT_EQ(StatusOf(std::string(sound).replace(120, 1, "\x40")), 4);

  const std::string whole = map.Bytes();
  for (size_t size = 0; size < whole.size(); ++size) ASSERT_EQ(StatusOf(whole.substr(0, size)), 4) << size;
}

TEST_F(Loading, DamagedRulesAndProgramsAreRefused) {
  // The card's program is the third of the code area: ALWAYS_ON, RULE for the name with rule 0, END. The
  // type of the orders has the second, whose LOOP_WHILE at 34 goes back to 30; the third begins at 42.
  const size_t code = map.OffsetOf(Section::BuildCode);
  const size_t rules = map.OffsetOf(Section::Rules);  // one entry: STRING_LITERAL "done"
  const size_t outputCard = map.OffsetOf(Section::Cards) + 64;

  Map paths;
  const Item word = paths.TextItem("Word");
  const Group row = paths.Delimited("Row", ",", {word, One(word).Where(Present(Ref(word)))});
  const mapbuilder::Card source = paths.Input("In", row);
  paths.Output("Out", word, source[word]);
  // The component rule: START_OF_RULE, PRESENT, TYPE_NAME of the word; at 24 the card's rule: TYPE_NAME of
  // card 0 and the word, from 32.
  const size_t pathRules = paths.OffsetOf(Section::Rules);
  const auto damaged = [&](size_t offset, std::string_view bytes) {
    return paths.Bytes().replace(offset, bytes.size(), bytes);
  };
  Map members;
  const Item text = members.TextItem("Text");
  const mapbuilder::Card given = members.Input("In", text);
  members.Output("Out", text, Member(given[text], List({Text("a"), Int(5)})));
  // MEMBER_OP, TYPE_NAME, then at 16 LITERAL_SERIES: the count at 20, the first entry's size at 22.
  const size_t memberRule = members.OffsetOf(Section::Rules);
  const auto damagedList = [&](size_t offset, std::string_view bytes) {
    return members.Bytes().replace(offset, bytes.size(), bytes);
  };

  const struct {
    const char* damage;
    std::string bytes;
    int status;
  } cases[] = {
      {"rule of an instruction", With(code + 46, Word(0x100)), 4},
      {"type of an instruction", With(code + 44, Word(9999)), 4},
      {"literal of an instruction", With(code + 11, Word(9999)), 4},
      {"jump into an instruction", With(code + 35, Word(2)), 4},
      {"jump before the program", With(code + 35, Word(35)), 4},
      {"jump to another instruction", With(code + 35, Word(3)), 0},
      {"program without an end", With(code + 48, ""), 4},
      {"byte that is no instruction", With(code + 42, "0"), 0},
      {"card program outside the code", With(outputCard + 48, Word(1) + Word(0)), 4},
      {"rule node longer than its rule", With(rules + 6, Word(8)), 4},
      {"literal without its end", With(rules + 14, "x"), 4},
      {"type in a component rule's path", damaged(pathRules + 16, Word(9999)), 4},
      {"card in a rule's path", damaged(pathRules + 32, Word(9)), 4},
      {"type in a rule's path", damaged(pathRules + 34, Word(9999)), 4},
      {"child beyond the rule", damaged(pathRules + 8, Word(267)), 4},
      {"frame of another length", damaged(pathRules + 6, Word(0)), 0},
      {"literal list longer than its node", damagedList(memberRule + 20, Word(3)), 4},
      {"literal list entry beyond its node", damagedList(memberRule + 22, Word(16)), 4},
      {"sound literal list", members.Bytes(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusOf(c.bytes), c.status) << c.damage;
}

TEST_F(Loading, LiteralsOfEveryFormPassTheChecks) {
  for (const auto& flags : {std::vector<mapbuilder::MapFlag>{},
                            {mapbuilder::MapFlag::Utf16Literals},
                            {mapbuilder::MapFlag::LiteralsCarryCharset},
                            {mapbuilder::MapFlag::DoubleByte, mapbuilder::MapFlag::LiteralsCarryCharset}}) {
    Map literals;
    const Item text = literals.TextItem("Text");
    const mapbuilder::Card given = literals.Input("In", text);
    literals.Output("Out", text,
                    If(Member(given[text], List({Text("a b"), Int(5), Text("\"q\"", Charset::Utf8)})),
                       Text("yes"), Text("")));
    for (const mapbuilder::MapFlag flag : flags) literals.Flag(flag);
    EXPECT_EQ(StatusOf(literals.Bytes()), 0) << flags.size();
  }
}

TEST_F(Loading, EveryFailureOfTheHostIsAStatus) {
  const std::string bytes = map.Bytes();
  for (const HostCall kind : {HostCall::Read, HostCall::Seek}) {
    host.calls.clear();
    ASSERT_EQ(StatusOf(bytes), 0);
    for (size_t n = host.Calls(kind).size(); n > 0; --n) {
      host.FailNth(kind, n);
      EXPECT_EQ(StatusOf(bytes), 4) << n;
    }
  }
}

TEST_F(Loading, LiteralsAndEditStringsKeepTheirTrailingBlanks) {
  const XIH instance = GetInstance(Load(map.Bytes()), host.io());
  ASSERT_TRUE(instance);
  IS& is = *reinterpret_cast<IS*>(instance);
  STRPOOL literals = STRPOOL::Over(is.map().literals);
  for (STRPOOL* pool : {&is.editStrings, &literals}) {
    const PoolId id = pool->FindString(AsBytes("9.99  "));
    EXPECT_EQ(AsText(pool->Entry(id)), "9.99  ");
    EXPECT_NE(pool->FindString(AsBytes("9.99")), id);
  }
}

TEST_F(Loading, CardsAreListedFromTheFile) {
  in.InFetchUnits(7).ParserCommand("-x").Namespaces("a=b").Poke16(22, 513);
  out.Append().Adapter(9);
  map.SettingsText(1, "second").PokeHeader(144 + 3, 42).PokeHeader(144 + 57, 0x02).PokeHeader(144 + 31, 5);
  host.files[kMapFile] = map.Bytes();
  uint16_t count = 0;
  MapInfo info;
  const HeapPtr<CardInfo[]> cards(GetCardInfo(kMapFile, &count, host.io(), &info, &status));
  ASSERT_EQ(status, 0);
  ASSERT_EQ(count, 2);

  EXPECT_THAT(std::tuple(cards[0].wCard, cards[0].byFlags, cards[0].dwIntegral, cards[0].dwOccurrenceLimit,
                         cards[0].wSettings[1]),
              testing::FieldsAre(1, NEX_CARD_INPUT, 0, 7, 513));
  EXPECT_THAT(std::tuple(cards[1].wCard, cards[1].byFlags, cards[1].wAdapterKind),
              testing::FieldsAre(2, NEX_CARD_APPEND, 9));
  EXPECT_THAT((std::vector<std::string>{cards[0].szName, cards[0].szCommand, cards[0].szTypeName,
                                        cards[0].szParserCmd, cards[0].szNamespaces, cards[1].szCommand,
                                        info.szTexts[0], info.szTexts[1]}),
              testing::ElementsAre("In", "orders.txt", "Orders", "-x", "a=b", "result.txt", "", "second"));
  EXPECT_THAT(
      std::tuple(info.dwSettings[0], info.dwSettings[64 / 4], info.dwSettings[68 / 4], info.wSettings[1]),
      testing::FieldsAre(42, 0, 1, 5));

  // Without the map's settings, the header is read as far as the settings.
  host.calls.clear();
  EXPECT_NE(HeapPtr<CardInfo[]>(GetCardInfo(kMapFile, &count, host.io(), nullptr, &status)), nullptr);
  EXPECT_EQ(host.Calls(HostCall::Read).at(1).amount, 144u);
  host.files[kMapFile] = map.Bytes().substr(0, 144);
  EXPECT_EQ(GetCardInfo(kMapFile, &count, host.io(), nullptr, &status), nullptr);
  EXPECT_EQ(status, 4);

  for (const auto& [bytes, expected] : {std::pair(With(12, "\3"), 15), std::pair(With(0, "x"), 4),
                                        std::pair(With(map.OffsetOf(Section::Cards), Word(9999)), 4)}) {
    host.files[kMapFile] = bytes;
    EXPECT_EQ(GetCardInfo(kMapFile, &count, host.io(), nullptr, &status), nullptr);
    EXPECT_EQ(status, expected);
    EXPECT_EQ(count, 0);
  }

  // A file cut short gives the cards once it holds the pools that they are described from.
  const std::string whole = map.Bytes();
  for (size_t size = 0; size < whole.size(); ++size) {
    host.files[kMapFile] = whole.substr(0, size);
    const HeapPtr<CardInfo[]> some(GetCardInfo(kMapFile, &count, host.io(), &info, &status));
    ASSERT_EQ(status, size < map.OffsetOf(Section::DatabaseInfo) ? 4 : 0) << size;
  }
}

// Each bit of the card record lands in its own field, for the lister as for the loader.
TEST_F(Loading, CardFlagsAreReportedBitByBit) {
  // Flags 0x04, 0x20 and 0x80, 0x10 clear; the flag word 0x00074105; byte 44 is 3 and byte 45 is 7.
  in.Poke(34, 0xA4).Poke(36, 0x00).Poke(37, 0x07).Poke(38, 0x41).Poke(39, 0x05).Poke(44, 3).Poke(45, 7);
  host.files[kMapFile] = map.Bytes();
  uint16_t count = 0;
  const HeapPtr<CardInfo[]> listed(GetCardInfo(kMapFile, &count, host.io(), nullptr, &status));
  ASSERT_EQ(status, 0);
  const XMH loaded = Load(map.Bytes());
  ASSERT_TRUE(loaded);
  const CardInfo& kept = reinterpret_cast<const MS*>(loaded)->cardInfos[0];
  for (const CardInfo* info : {static_cast<const CardInfo*>(&listed[0]), &kept}) {
    EXPECT_EQ(info->byFlags, NEX_CARD_INPUT | NEX_CARD_DATABASE_CREATE | NEX_CARD_UPDATE);
    EXPECT_EQ(info->dwIntegral, 0u);
    EXPECT_THAT(info->dwOptions, testing::ElementsAre(1, 0, 1, 1, 1, 1, 1));
    EXPECT_THAT(std::tuple(info->dwExtraOption, info->byObjectCheck), testing::FieldsAre(1, 3));
  }
  EXPECT_EQ(listed[0].wExtraSetting, 0);
  EXPECT_EQ(kept.wExtraSetting, 7);
  UnLoadVorlMap(loaded, host.io());
}

// The same map as an older file: a header of 192 bytes whose settings follow at 128, and type records of 72
// bytes (minor 3 and 4) or 64 (minor 2). Only the lister reads such a file.
std::string AsOlder(const std::string& bytes, char minor = 4) {
  const size_t types = static_cast<uint8_t>(bytes[38]) << 8 | static_cast<uint8_t>(bytes[39]);
  std::string old = bytes.substr(0, 128) + bytes.substr(144, 64);
  old[13] = minor;
  for (size_t type = 0; type < types; ++type) old += bytes.substr(208 + 88 * type, minor < 3 ? 64 : 72);
  return old + bytes.substr(208 + 88 * types);
}

TEST_F(Loading, OlderFilesAreListedInTheirOwnLayout) {
  in.Database(map.Database("user=me"));
  map.SettingsText(2, "third").PokeHeader(144 + 4, 7);
  const auto list = [&](const std::string& bytes, MapInfo* info) {
    host.files[kMapFile] = bytes;
    uint16_t count = 0;
    const HeapPtr<CardInfo[]> cards(GetCardInfo(kMapFile, &count, host.io(), info, &status));
    std::vector<std::string> texts;
    for (uint16_t i = 0; i < count; ++i) texts.insert(texts.end(), {cards[i].szName, cards[i].szCommand});
    return texts;
  };
  const std::string old = AsOlder(map.Bytes());
  MapInfo info{};
  EXPECT_THAT(list(old, &info), testing::ElementsAre("In", "0001", "Out", "result.txt"));
  EXPECT_EQ(status, 0);
  EXPECT_STREQ(info.szTexts[2], "third");
  EXPECT_EQ(info.dwSettings[1], 7u << 24);

  const auto settings = [](void* copy) {
    return copy ? std::string(HeapPtr<char>(static_cast<char*>(copy)).get(), 7) : "null";
  };
  const std::string newer = With(13, "\x09");
  EXPECT_THAT(list(newer, nullptr), IsEmpty());
  EXPECT_EQ(status, 15);
  for (const std::string& bytes : {old, newer}) {
    host.files[kMapFile] = bytes;
    EXPECT_EQ(settings(GetDBInfoFromXCF(kMapFile, "000100000000", host.io())), "user=me");
  }
}

// The oldest files keep six of the settings as single bits of others.
TEST_F(Loading, TheOldestFilesGiveSettingsFromTheirBits) {
  for (const auto& [byte, value] :
       {std::pair(54, 9), {55, 9}, {60, 9}, {61, 9}, {62, 9}, {63, 9}, {56, 0x14}, {57, 0x80}, {59, 0xC0}}) {
    map.PokeHeader(144 + byte, static_cast<uint8_t>(value));
  }
  // At 28 (m61), 36 (m54), 40 (m62), 44 (m63), 48 (m55) and 88 (m60, else bit 0x01 of m58).
  const auto listed = [&](char minor) {
    host.files[kMapFile] = AsOlder(map.Bytes(), minor);
    uint16_t count = 0;
    MapInfo info{};
    const HeapPtr<CardInfo[]> cards(GetCardInfo(kMapFile, &count, host.io(), &info, &status));
    EXPECT_EQ(status, 0);
    EXPECT_STREQ(cards ? cards[1].szCommand : "", "result.txt");
    const uint32_t* words = info.dwSettings;
    return std::vector<uint32_t>{words[7], words[9], words[10], words[11], words[12], words[22]};
  };
  EXPECT_THAT(listed(2), testing::ElementsAre(1, 1, 1, 1, 1, 0));
  EXPECT_THAT(listed(4), testing::ElementsAre(9, 9, 9, 9, 9, 9));
}

TEST_F(Loading, DatabaseSettingsAreFoundByTheNameOfTheCard) {
  in.Database(map.Database("user=me"));
  const XIH instance = GetInstance(Load(map.Bytes()), host.io());
  EXPECT_EQ(RunInstance(instance, nullptr, 0, nullptr, -1, host.io(), nullptr, nullptr), 12);
  const std::string reference = host.Calls(HostCall::Open).back().file;
  ASSERT_THAT(reference, testing::MatchesRegex("0001[0-9A-F]{8}"));

  const auto text = [](void* copy) {
    return copy ? std::string(HeapPtr<char>(static_cast<char*>(copy)).get(), 7) : "null";
  };
  EXPECT_EQ(text(GetDBInfo(reference.c_str())), "user=me");
  EXPECT_EQ(text(GetDBInfoFromXCF(kMapFile, reference.c_str(), host.io())), "user=me");
  for (const std::string& bad :
       {"0FFF" + reference.substr(4), "000a" + reference.substr(4), std::string("00")}) {
    EXPECT_EQ(text(GetDBInfo(bad.c_str())), "null");
    EXPECT_EQ(text(GetDBInfoFromXCF(kMapFile, bad.c_str(), host.io())), "null");
  }
  FreeInstance(instance, host.io());
  EXPECT_EQ(text(GetDBInfo(reference.c_str())), "null");

  const std::string whole = map.Bytes();
  for (size_t size = 0; size < whole.size(); ++size) {
    host.files[kMapFile] = whole.substr(0, size);
    const bool complete = size >= map.OffsetOf(Section::AuditPaths);
    ASSERT_EQ(text(GetDBInfoFromXCF(kMapFile, reference.c_str(), host.io())), complete ? "user=me" : "null")
        << size;
  }
}

// A compiled edit string or a literal that ends in the byte 0x20 is interned as it is.
TEST_F(Loading, LiteralsAndEditStringsAreInternedWithTheirTrailingBlanks) {
  const XMH loaded = Load(map.Bytes());
  ASSERT_EQ(status, 0);
  const MS& ms = *reinterpret_cast<const MS*>(loaded);
  for (const STRPOOL* kept : {&ms.literals, &ms.editStrings}) {
    STRPOOL pool = STRPOOL::Over(*kept);
    const PoolId padded = pool.FindString(AsBytes(std::string_view("\x01\x02 ")));
    EXPECT_EQ(pool.Text(padded), "\x01\x02 ");
    EXPECT_NE(pool.FindString(AsBytes(std::string_view("\x01\x02"))), padded);
  }
  STRPOOL names = STRPOOL::Over(ms.typeNames);
  EXPECT_EQ(names.FindString(AsBytes(std::string_view("Name "))),
            names.FindString(AsBytes(std::string_view("Name"))));
  UnLoadVorlMap(loaded, host.io());
}

TEST_F(Loading, ACardsCharacterSetReachesEveryItemOfARecursiveType) {
  const Item apart = map.TextItem("Apart");
  const size_t firstComp = map.OffsetOf(Section::Components);
  const XMH loaded = Load(With(firstComp, Word(orders.number())));
  ASSERT_EQ(status, 0);
  EXPECT_EQ(SetCardCharset(loaded, host.io(), 0, 9), 1);
  EXPECT_EQ(SetCardCharset(loaded, host.io(), 2, 9), 0);

  const MS& ms = *reinterpret_cast<const MS*>(loaded);
  EXPECT_EQ(ms.FindCharSet(orders.number()), CharSet::UNICODEL);
  EXPECT_EQ(ms.FindCharSet(apart.number()), CharSet::ASCII);
  EXPECT_EQ(ms.types[order.number()].charset, CharSet::NATIVE);
}

}  // namespace
}  // namespace nexapi::test
