// The audit log of a run, as the host receives it: the objects of the audited paths with their status,
// counts, data, user messages and contents, for inputs and for outputs validated again.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// The lines of the log. The attributes begin at fixed columns, counted from the line's newline: the level at
// 28, the size at 40, the status at 57, the name at 70; data and user lines begin at 70 as well.
std::string Object(unsigned index, unsigned level, unsigned size, const char* status,
                   const std::string& name) {
  char line[256];
  std::snprintf(line, sizeof line, "\n <object %-18s%-12s%-17sstatus=\"%s\">",
                ("index=\"" + std::to_string(index) + '"').c_str(),
                ("level=\"" + std::to_string(level) + '"').c_str(),
                ("size=\"" + std::to_string(size) + '"').c_str(), status);
  return line + name + "</object>";
}
std::string Count(unsigned total, unsigned level, const std::string& name) {
  char line[256];
  std::snprintf(line, sizeof line, "\n <count  %-18slevel=\"%u\">",
                ("total=\"" + std::to_string(total) + '"').c_str(), level);
  return line + name + "</count>";
}
std::string Detail(const std::string& text) { return "\n" + std::string(69, ' ') + text; }
std::string Text(const std::string& data) { return Detail("<Text>" + data + "</Text>"); }
std::string User(const std::string& text) { return Detail("<User>" + text + "</User>"); }
std::string Log(const std::string& cards) { return "\n<DataLog>" + cards + "</DataLog>\n"; }

Expr OnError(const Expr& condition, const Expr& message) { return Call(Op::ONERROR, condition, message); }

RunResult Audited(const Map& map, const std::vector<std::string>& inputs, RunOptions options = {}) {
  options.audit = true;
  return RunMap(map, inputs, options);
}

// Records of a fixed row each, whose amount must be "10": the amount's rule says why when it is not. With
// `restart`, an invalid record is passed over and the card stays valid.
struct Rows {
  Map map;
  Item id, name, amount;
  Group row, record;
  mapbuilder::Card in;
};

Rows MakeRows(bool restart = false) {
  Map map;
  const Item id = map.TextItem("Id").Size(1);
  const Item name = map.TextItem("Name").Size(3);
  const Item amount = map.TextItem("Amount").Size(2);
  const Expr rule = OnError(mapbuilder::Eq(Ref(amount), mapbuilder::Text("10")),
                            mapbuilder::Text("the amount & ten differ; this text is long"));
  const Group row = map.Fixed("Row", {id, name, One(amount).Where(rule)});
  const Group record = map.Sequence("Record", {row}).Terminator("\n");
  const Component records = restart ? OneOrMore(record).Restart() : OneOrMore(record);
  const mapbuilder::Card in = map.Input("In", map.Sequence("File", {records}));
  return {std::move(map), id, name, amount, row, record, in};
}

TEST(AuditLog, ListsAnInputWithCountsDataUserMessagesAndContents) {
  Rows rows = MakeRows();
  rows.map.Audit(rows.in[rows.record], "Record", AuditLines::All, AuditLines::All, AuditDetail::All);
  rows.map.Audit(rows.in[rows.record][rows.row][rows.name], "Name", AuditLines::Count);
  rows.map.Audit(rows.in[rows.record][rows.row][rows.amount], "Amt<x&y>", AuditLines::Errors,
                 AuditLines::Errors, AuditDetail::All);
  const RunResult result = Audited(rows.map, {"1ann10\n2c&y 7\n"});
  EXPECT_EQ(result.code, NEX_INPUT_TYPE_IN_ERROR);
  // Each record is followed by what it holds, the name count by its total inside its row; of the amounts only
  // the invalid one has a line, with its index among the amounts of its row. Names escape only "<" and ">",
  // user texts nothing.
  const std::string message = "the amount & ten differ; this te";
  EXPECT_EQ(result.audit,
            Log("\n\n<input card=\"1\">" +                                                                 //
                Object(1, 1, 6, "V00", "Record") + Object(1, 2, 6, "V00", "Row") +                         //
                Object(1, 3, 1, "V00", "Id") + Text("1") + Object(1, 3, 3, "V00", "Name") + Text("ann") +  //
                Object(1, 3, 2, "V00", "Amount") + Text("10") + Count(1, 3, "Name") +                      //
                Object(2, 1, 6, "E07", "Record") + Object(1, 2, 6, "E07", "Row") +                         //
                Object(1, 3, 1, "V00", "Id") + Text("2") + Object(1, 3, 3, "V00", "Name") + Text("c<AMP/>y") +
                Object(1, 3, 2, "E09", "Amount") + Text(" 7") + User(message) + Count(1, 3, "Name") +
                Object(1, 3, 2, "E09", "Amt&lt;x&y&gt;") + Text(" 7") + User(message) + "\n</input>\n\n"));
}

