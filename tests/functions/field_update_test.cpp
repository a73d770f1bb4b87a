// GETANDSET in the rules of compiled maps: what it leaves in the input card's file, and what it gives.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

Expr GetAndSet(const Expr& object, const Expr& value, const Expr& n) {
  return Call(Op::GETANDSET, object, value, n);
}

struct UpdateRun {
  RunResult result;
  std::string input;  // as the host has it after the run
};

// An input row "Head,Field,Tail" whose middle field is of the type that `field` makes, open for update; the
// output is the rule's value.
UpdateRun SetField(const std::function<Item(Map&)>& field,
                   const std::function<Expr(const Expr& object)>& rule, const std::string& row,
                   bool update = true, RunOptions options = {}) {
  Map map;
  const Item head = map.TextItem("Head");
  const Item middle = field(map);
  const Item tail = map.TextItem("Tail");
  Card in = map.Input("In", map.Delimited("Row", ",", {head, middle, tail}));
  if (update) in = in.OpenForUpdate();
  const Item result = map.BytesItem("Result");
  map.Output("Out", map.Sequence("Value", {Optional(result)}), {{result, rule(in[middle])}});
  MapRunner runner(map, options);
  UpdateRun run{.result = runner.Run({row})};
  run.input = runner.host().files[runner.cards()[0].szCommand];
  return run;
}

TEST(FieldUpdate, WritesExactlyTheField) {
  const auto text5 = [](Map& map) { return map.TextItem("Field").Size(5); };
  const auto digits6 = [](Map& map) { return map.NumberItem("Field").Size(6); };
  const auto padRight8 = [](Map& map) { return map.TextItem("Field").PadRight(8); };
  const auto padLeft8 = [](Map& map) { return map.TextItem("Field").PadLeft(8); };
  const auto padStar = [](Map& map) { return map.TextItem("Field").PadRight(8, "*"); };
  const struct {
    std::function<Item(Map&)> field;
    Expr value;
    int n;
    std::string row, written, result;
  } cases[] = {
      // n 2 gives the new content, anything else the old.
      {text5, Text("HELLO"), 2, "ab,12345,z", "ab,HELLO,z", "HELLO"},
      {text5, Text("HELLO"), 0, "ab,12345,z", "ab,HELLO,z", "12345"},
      {text5, Text("HELLO"), 65538, "ab,12345,z", "ab,HELLO,z", "HELLO"},
      // What does not fit leaves the field all '#'.
      {text5, Text("HELL"), 0, "ab,12345,z", "ab,#####,z", "12345"},
      {digits6, Int(1234567), 0, "ab,123456,z", "ab,######,z", "123456"},
      // A text is cut to the item's size, as in an output.
      {text5, Text("HELLO!"), 2, "ab,12345,z", "ab,HELLO,z", "HELLO"},
      // A number without pads gets the object's width with leading zeros.
      {digits6, Int(42), 2, "ab,123456,z", "ab,000042,z", "000042"},
      // The zeros go behind the sign, so that the field still reads as the number.
      {digits6, Decimal("-7"), 2, "ab,123456,z", "ab,-00007,z", "-00007"},
      // A padded field is padded again, behind the content or in front of it.
      {padRight8, Text("ABC"), 0, "ab,WXYZ    ,z", "ab,ABC     ,z", "WXYZ"},
      {padRight8, Text("ABC"), 2, "ab,WXYZ    ,z", "ab,ABC     ,z", "ABC"},
      {padLeft8, Text("ABC"), 2, "ab,    WXYZ,z", "ab,     ABC,z", "ABC"},
      {padStar, Text("ABCDEFGH"), 2, "ab,WX******,z", "ab,ABCDEFGH,z", "ABCDEFGH"},
      {padStar, Text("A**"), 2, "ab,WX******,z", "ab,A*******,z", "A"},
      // The zero and the '#' of the item's set.
      {[](Map& map) { return map.NumberItem("Field").Size(4).In(Charset::Ebcdic); }, Int(42), 2,
       "ab,\xF1\xF2\xF3\xF4,z", "ab,\xF0\xF0\xF4\xF2,z", "\xF0\xF0\xF4\xF2"},
      {[](Map& map) { return map.TextItem("Field").Size(4).In(Charset::Ucs2Be); }, Text("A"), 0,
       std::string("ab,\0C\0D,z", 10), std::string("ab,\0#\0#,z", 10), std::string("\0C\0D", 4)},
      {[](Map& map) { return map.TextItem("Field").Size(3).In(Charset::Ebcdic); }, Text("A"), 0,
       "ab,\xC1\xC2\xC3,z", "ab,\x7B\x7B\x7B,z", "\xC1\xC2\xC3"},
      {[](Map& map) { return map.NumberItem("Field").Size(6).In(Charset::Ucs2Le); }, Int(-7), 2,
       std::string("ab,1\0002\0003\0,z", 12), std::string("ab,-\0000\0007\0,z", 12),
       std::string("-\0000\0007\0", 6)},
  };
  for (const auto& c : cases) {
    const UpdateRun run = SetField(
        c.field, [&](const Expr& object) { return GetAndSet(object, c.value, Int(c.n)); }, c.row);
    EXPECT_EQ(run.result.code, NEX_OK) << c.written;
    EXPECT_EQ(run.input, c.written);
    EXPECT_EQ(run.result.output(), c.result) << c.written;
  }
}

