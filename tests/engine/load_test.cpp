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
      {"default value without an entry", With(TypeAt(name) + 70, Word(9999)), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(StatusOf(c.bytes), c.status) << c.damage;

  const std::string whole = map.Bytes();
  for (size_t size = 0; size < whole.size(); ++size) ASSERT_EQ(StatusOf(whole.substr(0, size)), 4) << size;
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

  for (const auto& [bytes, expected] : {std::pair(With(12, "\3"), 15), std::pair(With(0, "x"), 4),
                                        std::pair(With(map.OffsetOf(Section::Cards), Word(9999)), 4)}) {
    host.files[kMapFile] = bytes;
    EXPECT_EQ(GetCardInfo(kMapFile, &count, host.io(), nullptr, &status), nullptr);
    EXPECT_EQ(status, expected);
    EXPECT_EQ(count, 0);
  }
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