TEST(AuditLog, ACardWithoutLinesEndsOnItsStartLine) {
  Rows plain = MakeRows();
  EXPECT_EQ(Audited(plain.map, {"1ann10\n"}).audit, "\n<DataLog></DataLog>\n");

  Rows errors = MakeRows();
  errors.map.Audit(errors.in[errors.record], "Record", AuditLines::Errors);
  const RunResult result = Audited(errors.map, {"1ann10\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.audit, Log("\n\n<input card=\"1\"></input>\n\n"));
}

// An output of two fields, the first copied from the input, audited with its contents and data.
Map PairOutput(std::function<mapbuilder::Card(mapbuilder::Card)> adjust = {}) {
  Map map;
  const Item text = map.TextItem("Text").Size(3);
  const mapbuilder::Card in = map.Input("In", map.Fixed("Source", {text}));
  const Item p = map.TextItem("P");
  const Item q = map.TextItem("Q");
  mapbuilder::Card out =
      map.Output("Out", map.Delimited("Pair", ",", {p, q}), {{p, in[text]}, {q, mapbuilder::Text("z")}});
  if (adjust) out = adjust(out);
  map.Audit(out, "Out", AuditLines::All, AuditLines::All, AuditDetail::All);
  return map;
}

std::string PairLog(const std::string& first, const std::string& second) {
  const auto size = [](const std::string& text) { return static_cast<unsigned>(text.size()); };
  return Log("\n\n<output card=\"1\">" + Object(1, 0, size(first) + 1 + size(second), "V00", "Out") +
             Object(1, 1, size(first), "V00", "P") + Text(first) + Object(1, 1, size(second), "V00", "Q") +
             Text(second) + "\n</output>\n\n");
}

// The output is validated again as its card's type; what follows its root is reported.
TEST(AuditLog, ListsAnOutputValidatedAgain) {
  const RunResult valid = Audited(PairOutput(), {"abc"}, {.trace = NEX_TRACE_SUMMARY});
  EXPECT_EQ(valid.code, NEX_OK);
  EXPECT_EQ(valid.output(), "abc,z");
  EXPECT_EQ(valid.audit, PairLog("abc", "z"));
  EXPECT_NE(valid.trace.find("\n   End of Validation messages for OUTPUT CARD 1.\n"), std::string::npos);

  // Built as "a,c,z", the output reads back as a pair followed by data of no type.
  const RunResult extra = Audited(PairOutput(), {"a,c"});
  EXPECT_EQ(extra.code, NEX_AUDITED_OUTPUT_UNKNOWN_DATA);
  EXPECT_EQ(extra.output(), "a,c,z");
  EXPECT_EQ(extra.audit, PairLog("a", "c"));
}