// A field far into a long card, on small work-file pages, is written where it lies, and nothing else is.
TEST(FieldUpdate, AFieldFarIntoALongCard) {
  const std::string head(3000, 'h'), tail(2000, 't');
  for (const int n : {0, 2}) {
    const UpdateRun run =
        SetField([](Map& map) { return map.TextItem("Field").Size(5); },
                 [&](const Expr& object) { return GetAndSet(object, Text("HELLO"), Int(n)) + object; },
                 head + ",12345," + tail, true, {.pageSize = 256});
    EXPECT_EQ(run.result.code, NEX_OK) << n;
    EXPECT_EQ(run.input, head + ",HELLO," + tail) << n;
    EXPECT_EQ(run.result.output(), n == 2 ? "HELLOHELLO" : "12345HELLO") << n;
  }
}

// Later references to the object see the new bytes.
TEST(FieldUpdate, TheObjectHasItsNewBytesAfterwards) {
  const UpdateRun run =
      SetField([](Map& map) { return map.TextItem("Field").Size(3); },
               [](const Expr& object) { return GetAndSet(object, Text("NEW"), Int(0)) + object; }, "a,old,b");
  EXPECT_EQ(run.result.code, NEX_OK);
  EXPECT_EQ(run.input, "a,NEW,b");
  EXPECT_EQ(run.result.output(), "oldNEW");
}

// A search made before an update does not answer from the keys it read then: the same search afterwards
// finds the key as it now stands.
TEST(FieldUpdate, ASearchAfterwardsSeesTheNewKey) {
  Map map;
  const Item key = map.TextItem("Key").Size(3), tag = map.TextItem("Tag").Size(2);
  const Group entry = map.Fixed("Entry", {key, tag});
  const Card in = map.Input("In", map.Sequence("Entries", {Many(entry)})).OpenForUpdate();
  const Item before = map.BytesItem("Before"), old = map.BytesItem("Old"), after = map.BytesItem("After");
  const Expr search = Either(Call(Op::SEARCHUP, in[entry][tag], in[entry][key], Text("bbb")), Text("-"));
  map.Output(
      "Out", map.Delimited("Values", "|", {before, old, after}),
      {{before, search}, {old, GetAndSet(in[entry].Nth(2)[key], Text("ccc"), Int(0))}, {after, search}});
  MapRunner runner(map);
  const RunResult run = runner.Run({"aaat1bbbt2dddt3"});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], "aaat1ccct2dddt3");
  EXPECT_EQ(run.output(), "t2|bbb|-");
}

// A field deep in a card that spans many small pages: the host's file changes there and nowhere else, and
// the card read again afterwards has the new bytes.
TEST(FieldUpdate, AFieldDeepInALongCard) {
  Map map;
  const Item key = map.TextItem("Key").Size(5), field = map.TextItem("Field").Size(3);
  const Group row = map.Fixed("Row", {key, field});
  const Card in = map.Input("In", map.Sequence("Rows", {Many(row)})).OpenForUpdate();
  const Item before = map.BytesItem("Before"), old = map.BytesItem("Old"), after = map.BytesItem("After");
  map.Output("Out", map.Delimited("Values", "|", {before, old, after}),
             {{before, in}, {old, GetAndSet(in[row].Nth(300)[field], Text("NEW"), Int(0))}, {after, in}});
  std::string data;
  for (int i = 1; i <= 400; ++i)
    data += "K" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + "abc";
  std::string changed = data;
  changed.replace(299 * 8 + 5, 3, "NEW");
  MapRunner runner(map, {.pageSize = 256, .pages = 4});
  const RunResult run = runner.Run({data});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], changed);
  EXPECT_EQ(run.output(), data + "|abc|" + changed);
}

