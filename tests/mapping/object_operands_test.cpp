// The values that rules take from the objects of input cards: binary, packed and float numbers, texts,
// groups and whole cards.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "functions/rule_functions.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"
#include "validate/validate_rig.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

std::string Hex(const std::string& pairs) {
  std::string bytes;
  for (size_t at = 0; at + 1 < pairs.size(); at += 3)
    bytes += static_cast<char>(std::stoi(pairs.substr(at, 2), nullptr, 16));
  return bytes;
}

// One binary field of a fixed record, written to a number in text.
std::string ValueOf(Item (*field)(Map&), const std::string& bytes) {
  Map map;
  const Item item = field(map);
  const Card in = map.Input("In", map.Fixed("Row", {item}));
  map.Output("Out", map.NumberItem("Out"), in[item]);
  const RunResult result = RunMap(map, {bytes});
  EXPECT_EQ(result.code, NEX_OK) << result.code;
  return result.output();
}

TEST(ObjectOperands, BinaryNumbersGiveTheirValue) {
  const struct {
    Item (*field)(Map&);
    std::string bytes;
    std::string value;
  } cases[] = {
      // Packed and BCD digits take the implied places of their type.
      {[](Map& m) { return m.PackedItem("P", 3, 2); }, "12 34 5C", "123.45"},
      {[](Map& m) { return m.PackedItem("P", 2, 2); }, "00 5D", "-0.05"},
      // Zeros after the point are not part of the value.
      {[](Map& m) { return m.PackedItem("P", 3, 2); }, "12 30 0C", "123"},
      {[](Map& m) { return m.PackedItem("P", 2, 2); }, "00 0D", "0"},
      {[](Map& m) { return m.BcdItem("B", 2, 1); }, "12 34", "123.4"},
      // A binary integer keeps none.
      {[](Map& m) { return m.IntegerItem("I", 2, ByteOrder::Little); }, "FE FF", "-2"},
      {[](Map& m) { return m.IntegerItem("I", 2, ByteOrder::Big); }, "01 02", "258"},
      {[](Map& m) { return m.IntegerItem("I", 2, ByteOrder::Big).Unsigned(); }, "FF FE", "65534"},
      {[](Map& m) { return m.IntegerItem("I", 1, ByteOrder::Big); }, "FB", "-5"},
      {[](Map& m) { return m.IntegerItem("I", 4, ByteOrder::Little); }, "40 E2 01 00", "123456"},
      // Lengths with no inline form are read exactly.
      {[](Map& m) { return m.IntegerItem("I", 3, ByteOrder::Big); }, "01 00 00", "65536"},
      {[](Map& m) { return m.IntegerItem("I", 8, ByteOrder::Little); }, "FF FF FF FF FF FF FF FF", "-1"},
      {[](Map& m) { return m.IntegerItem("I", 8, ByteOrder::Big).Unsigned(); }, "00 00 01 00 00 00 00 00",
       "1099511627776"},
      {[](Map& m) { return m.IntegerItem("I", 12, ByteOrder::Little); },
       "00 00 00 00 00 00 00 00 00 00 01 00", "1208925819614629174706176"},
      {[](Map& m) { return m.FloatItem("F", 8); }, "00 00 00 00 00 00 F8 3F", "1.5"},
      {[](Map& m) { return m.FloatItem("F", 4); }, "00 00 20 C0", "-2.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(ValueOf(c.field, Hex(c.bytes)), c.value) << c.bytes;
}

// A card that is one item is that item's value; any other card is the text of its data.
TEST(ObjectOperands, AWholeCardIsItsItemOrItsText) {
  {
    Map map;
    const Card in = map.Input("In", map.PackedItem("P", 3, 2));
    map.Output("Out", map.NumberItem("Out"), Expr(in));
    const RunResult result = RunMap(map, {Hex("12 34 5C")});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "123.45");
  }
  {
    Map map;
    const Card in = map.Input("In", map.IntegerItem("I", 12, ByteOrder::Big));
    map.Output("Out", map.NumberItem("Out"), Expr(in));
    const RunResult result = RunMap(map, {Hex("FF FF FF FF FF FF FF FF FF FF FF FE")});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "-2");
  }
  {
    Map map;
    const Item name = map.TextItem("Name");
    const Card in = map.Input("In", map.Delimited("Row", ",", {name, name}));
    map.Output("Out", map.TextItem("Out"), Expr(in) + Text("!"));
    const RunResult result = RunMap(map, {"a,b"});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "a,b!");
  }
}