// An output appended to what its file held is read back from where it begins; one whose objects are not
// recorded while it is built has them recorded for the log.
TEST(AuditLog, ReadsBackAppendedAndUnrecordedOutputs) {
  MapRunner appended(PairOutput([](mapbuilder::Card out) { return out.Append(); }), {.audit = true});
  appended.host().files["Out"] = "old,data,";
  const RunResult result = appended.Run({"abc"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "old,data,abc,z");
  EXPECT_EQ(result.audit, PairLog("abc", "z"));

  const RunResult unrecorded =
      Audited(PairOutput([](mapbuilder::Card out) { return out.WithoutDataItems(); }), {"abc"});
  EXPECT_EQ(unrecorded.code, NEX_OK);
  EXPECT_EQ(unrecorded.audit, PairLog("abc", "z"));
}

// A valid object that holds an invalid one shows it; sizes that are too long or too short show as wrong
// unless the audit options ask for the exact fault.
TEST(AuditLog, ShowsWhatIsWrongInsideAValidObject) {
  Map map;
  const Item id = map.TextItem("Id").Size(1);
  const Item name = map.TextItem("Name");
  const Group record = map.Delimited("Record", ",", {id, name}).Terminator("\n");
  const mapbuilder::Card in = map.Input("In", map.Sequence("File", {OneOrMore(record).Restart()}));
  map.Audit(in, "In", AuditLines::All, AuditLines::None, AuditDetail::All);
  for (const auto& [exactSizes, tooLong] : {std::pair{0, "E03"}, std::pair{1, "E14"}}) {
    const uint8_t options = static_cast<uint8_t>(exactSizes);
    const RunResult result =
        Audited(map, {"1,a\n22,b\n"}, {.adjust = [options](MapParms& parms) { parms.byAudit = options; }});
    EXPECT_EQ(result.code, NEX_INPUT_INVALID);
    EXPECT_EQ(
        result.audit,
        Log("\n\n<input card=\"1\">" + Object(1, 0, 9, "V01", "In") + Object(1, 1, 3, "V00", "Record") +
            Object(1, 2, 1, "V00", "Id") + Object(1, 2, 1, "V00", "Name") + Object(2, 1, 4, "E07", "Record") +
            Object(1, 2, 2, tooLong, "Id") + Object(1, 2, 1, "V00", "Name") + "\n</input>\n\n"));
  }
}

// Text shows its markup and control characters by name; binary data shows its first 16 bytes in hex.
TEST(AuditLog, ShowsTheDataOfItems) {
  Map map;
  const Item text = map.TextItem("Text");
  const Item blob = map.BytesItem("Blob", 20);
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {text, blob}));
  map.Audit(in[text], "Text", AuditLines::All, AuditLines::All, AuditDetail::All);
  map.Audit(in[blob], "Blob", AuditLines::All, AuditLines::All, AuditDetail::All);
  const RunResult result = Audited(map, {"a<b&c\r,0123456789abcdefghij"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.audit,
            Log("\n\n<input card=\"1\">" + Object(1, 1, 6, "V00", "Text") + Text("a<LT/>b<AMP/>c<CR/>") +
                Object(1, 1, 20, "V00", "Blob") +
                Detail("<Hex>30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66</Hex>") + "\n</input>\n\n"));
}