// Content that is held apart from the card's bytes, here without its pads, is replaced too, and a
// right-justified object grows to the front of its field.
TEST(FieldUpdate, ContentWithoutPadsFollows) {
  const auto padLeft = [](Map& map) { return map.TextItem("Field").PadLeft(8).ContentWithoutPads(); };
  const auto padRight = [](Map& map) { return map.TextItem("Field").PadRight(8).ContentWithoutPads(); };
  const struct {
    std::function<Item(Map&)> field;
    std::string row, written, result;
  } cases[] = {
      {padLeft, "a,    WXYZ,b", "a,  ABCDEF,b", "WXYZ|ABCDEF|6"},
      {padRight, "a,WXYZ    ,b", "a,ABCDEF  ,b", "WXYZ|ABCDEF|6"},
  };
  for (const auto& c : cases) {
    const UpdateRun run = SetField(
        c.field,
        [](const Expr& object) {
          return GetAndSet(object, Text("ABCDEF"), Int(1)) + Text("|") + object + Text("|") +
                 Call(Op::SIZE_OP, object);
        },
        c.row);
    EXPECT_EQ(run.result.code, NEX_OK) << c.written;
    EXPECT_EQ(run.input, c.written);
    EXPECT_EQ(run.result.output(), c.result);
  }
}

// A path that names the card sets the whole card, as an item of the card's type.
TEST(FieldUpdate, AWholeCard) {
  Map map;
  const Card in = map.Input("In", map.TextItem("Whole").PadLeft(6, "_")).OpenForUpdate();
  const Item result = map.BytesItem("Result");
  map.Output("Out", map.Sequence("Value", {result}),
             {{result, GetAndSet(in, Text("ABC"), Int(0)) + Text("|") + in}});
  MapRunner runner(map);
  const RunResult run = runner.Run({"__WXYZ"});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], "___ABC");
  EXPECT_EQ(run.output(), "WXYZ|ABC");
}

// A component rule sets the object while its card is validated, and sees its old content.
TEST(FieldUpdate, WhileTheCardIsValidated) {
  for (const bool holds : {true, false}) {
    Map map;
    const Item field = map.TextItem("Field").Size(3);
    const Item tail = map.TextItem("Tail");
    const Expr rule = Eq(GetAndSet(Ref(field), Text("NEW"), Int(0)), Text(holds ? "old" : "xyz"));
    const Card in =
        map.Input("In", map.Delimited("Row", ",", {map.TextItem("Head"), One(field).Where(rule), tail}))
            .OpenForUpdate();
    const Item result = map.BytesItem("Result");
    map.Output("Out", map.Sequence("Value", {Optional(result)}), {{result, in[field] + in[tail]}});
    MapRunner runner(map);
    const RunResult run = runner.Run({"a,old,b"});
    EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], "a,NEW,b");
    if (holds) {
      EXPECT_EQ(run.code, NEX_OK);
      EXPECT_EQ(run.output(), "NEWb");
    } else {
      EXPECT_EQ(run.code, NEX_INPUT_TYPE_IN_ERROR);
    }
  }
}

// The value of a card that was read as a number follows too.
TEST(FieldUpdate, AWholeCardOfANumber) {
  Map map;
  const Card in = map.Input("In", map.NumberItem("Whole").Size(4)).OpenForUpdate();
  const Item before = map.TextItem("Before"), after = map.NumberItem("After");
  map.Output("Out", map.Delimited("Values", "|", {before, after}),
             {{before, GetAndSet(in, Int(42), Int(0))}, {after, in * Int(2)}});
  MapRunner runner(map);
  const RunResult run = runner.Run({"1234"});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], "0042");
  EXPECT_EQ(run.output(), "1234|84");
}