// A group is the text of its bytes, its delimiters among them.
TEST(ObjectOperands, AGroupIsTheTextOfItsBytes) {
  Map map;
  const Group row = map.Delimited("Row", ";", {map.TextItem("Name"), Many(map.NumberItem("Value"))});
  const Card in = map.Input("In", map.Delimited("File", "|", {Many(row)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, Text("<") + in[row] + Text(">")}});
  const RunResult result = RunMap(map, {"a;1;2|b;3"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<a;1;2>,<b;3>");
}

// Notes that may follow each entry of a file: items, partitioned, or groups with a text of their own.
struct Notes {
  explicit Notes(bool groups) {
    const Item name = map.TextItem("Name");
    const std::string initiator = groups ? "" : "#";
    const std::string terminator = groups ? "" : ";";
    const Item plain = map.TextItem("Plain").Initiator(initiator + "p").Terminator(terminator);
    const Item urgent = map.TextItem("Urgent").Initiator(initiator + "u").Terminator(terminator);
    const Item text = map.TextItem(groups ? "Text" : "Note").Partitions({plain, urgent});
    entry = groups ? Type(map.Sequence("Entry", {name}).Initiator("E:").Terminator(";"))
                   : Type(map.TextItem("Entry").Initiator("E:").Terminator(";"));
    note = groups ? Type(map.Sequence("Note", {text}).Initiator("#").Terminator(";")) : Type(text);
    const Item other = map.TextItem("Other").Initiator("X:").Terminator(";");
    const Card in = map.Input("In", map.Sequence("File", {Many(entry), Many(other)}).Floating(note));
    const Item word = map.TextItem("Word");
    const Expr rule = groups ? in[entry][name] + in[entry].Floating(note)[text]
                             : Expr(in[entry]) + in[entry].Floating(note);
    map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule}});
  }

  Map map;
  Type entry;
  Type note;
};

// A floating component belongs to the object recorded just before it at its level, on the same page of the
// work file or a later one.
TEST(ObjectOperands, FloatingComponentsGoWithTheObjectBeforeThem) {
  std::string many;
  std::string manyWords;
  for (int entry = 0; entry < 12; ++entry) {
    const std::string name(1, static_cast<char>('a' + entry));
    many += "E:" + name + ";";
    manyWords += manyWords.empty() ? "" : ",";
    if (entry % 3 == 0) manyWords += name;
    for (int note = 1; note <= entry % 3; ++note) {
      many += "#p" + std::to_string(note) + ";";
      manyWords += (note == 1 ? "" : ",") + name + std::to_string(note);
    }
  }
  const struct {
    std::string data;
    std::string words;
  } cases[] = {
      {"E:a;#p1;#u2;E:b;#u3;E:c;E:d;#p4;", "a1,a2,b3,c,d4"},
      // A note after an object of another type is not the entry's.
      {"E:a;#p1;E:b;X:x;#u3;", "a1,b"},
      {many, manyWords},
  };
  for (const bool groups : {false, true}) {
    for (const uint32_t pageSize : {0u, 256u}) {
      for (const auto& c : cases) {
        Notes notes(groups);
        const RunResult result = RunMap(notes.map, {c.data}, {.pageSize = pageSize});
        EXPECT_EQ(result.code, NEX_OK) << c.data;
        EXPECT_EQ(result.output(), c.words) << c.data << (groups ? " in groups" : "") << " page " << pageSize;
      }
    }
  }
}

// The parameter of a path, with and without the check of its object, while a card is validated and the path
// has no card number.
class ParmData : public ValidateRig {};

TEST_F(ParmData, TheCheckRefusesObjectsThatAreInvalidOrMissing) {
  IS& is = Start("Alpha,Beta");
  Describe(0, 5);
  Found(name);
  Describe(6, 4);
  Found(name, RecordAs::Invalid);
  DS& ds = *is.lpCurDS;
  const DIADDR valid = ds.items.firstDI(name.number());
  const DIADDR invalid = ds.items.lastDI(name.number());
  ASSERT_NE(valid, invalid);

  RuleState& rules = is.rules;
  rules.parms.resize(2);
  RP& rp = rules.rp(1);
  rp.type = name.number();
  rp.flags = RPFlag::FirstLevel;
  rules.cards[0].first = 1;
  rules.lpRefDS = &ds;
  const uint8_t path[] = {static_cast<uint8_t>(name.number() >> 8), static_cast<uint8_t>(name.number())};

  const struct {
    DIADDR current;
    bool unusable;
    uint16_t unchecked;
    uint16_t checked;
  } cases[] = {
      {valid, false, 1, 1},
      {invalid, false, 1, 0},
      {DIADDR(200, 1), false, 1, 0},  // never recorded
      {valid, true, 0, 0},
  };
  for (const auto& c : cases) {
    rp.current = c.current;
    rp.flags = c.unusable ? Flags<RPFlag>{RPFlag::FirstLevel, RPFlag::Unusable} : RPFlag::FirstLevel;
    EXPECT_EQ(GetParmData(is, path, false), c.unchecked) << c.current.bits();
    EXPECT_EQ(GetParmData(is, path, true), c.checked) << c.current.bits();
  }
  // A path of another type has no parameter.
  const uint8_t other[] = {static_cast<uint8_t>(padded.number() >> 8), static_cast<uint8_t>(padded.number())};
  EXPECT_EQ(GetParmData(is, other, false), 0);
  is.storage.EndRun();
}

}  // namespace
}  // namespace nexapi::test