// A step at any depth counts every object of its type in the card; an occurrence number does not narrow the
// search, nor does a step that carries one have a level to test.
TEST(AuditLog, FindsObjectsAtAnyDepthAndWhateverTheirOccurrenceNumber) {
  Rows rows = MakeRows();
  rows.map.Audit(rows.in.Within(rows.name), "Name");
  rows.map.Audit(rows.in[rows.record][rows.row].Nth(2)[rows.amount], "Amount");
  // Levels are counted from the path: a step left out makes the names one level deeper than it expects, and
  // so does a step that carries an occurrence number, since it has no level of its own.
  rows.map.Audit(rows.in[rows.row][rows.name], "Too shallow");
  rows.map.Audit(rows.in[rows.record].First()[rows.row][rows.name], "Numbered row");
  const RunResult result = Audited(rows.map, {"1ann10\n2bob10\n"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.audit,
            Log("\n\n<input card=\"1\">" + Object(1, 3, 3, "V00", "Name") + Object(1, 3, 2, "V00", "Amount") +
                Object(2, 3, 3, "V00", "Name") + Object(1, 3, 2, "V00", "Amount") + "\n</input>\n\n"));
}

// Whichever write of the log falls short, nothing more is written and the audit fails. The run says so,
// unless its input was in error: that came first, and weighs as much.
TEST(AuditLog, AShortWriteEndsTheLog) {
  const auto audited = [](bool restart) {
    Rows rows = MakeRows(restart);
    rows.map.Audit(rows.in[rows.record], "Record", AuditLines::All, AuditLines::All, AuditDetail::All);
    return rows.map.Bytes();
  };
  MapRunner stops(audited(false), {.audit = true});
  MapRunner restarts(audited(true), {.audit = true});
  // The writes: the opening, the card start, the record, its row, id, id's data, name, name's data, amount,
  // amount's data, the card end and the closing; the invalid record adds a user line as its 19th.
  const struct {
    std::string data;
    size_t write;
    MapRunner& runner;
    uint16_t code;
  } cases[] = {
      {"1ann10\n", 1, stops, NEX_WRITE_FAILED},
      {"1ann10\n", 2, stops, NEX_WRITE_FAILED},
      {"1ann10\n", 3, stops, NEX_WRITE_FAILED},
      {"1ann10\n", 4, stops, NEX_WRITE_FAILED},
      {"1ann10\n", 6, stops, NEX_WRITE_FAILED},
      {"1ann10\n", 11, stops, NEX_WRITE_FAILED},
      {"1ann10\n", 12, stops, NEX_WRITE_FAILED},
      {"1ann10\n2c&y 7\n", 19, stops, NEX_INPUT_TYPE_IN_ERROR},
      // Restarted, the invalid record leaves the card valid with errors, which weighs less.
      {"1ann10\n2c&y 7\n", 19, restarts, NEX_WRITE_FAILED},
  };
  for (const auto& c : cases) {
    c.runner.host().FailNothing();
    const std::string whole = c.runner.Run({c.data}).audit;
    c.runner.host().FailNth(HostCall::Write, c.write, kAuditFile);
    const RunResult result = c.runner.Run({c.data});
    EXPECT_EQ(result.code, c.code) << c.write;
    EXPECT_EQ(c.runner.host().Calls(HostCall::Write, kAuditFile).size(), c.write) << c.write;
    EXPECT_LT(result.audit.size(), whole.size()) << c.write;
    EXPECT_TRUE(whole.starts_with(result.audit)) << c.write;
  }
}

// The host may stop the audit before anything is written, or after it all.
TEST(AuditLog, TheHostCanCancelTheAudit) {
  Rows rows = MakeRows();
  rows.map.Audit(rows.in[rows.record], "Record");
  for (const std::string stopAt : {"Auditing Data", " "}) {
    const RunResult result =
        Audited(rows.map, {"1ann10\n"},
                {.onStatus = [&](const char* text, const RUNSTATUS&) { return !text || text != stopAt; }});
    EXPECT_EQ(result.code, NEX_CANCELLED) << stopAt;
    EXPECT_EQ(result.audit.empty(), stopAt != " ") << stopAt;
  }
}

// An audit item must name a card of the map.
TEST(AuditLog, AMapWhoseAuditPathNamesNoCardIsRefused) {
  Rows rows = MakeRows();
  rows.map.Audit(rows.in[rows.record], "Record");
  std::string bytes = rows.map.Bytes();
  // The entry's reference count and length, its count of words, then its card.
  bytes[rows.map.OffsetOf(Section::AuditPaths) + 7] = 9;
  EXPECT_EQ(RunResult(MapRunner(bytes).Run()).code, NEX_MAP_DAMAGED);
}

// An object found as a partition is listed under its own name before the component's qualified name; an
// audited partitioned object is listed twice, plain and then with its partition.
TEST(AuditLog, NamesPartitionsAndQualifiedComponents) {
  Map map;
  const Group fields = map.Sequence("Fields");
  const Item letter = map.TextItem("Letter").Size(1).OneOf({"a"});
  const Item digit = map.TextItem("Digit").Size(1).OneOf({"1"});
  const Item code = map.TextItem("Code").Size(1).Partitions({letter, digit}).Under(fields);
  const mapbuilder::Card in = map.Input("In", map.Delimited("Row", ",", {OneOrMore(code).NameDepth(1)}));
  map.Audit(in, "In", AuditLines::All, AuditLines::None, AuditDetail::All);
  map.Audit(in[code], "Code", AuditLines::All, AuditLines::All, AuditDetail::All);
  const RunResult result = Audited(map, {"a,1"});
  EXPECT_EQ(result.code, NEX_OK);
  // The record of the partitioned type that follows each partition is not listed again.
  EXPECT_EQ(result.audit,
            Log("\n\n<input card=\"1\">" + Object(1, 0, 3, "V00", "In") +
                Object(1, 1, 1, "V00", "Letter&lt;&gt;Code Fields") +
                Object(1, 1, 1, "V00", "Digit&lt;&gt;Code Fields") + Object(1, 1, 1, "V00", "Code") +
                Object(1, 1, 1, "V00", "Letter&lt;&gt;Code") + Text("a") + Object(2, 1, 1, "V00", "Code") +
                Object(2, 1, 1, "V00", "Digit&lt;&gt;Code") + Text("1") + "\n</input>\n\n"));
}

// Of several audited outputs that fail, the first gives the verdict; each is listed with its own status.
TEST(AuditLog, TheFirstFailedOutputGivesTheVerdict) {
  Map map = PairOutput();
  // The builder writes what the rule gives; read back, it is not a member of the list.
  const mapbuilder::Card two =
      map.Output("Two", map.TextItem("Digit").Size(1).OneOf({"1"}), mapbuilder::Text("2"));
  map.Audit(two, "Two");
  const std::string second = "\n<output card=\"2\">" + Object(1, 0, 1, "E01", "Two") + "\n</output>\n";
  const auto log = [&](const std::string& first, const std::string& rest) {
    std::string both = PairLog(first, rest);
    return both.insert(both.size() - std::string("\n</DataLog>\n").size(), second);
  };

  const RunResult secondFails = Audited(map, {"abc"});
  EXPECT_EQ(secondFails.code, NEX_AUDITED_OUTPUT_IN_ERROR);
  EXPECT_EQ(secondFails.output(1), "2");
  EXPECT_EQ(secondFails.audit, log("abc", "z"));

  const RunResult bothFail = Audited(map, {"a,c"});
  EXPECT_EQ(bothFail.code, NEX_AUDITED_OUTPUT_UNKNOWN_DATA);
  EXPECT_EQ(bothFail.audit, log("a", "c"));
}

// Of the objects that begin at one offset the longer comes first, and an empty one comes before whatever was
// chosen before it: audited in the order 5, 0, 7, they are listed 7, 0, 5.
TEST(AuditLog, ListsObjectsThatBeginTogetherLongestFirstAndEmptyOnesBeforeShorter) {
  Map map;
  const Item mark = map.TextItem("Mark").Initiator("#");
  const Group empty = map.Sequence("Empty", {Optional(mark)});
  const Item five = map.TextItem("Five").Size(5);
  const Item two = map.TextItem("Two").Size(2);
  const Group seven = map.Sequence("Seven", {empty, five, two}).KeepsEmptyComponents();
  const mapbuilder::Card in = map.Input("In", map.Sequence("File", {seven}));
  map.Audit(in[seven][five], "Five");
  map.Audit(in[seven][empty], "Empty");
  map.Audit(in[seven], "Seven");
  const RunResult result = Audited(map, {"abcdefg"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.audit,
            Log("\n\n<input card=\"1\">" + Object(1, 1, 7, "V00", "Seven") + Object(1, 2, 0, "V00", "Empty") +
                Object(1, 2, 5, "V00", "Five") + "\n</input>\n\n"));
}

// Content that is not the object's bytes is shown as it is held, and no data line shows more than 128 bytes,
// however long the line gets; each line is still one write.
TEST(AuditLog, ShowsActualContentAndAtMost128Bytes) {
  Map map;
  const Item brief = map.TextItem("Brief").PadLeft(10).ContentWithoutPads();
  const Item lengthy = map.TextItem("Lengthy").PadLeft(200).ContentWithoutPads();
  const Item controls = map.TextItem("Controls");
  const Item blob = map.BytesItem("Blob");
  const mapbuilder::Card in = map.Input(
      "In", map.Delimited("Row", ",", {brief, lengthy, controls, Optional(blob)}).KeepsEmptyComponents());
  for (const auto& [item, name] : {std::pair{brief, "Brief"}, std::pair{lengthy, "Lengthy"},
                                   std::pair{controls, "Controls"}, std::pair{blob, "Blob"}}) {
    map.Audit(in[item], name, AuditLines::All, AuditLines::All, AuditDetail::All);
  }
  MapRunner runner(map, {.audit = true});
  const RunResult result = runner.Run(
      {"        ab," + std::string(50, ' ') + std::string(150, 'v') + "," + std::string(130, '\x01') + ","});
  EXPECT_EQ(result.code, NEX_OK);
  std::string named;
  for (int i = 0; i < 128; ++i) named += "<SOH/>";
  EXPECT_EQ(result.audit, Log("\n\n<input card=\"1\">" + Object(1, 1, 10, "V00", "Brief") + Text("ab") +
                              Object(1, 1, 200, "V00", "Lengthy") + Text(std::string(128, 'v')) +
                              Object(1, 1, 130, "V00", "Controls") + Text(named) +
                              Object(1, 1, 0, "V00", "Blob") + Detail("<Hex></Hex>") + "\n</input>\n\n"));
  // The opening, the card start, four objects and their data, the card end and the closing.
  EXPECT_EQ(runner.host().Calls(HostCall::Write, kAuditFile).size(), 12u);
}

// A required object that is not there has index 0, and shows what lies from where it was expected to the end
// of the card, whatever its own length.
TEST(AuditLog, ShowsAnAbsentObjectWithTheDataWhereItWasExpected) {
  Map map;
  const Item id = map.TextItem("Id").Size(1);
  const Item name = map.TextItem("Name");
  const Item tail = map.TextItem("Tail").Initiator("T");
  const Group record = map.Delimited("Record", ",", {id, name}).Terminator("\n");
  const mapbuilder::Card in = map.Input("In", map.Sequence("File", {record, tail}));
  map.Audit(in, "In", AuditLines::All, AuditLines::None, AuditDetail::All);
  map.Audit(in[tail], "Tail", AuditLines::All, AuditLines::All, AuditDetail::All);
  const RunResult result = Audited(map, {"1,a\nz<\r"});
  EXPECT_EQ(result.code, NEX_INPUT_TYPE_IN_ERROR);
  const std::string absent = Object(0, 1, 0, "E10", "Tail");
  EXPECT_EQ(result.audit,
            Log("\n\n<input card=\"1\">" + Object(1, 0, 4, "E06", "In") + Object(1, 1, 3, "V00", "Record") +
                Object(1, 2, 1, "V00", "Id") + Object(1, 2, 1, "V00", "Name") + absent + absent +
                Detail("<UFO>z<LT/><CR/></UFO>") + "\n</input>\n\n"));
}

// A card whose type contains itself is listed as its outermost object, which is recorded last.
TEST(AuditLog, ListsARecursiveCardWhole) {
  Map map;
  const Item letter = map.TextItem("Letter").Size(1);
  const Group node = map.Sequence("Node");
  node.Components({letter, Optional(node)});
  map.Audit(map.Input("In", node), "In");
  const RunResult result = Audited(map, {"abc"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.audit, Log("\n\n<input card=\"1\">" + Object(1, 0, 3, "V00", "In") + "\n</input>\n\n"));
}

// While an output is read back for the log the host may still cancel the run. A FAIL in a component rule
// only ends the reading back, which then leaves the output's data unaccounted for.
TEST(AuditLog, OnlyACancelWhileAnOutputIsReadBackReachesTheRun) {
  const auto words = [](bool fails) {
    Map map;
    const Item word = map.TextItem("Word");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Words", ",", {Many(word)}));
    const Item loud = map.TextItem("Loud");
    Component louds = Many(loud);
    if (fails) louds = louds.Where(Call(Op::FAIL, mapbuilder::Text("stop")));
    map.Audit(map.Output("Out", map.Delimited("Louds", ";", {louds}), {{loud, in[word]}}), "Out");
    return map;
  };
  // Enough words for the host to hear of the reading back.
  std::string data = "w";
  for (int i = 1; i < 100; ++i) data += ",w";
  const RunResult cancelled =
      Audited(words(false), {data}, {.onStatus = [](const char* text, const RUNSTATUS&) {
                return !text || std::string_view(text) != "Validating output card 1";
              }});
  EXPECT_EQ(cancelled.code, NEX_CANCELLED);
  EXPECT_EQ(cancelled.audit, Log("\n\n<output card=\"1\"></output>\n\n"));

  const RunResult failed = Audited(words(true), {"a,b"});
  EXPECT_EQ(failed.code, NEX_AUDITED_OUTPUT_UNKNOWN_DATA);
  EXPECT_EQ(failed.output(), "a;b");
  EXPECT_EQ(failed.audit, Log("\n\n<output card=\"1\">" + Object(1, 0, 0, "V00", "Out") + "\n</output>\n\n"));
}

// Each instance is numbered among the objects of its type in the object that holds it, counting those that
// the filter passes over; a count follows the last of them there.
TEST(AuditLog, NumbersAndCountsInstancesWithinTheObjectThatHoldsThem) {
  Map map;
  const Item field = map.TextItem("Field").OneOf({"a"});
  const Group record = map.Delimited("Record", ",", {OneOrMore(field).Restart()}).Terminator("\n");
  const mapbuilder::Card in = map.Input("In", map.Sequence("File", {OneOrMore(record)}));
  map.Audit(in[record][field], "Invalid", AuditLines::Errors);
  map.Audit(in[record][field], "Fields", AuditLines::Count);
  const RunResult result = Audited(map, {"a,x,a\na,a\n"});
  EXPECT_EQ(result.code, NEX_INPUT_INVALID);
  EXPECT_EQ(result.audit, Log("\n\n<input card=\"1\">" + Object(2, 2, 1, "E01", "Invalid") +
                              Count(3, 2, "Fields") + Count(2, 2, "Fields") + "\n</input>\n\n"));
}

// A partition is recorded at the level of the type that it partitions, and a path to it expects that level.
// An output has no levels to expect: a path that leaves out a step still finds its objects.
TEST(AuditLog, TestsLevelsOnlyWhereThePathCanCountThem) {
  Map partitioned;
  const Item letter = partitioned.TextItem("Letter").Size(1).OneOf({"a"});
  const Item digit = partitioned.TextItem("Digit").Size(1).OneOf({"1"});
  const Item code = partitioned.TextItem("Code").Size(1).Partitions({letter, digit});
  const mapbuilder::Card row = partitioned.Input("In", partitioned.Delimited("Row", ",", {OneOrMore(code)}));
  partitioned.Audit(row[code][digit], "Digit");
  const RunResult digits = Audited(partitioned, {"a,1,1"});
  EXPECT_EQ(digits.code, NEX_OK);
  EXPECT_EQ(digits.audit, Log("\n\n<input card=\"1\">" + Object(1, 1, 1, "V00", "Digit") +
                              Object(1, 1, 1, "V00", "Digit") + "\n</input>\n\n"));

  Map lines;
  const Item text = lines.TextItem("Text").Size(3);
  const mapbuilder::Card in = lines.Input("In", lines.Fixed("Source", {text}));
  const Item p = lines.TextItem("P");
  const Item q = lines.TextItem("Q");
  const Group line = lines.Delimited("Line", ",", {p, q});
  const mapbuilder::Card out = lines.Output("Out", lines.Sequence("Doc", {line}),
                                            {{line, {{p, in[text]}, {q, mapbuilder::Text("z")}}}});
  lines.Audit(out[q], "Q");
  const RunResult built = Audited(lines, {"abc"});
  EXPECT_EQ(built.code, NEX_OK);
  EXPECT_EQ(built.audit, Log("\n\n<output card=\"1\">" + Object(1, 2, 1, "V00", "Q") + "\n</output>\n\n"));
}

// The objects inside an audited one can be narrowed to the invalid ones or to those with a warning, at every
// depth; the objects passed over still count for the index of the next.
TEST(AuditLog, ListsOnlyTheContainedObjectsThatTheFilterAsksFor) {
  const auto records = [](AuditDetail detail) {
    Map map;
    const Item code = map.TextItem("Code").OneOf({"a"});
    const Item name = map.TextItem("Name");
    const Group pair = map.Delimited("Pair", ";", {code, name});
    const Group record = map.Delimited("Record", ",", {name, pair}).Terminator("\n");
    map.Audit(map.Input("In", map.Sequence("File", {OneOrMore(record).Restart()})), "In", AuditLines::All,
              AuditLines::None, detail);
    return map;
  };
  const std::string data = "n,a;x\nm,b;y\n";
  const RunResult errors = Audited(records(AuditDetail::Errors), {data});
  EXPECT_EQ(errors.code, NEX_INPUT_INVALID);
  EXPECT_EQ(errors.audit,
            Log("\n\n<input card=\"1\">" + Object(1, 0, 12, "V01", "In") + Object(2, 1, 5, "E07", "Record") +
                Object(1, 2, 3, "E07", "Pair") + Object(1, 3, 1, "E01", "Code") + "\n</input>\n\n"));

  // Ignored, the fault is a warning, and the objects that hold it are valid.
  const RunResult warnings =
      Audited(records(AuditDetail::Warnings), {data}, {.ignore = NEX_IGNORE_RESTRICTION_FAULTS});
  EXPECT_EQ(warnings.code, NEX_OK);
  EXPECT_EQ(warnings.audit, Log("\n\n<input card=\"1\">" + Object(1, 0, 12, "V00", "In") +
                                Object(1, 3, 1, "W01", "Code") + "\n</input>\n\n"));
}

}  // namespace
}  // namespace nexapi::test