TEST(FieldUpdate, GivesUpWithoutAnObject) {
  const auto text3 = [](Map& map) { return map.TextItem("Field").Size(0, 3); };
  // An absent object gives NONE, and the value is not evaluated: the division by zero would fail the run.
  UpdateRun run = SetField(
      text3, [](const Expr& object) { return GetAndSet(object, Int(1) / Int(0), Int(2)); }, "a,,b");
  EXPECT_EQ(run.result.code, NEX_OK);
  EXPECT_EQ(run.input, "a,,b");
  EXPECT_EQ(run.result.output(), "");
  // A first argument that names no object gives NONE.
  run = SetField(
      text3, [](const Expr&) { return GetAndSet(Text("abc"), Text("x"), Int(2)); }, "a,xyz,b");
  EXPECT_EQ(run.result.code, NEX_OK);
  EXPECT_EQ(run.input, "a,xyz,b");
  EXPECT_EQ(run.result.output(), "");
}

// A card that the host cannot write stops the run.
TEST(FieldUpdate, AFailedWriteStopsTheRun) {
  const UpdateRun run =
      SetField([](Map& map) { return map.TextItem("Field").Size(3); },
               [](const Expr& object) { return GetAndSet(object, Text("NEW"), Int(0)); }, "a,old,b", false);
  EXPECT_EQ(run.result.code, NEX_WRITE_FAILED);
  EXPECT_EQ(run.input, "a,old,b");
}

// The zero and the '#' of sets beyond the single-byte ones: the full-width zero in CII, whose codes are those
// of JIS X 0208 (what iconv's ISO-2022-JP puts between its escapes), and what the converter makes of the
// characters in a set that ICU serves, which has no '#' of its own and keeps its bytes.
TEST(FieldUpdate, TheCharactersOfWiderSets) {
  const struct {
    Charset set;
    bool number;
    Expr value;
    std::string old, written;
  } cases[] = {
      {Charset::Cii, true, Int(42), Hex("23 31 23 32 23 33"), Hex("23 30 23 34 23 32")},
      {Charset::Cii, false, Text("A"), Hex("23 41 23 42"), "####"},
      {Charset::IcuUtf16Be, true, Int(42), Encoded("1234", "UTF-16BE"), Encoded("0042", "UTF-16BE")},
      {Charset::IcuUtf16Be, false, Text("A"), Encoded("WXYZ", "UTF-16BE"), Encoded("WXYZ", "UTF-16BE")},
      {Charset::IcuUtf8, false, Text("ABC"), "WXYZ", "WXYZ"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item field = (c.number ? map.NumberItem("Field") : map.TextItem("Field"))
                           .Size(static_cast<uint16_t>(c.old.size()))
                           .In(c.set);
    const Card in = map.Input("In", map.Fixed("Row", {field})).OpenForUpdate();
    const Item result = map.BytesItem("Result");
    map.Output("Out", map.Sequence("Value", {Optional(result)}),
               {{result, GetAndSet(in[field], c.value, Int(0))}});
    MapRunner runner(map);
    const RunResult run = runner.Run({c.old});
    EXPECT_EQ(run.code, NEX_OK);
    EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], c.written);
    EXPECT_EQ(run.output(), c.old);
  }
}

// A pad width counted in characters is as wide in the card as those characters are: in UCS-2, two bytes each.
TEST(FieldUpdate, APadWidthInCharacters) {
  const struct {
    bool rightJustified, withoutPads;
    Charset set;
    const char* codec;
    std::string old, written;
  } cases[] = {
      {false, false, Charset::Ucs2Be, "UTF-16BE", "WX  ", "ABC "},
      {false, true, Charset::Ucs2Be, "UTF-16BE", "WX  ", "ABC "},
      {true, true, Charset::Ucs2Le, "UTF-16LE", "  WX", " ABC"},
  };
  for (const auto& c : cases) {
    Map map;
    Item field = map.TextItem("Field").In(c.set);
    field = (c.rightJustified ? field.PadLeft(4) : field.PadRight(4)).PadCountsCharacters();
    if (c.withoutPads) field = field.ContentWithoutPads();
    const Card in = map.Input("In", map.Fixed("Row", {field})).OpenForUpdate();
    const Item result = map.BytesItem("Result");
    map.Output("Out", map.Sequence("Value", {Optional(result)}),
               {{result, GetAndSet(in[field], Text("ABC"), Int(0))}});
    MapRunner runner(map);
    const RunResult run = runner.Run({Encoded(c.old, c.codec)});
    EXPECT_EQ(run.code, NEX_OK) << c.written;
    EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], Encoded(c.written, c.codec));
  }
}

// The card read again, here by a second output, has the new content of a padded field without its pads and
// whole, whether it is longer or shorter than the old one.
TEST(FieldUpdate, APaddedFieldReadsAsItsNewContent) {
  const struct {
    bool rightJustified;
    const char *row, *value, *written;
  } cases[] = {
      {false, "a,WXYZ    ,b", "ABCDEF", "a,ABCDEF  ,b"},
      {false, "a,WXYZ    ,b", "AB", "a,AB      ,b"},
      {true, "a,    WXYZ,b", "ABCDEF", "a,  ABCDEF,b"},
      {true, "a,    WXYZ,b", "AB", "a,      AB,b"},
  };
  for (const auto& c : cases) {
    Map map;
    const Item field =
        c.rightJustified ? map.TextItem("Field").PadLeft(8) : map.TextItem("Field").PadRight(8);
    const Card in =
        map.Input("In", map.Delimited("Row", ",", {map.TextItem("Head"), field, map.TextItem("Tail")}))
            .OpenForUpdate();
    const Item before = map.BytesItem("Before"), after = map.BytesItem("After");
    map.Output("Out", map.Sequence("First", {before}),
               {{before, GetAndSet(in[field], Text(c.value), Int(0))}});
    map.Output("Again", map.Sequence("Second", {after}),
               {{after, in[field] + Text("|") + Call(Op::SIZE_OP, in[field])}});
    MapRunner runner(map);
    const RunResult run = runner.Run({c.row});
    EXPECT_EQ(run.code, NEX_OK) << c.written;
    EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], c.written);
    EXPECT_EQ(run.output(0), "WXYZ");
    EXPECT_EQ(run.output(1), std::string(c.value) + "|" + std::to_string(std::string(c.value).size()));
  }
}

// Pads that only a fixed group writes are the item's while the rule's value goes into one.
TEST(FieldUpdate, PadsOnlyInAFixedGroup) {
  for (const bool fixed : {true, false}) {
    Map map;
    const Item field = map.TextItem("Field").PadRight(8).PadOnlyInFixedGroups();
    const Card in = map.Input("In", map.Delimited("Row", ",", {map.TextItem("Head"), field})).OpenForUpdate();
    const Item result = map.BytesItem("Result");
    const std::vector<Component> components = {result};
    map.Output("Out", fixed ? map.Fixed("Value", components) : map.Sequence("Value", components),
               {{result, GetAndSet(in[field], Text("ABC"), Int(2))}});
    MapRunner runner(map);
    const RunResult run = runner.Run({"a,WXYZ    "});
    EXPECT_EQ(run.code, NEX_OK);
    EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], fixed ? "a,ABC     " : "a,########");
  }
}

// A seek that the host refuses stops the run before anything is written.
TEST(FieldUpdate, AFailedSeekStopsTheRun) {
  Map map;
  const Item field = map.TextItem("Field").Size(3);
  const Card in = map.Input("In", map.Delimited("Row", ",", {map.TextItem("Head"), field})).OpenForUpdate();
  const Item result = map.BytesItem("Result");
  map.Output("Out", map.Sequence("Value", {Optional(result)}),
             {{result, GetAndSet(in[field], Text("NEW"), Int(0))}});
  // The seek that comes right before the update's write, counted among the seeks of the input.
  size_t seek = 0;
  {
    MapRunner runner(map);
    ASSERT_EQ(runner.Run({"a,old"}).code, NEX_OK);
    const std::string file = runner.cards()[0].szCommand;
    ASSERT_EQ(runner.host().files[file], "a,NEW");
    for (const RecordedCall& call : runner.host().calls) {
      if (call.file != file) continue;
      if (call.kind == HostCall::Write) break;
      if (call.kind == HostCall::Seek || call.kind == HostCall::Seek64) ++seek;
    }
  }
  MapRunner runner(map);
  runner.host().FailNth(HostCall::Seek, seek, runner.cards()[0].szCommand);
  EXPECT_EQ(runner.Run({"a,old"}).code, NEX_WRITE_FAILED);
  EXPECT_TRUE(runner.host().HasFailed());
  EXPECT_EQ(runner.host().files[runner.cards()[0].szCommand], "a,old");
  EXPECT_TRUE(runner.host().Calls(HostCall::Write, runner.cards()[0].szCommand).empty());
}

}  // namespace
}  // namespace nexapi::test
