// ECHOIN and HANDLEIN in the rules of compiled maps: their option texts, byte for byte, and what HANDLEIN
// leaves in the host's files.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

Expr EchoIn(const Expr& n, const Expr& data) { return Call(Op::ECHOIN, n, data); }
Expr HandleIn(const Expr& n, const Expr& object) { return Call(Op::HANDLEIN, n, object); }

// Remembers the handle that the host gave each file it opened or created, and what a file held when the run
// deleted it, through the host's own callbacks.
class HandleLog {
 public:
  explicit HandleLog(MapRunner& runner) : host_(runner.host()) {
    HOSTIO& io = *runner.host().io();
    log_ = this;
    open_ = io.lpfnOpen;
    create_ = io.lpfnCreate;
    delete_ = io.lpfnDelete;
    io.lpfnOpen = [](void* arg, const char* name, FileClass kind, uint16_t share) {
      return log_->Note(name, log_->open_(arg, name, kind, share));
    };
    io.lpfnCreate = [](void* arg, const char* name, FileClass kind, uint16_t mode) {
      return log_->Note(name, log_->create_(arg, name, kind, mode));
    };
    io.lpfnDelete = [](void* arg, const char* name, FileClass kind) {
      log_->deleted_[name] = log_->host_.files[name];
      return log_->delete_(arg, name, kind);
    };
  }
  ~HandleLog() { log_ = nullptr; }

  std::string operator[](const std::string& file) const { return std::to_string(handles_.at(file)); }
  std::string Deleted(const std::string& file) const { return deleted_.at(file); }

 private:
  int32_t Note(const char* name, int32_t handle) {
    if (handle >= 0) handles_[name] = handle;
    return handle;
  }

  static inline HandleLog* log_ = nullptr;
  decltype(HOSTIO::lpfnOpen) open_;
  decltype(HOSTIO::lpfnCreate) create_;
  decltype(HOSTIO::lpfnDelete) delete_;
  MemoryHost& host_;
  std::map<std::string, int32_t> handles_;
  std::map<std::string, std::string> deleted_;
};

// A map whose output is the values of the rules, in this order, each in a field of its own.
struct OptionMap {
  explicit OptionMap(std::vector<MapFlag> flags = {}) {
    for (const MapFlag flag : flags) map.Flag(flag);
  }
  // The input is a row of comma-separated fields of at most 200 bytes.
  Card Input(size_t fields) {
    std::vector<Component> components;
    for (size_t i = 0; i < fields; ++i) {
      inputFields.push_back(map.TextItem("F" + std::to_string(i)).Size(0, 200));
      components.emplace_back(inputFields.back());
    }
    return map.Input("In", map.Delimited("Row", ",", components));
  }
  void Output(const std::vector<Expr>& rules) {
    std::vector<Component> components;
    std::vector<Rule> content;
    for (size_t i = 0; i < rules.size(); ++i) {
      const Item result = map.BytesItem("R" + std::to_string(i));
      components.push_back(Optional(result));
      content.push_back({result, rules[i]});
    }
    map.Output("Out", map.Delimited("Options", "|", components), content);
  }

  Map map;
  std::vector<Item> inputFields;
};

TEST(ProgramOptions, EchoInCarriesItsData) {
  const std::string data123(123, 'x');
  const struct {
    Expr n, data;
    std::string text;
  } cases[] = {
      {Text("12"), Text(data123), " -IE12S123 " + data123},
      // A number writes its digits, without sign or point.
      {Int(12), Text("AB"), " -IE12S2 AB"},
      {Int(-4), Text("AB"), " -IE4S2 AB"},
      {Decimal("1.50"), Text("A"), " -IE150S1 A"},
      {Int(3), Text("HELLO WORLD"), " -IE3S11 HELLO WORLD"},
      // Numbers go in as their text.
      {Text("7"), Decimal("-2.5"), " -IE7S4 -2.5"},
      {Text("7"), Int(5) + Int(300), " -IE7S3 305"},
      // NONE, and empty text, in either place give NONE.
      {Text(""), Text("AB"), ""},
      {Text("1"), Text(""), ""},
      {None(), Text("AB"), ""},
  };
  for (const auto& c : cases) {
    OptionMap options;
    options.Input(1);
    options.Output({EchoIn(c.n, c.data)});
    const RunResult result = RunMap(options.map, {"a"});
    EXPECT_EQ(result.code, NEX_OK) << c.text;
    EXPECT_EQ(result.output(), c.text);
  }
}

// The data is brought into the set of a text n, and its length written in that set's digits.
TEST(ProgramOptions, EchoInWritesInTheSetOfItsName) {
  OptionMap options({MapFlag::LiteralsCarryCharset});
  options.Input(1);
  options.Output({EchoIn(Text("\xF3", Charset::Ebcdic), Text("AB")),
                  EchoIn(Text("\xF3\xF1", Charset::Ebcdic), Text(std::string(12, 'A'))),
                  EchoIn(Text("\xF3", Charset::Ebcdic), Call(Op::LEFT_OP, Text("ABC"), Int(2)))});
  const RunResult result = RunMap(options.map, {"a"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), " -IE\xF3S\xF2 \xC1\xC2| -IE\xF3\xF1S\xF1\xF2 " + std::string(12, '\xC1') +
                                 "| -IE\xF3S\xF2 \xC1\xC2");
}

TEST(ProgramOptions, EchoInOfAnObjectOfTheInput) {
  OptionMap options;
  const Card in = options.Input(2);
  options.Output({EchoIn(in[options.inputFields[1]], in[options.inputFields[0]])});
  const RunResult result = RunMap(options.map, {"hello there,9"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), " -IE9S11 hello there");
}

// A card whose data is empty as a whole is there all the same: its length is 0.
TEST(ProgramOptions, EchoInOfAnEmptyCard) {
  Map map;
  const Card in = map.Input("In", map.TextItem("Whole").Size(0, 10));
  const Item result = map.BytesItem("Result");
  map.Output("Out", map.Sequence("Value", {Optional(result)}), {{result, EchoIn(Int(3), in)}});
  const RunResult run = RunMap(map, {""});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(run.output(), " -IE3S0 ");
}

// An object of the input is named where it lies in the card's data file: the host reads it back there.
TEST(ProgramOptions, HandleInNamesAnObjectInItsDataFile) {
  OptionMap options;
  const Card in = options.Input(3);
  options.Output(
      {HandleIn(Int(1), in[options.inputFields[0]]), HandleIn(Text("7"), in[options.inputFields[2]])});
  MapRunner runner(options.map);
  const HandleLog handles(runner);
  const std::string data = "abcde,x,third field";
  const RunResult result = runner.Run({data});
  EXPECT_EQ(result.code, NEX_OK);
  const std::string file = runner.cards()[0].szCommand;
  EXPECT_EQ(result.output(), " -IH1 " + handles[file] + ".0.5 | -IH7 " + handles[file] + ".8.11 ");
  EXPECT_EQ(data.substr(8, 11), "third field");
  EXPECT_TRUE(runner.host().Calls(HostCall::Write, file).empty());
  EXPECT_TRUE(runner.host().Calls(HostCall::Create, kScratchFile).empty());

  // An absent object has no bytes in the card: it names none of the scratch file.
  const RunResult empty = runner.Run({"abcde,x,"});
  EXPECT_EQ(empty.code, NEX_OK);
  EXPECT_EQ(empty.output(), " -IH1 " + handles[file] + ".0.5 | -IH7 " + handles[kScratchFile] + ".0.0 ");
}

// An object of the output being built is named in the output's file, which has it by then.
TEST(ProgramOptions, HandleInNamesAnObjectOfTheOutputBeingBuilt) {
  Map map;
  map.Input("In", map.TextItem("Unused"));
  const Item label = map.TextItem("Label");
  const Item entry = map.TextItem("Entry");
  const Group line = map.Delimited("Line", ";", {label, entry});
  const Card out = map.Output("Out", map.Sequence("Lines", {line}));
  out.Rules({{line, {{label, Text("hello")}, {entry, HandleIn(Int(1), out[line][label])}}}});
  MapRunner runner(map);
  const HandleLog handles(runner);
  const RunResult run = runner.Run({"x"});
  EXPECT_EQ(run.code, NEX_OK);
  const std::string file = runner.cards()[1].szCommand;
  EXPECT_EQ(run.output(), "hello; -IH1 " + handles[file] + ".0.5 ");
  // The bytes named were written before the text naming them was.
  const std::vector<RecordedCall> writes = runner.host().Calls(HostCall::Write, file);
  ASSERT_FALSE(writes.empty());
  EXPECT_GE(writes[0].amount, 5u);
  EXPECT_LT(writes[0].amount, run.output().size());
}

// Computed values are appended to the scratch file, one after another, and named there.
TEST(ProgramOptions, HandleInAppendsComputedValuesToTheScratchFile) {
  OptionMap options;
  const Card in = options.Input(1);
  options.Output({HandleIn(Int(2), Text("ABC")), HandleIn(Text("x"), in[options.inputFields[0]] + Text("G")),
                  HandleIn(Text(""), Text("never")), HandleIn(Int(5), Decimal("-1.25"))});
  MapRunner runner(options.map);
  const HandleLog handles(runner);
  const RunResult result = runner.Run({"DEF"});
  EXPECT_EQ(result.code, NEX_OK);
  const std::string h = handles[kScratchFile];
  EXPECT_EQ(result.output(), " -IH2 " + h + ".0.3 | -IHx " + h + ".3.4 || -IH5 " + h + ".7.5 ");
  const std::vector<RecordedCall> creates = runner.host().Calls(HostCall::Create, kScratchFile);
  ASSERT_EQ(creates.size(), 1u);
  EXPECT_EQ(creates[0].fileClass, NEX_FILE_SCRATCH);
  EXPECT_EQ(creates[0].flag, 2u);
  std::vector<uint64_t> written;
  for (const RecordedCall& call : runner.host().Calls(HostCall::Write, kScratchFile))
    written.push_back(call.amount);
  EXPECT_EQ(written, (std::vector<uint64_t>{3, 4, 5}));
  EXPECT_TRUE(runner.host().Calls(HostCall::Seek, kScratchFile).empty());
  // The run removes its scratch file, which had the bytes named.
  EXPECT_EQ(runner.host().Calls(HostCall::Delete, kScratchFile).size(), 1u);
  EXPECT_FALSE(runner.host().files.contains(kScratchFile));
  EXPECT_EQ(handles.Deleted(kScratchFile), "ABCDEFG-1.25");

  // A later run starts a new scratch file at offset 0.
  const RunResult again = runner.Run({"DEF"});
  EXPECT_EQ(again.code, NEX_OK);
  EXPECT_EQ(again.output(), " -IH2 " + handles[kScratchFile] + ".0.3 | -IHx " + handles[kScratchFile] +
                                ".3.4 || -IH5 " + handles[kScratchFile] + ".7.5 ");
}

// Content held apart from the card's bytes, here without its pads, is not what the data file has there.
TEST(ProgramOptions, HandleInCopiesContentHeldApartToTheScratchFile) {
  Map map;
  const Item padded = map.TextItem("Padded").PadRight(8).ContentWithoutPads();
  const Card in = map.Input("In", map.Delimited("Row", ",", {map.TextItem("Head"), padded}));
  const Item result = map.BytesItem("Result");
  map.Output("Out", map.Sequence("Value", {result}), {{result, HandleIn(Int(1), in[padded])}});
  MapRunner runner(map);
  const HandleLog handles(runner);
  const RunResult run = runner.Run({"a,WXYZ    "});
  EXPECT_EQ(run.code, NEX_OK);
  EXPECT_EQ(run.output(), " -IH1 " + handles[kScratchFile] + ".0.4 ");
  const std::vector<RecordedCall> writes = runner.host().Calls(HostCall::Write, kScratchFile);
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].amount, 4u);
  EXPECT_EQ(handles.Deleted(kScratchFile), "WXYZ");
}

// Values held in the operand itself, a number or a short text, go to the scratch file as their bytes.
TEST(ProgramOptions, HandleInWritesValuesHeldInline) {
  OptionMap options;
  options.Input(1);
  options.Output({HandleIn(Int(1), Int(-42)), HandleIn(Int(2), Call(Op::LEFT_OP, Text("XYZ"), Int(2))),
                  HandleIn(Int(3), Int(7) * Int(6))});
  MapRunner runner(options.map);
  const HandleLog handles(runner);
  const RunResult run = runner.Run({"a"});
  EXPECT_EQ(run.code, NEX_OK);
  const std::string h = handles[kScratchFile];
  EXPECT_EQ(run.output(), " -IH1 " + h + ".0.3 | -IH2 " + h + ".3.2 | -IH3 " + h + ".5.2 ");
  EXPECT_EQ(handles.Deleted(kScratchFile), "-42XY42");
}

// Every exit call starts the scratch file afresh: the texts name their bytes for the next one only.
TEST(ProgramOptions, AnExitCallRewindsTheScratchFile) {
  OptionMap options;
  options.Input(1);
  options.Output({HandleIn(Int(1), Text("ABC")), HandleIn(Int(2), Text("DE")),
                  Call(Op::PUT_OP, Text("q"), Text("o"), Text("d")), HandleIn(Int(3), Text("FGHI"))});
  MapRunner runner(options.map, {.onExit = [](uint16_t, const char*, const char*, ExitParms*) { return 1; }});
  const HandleLog handles(runner);
  const RunResult run = runner.Run({"a"});
  EXPECT_EQ(run.code, NEX_OK);
  const std::string h = handles[kScratchFile];
  const std::string& out = run.output();
  EXPECT_EQ(out.substr(0, out.find('|', out.find('|') + 1)), " -IH1 " + h + ".0.3 | -IH2 " + h + ".3.2 ");
  EXPECT_EQ(out.substr(out.rfind('|') + 1), " -IH3 " + h + ".0.4 ");
  const std::vector<RecordedCall> seeks = runner.host().Calls(HostCall::Seek, kScratchFile);
  ASSERT_EQ(seeks.size(), 1u);
  EXPECT_EQ(seeks[0].amount, 0u);
}

// A scratch file that the host cannot rewind is written on where it was: the texts still name the bytes that
// they were given.
TEST(ProgramOptions, AScratchFileThatCannotBeRewoundIsAppendedTo) {
  OptionMap options;
  options.Input(1);
  options.Output({HandleIn(Int(1), Text("ABC")), Call(Op::PUT_OP, Text("q"), Text("o"), Text("d")),
                  HandleIn(Int(3), Text("FGHI"))});
  MapRunner runner(options.map, {.onExit = [](uint16_t, const char*, const char*, ExitParms*) { return 1; }});
  const HandleLog handles(runner);
  runner.host().FailAll(HostCall::Seek, kScratchFile);
  const RunResult run = runner.Run({"a"});
  EXPECT_EQ(run.code, NEX_OK);
  const std::string h = handles[kScratchFile];
  EXPECT_EQ(run.output().substr(0, run.output().find('|')), " -IH1 " + h + ".0.3 ");
  EXPECT_EQ(run.output().substr(run.output().rfind('|') + 1), " -IH3 " + h + ".3.4 ");
  EXPECT_EQ(handles.Deleted(kScratchFile), "ABCFGHI");
}

TEST(ProgramOptions, HandleInStopsWhenTheScratchFileFails) {
  OptionMap options;
  options.Input(1);
  options.Output({HandleIn(Int(1), Text("ABC")), HandleIn(Int(2), Text("DE"))});
  {
    MapRunner runner(options.map);
    runner.host().FailAll(HostCall::Create, kScratchFile);
    const RunResult result = runner.Run({"a"});
    EXPECT_EQ(result.code, NEX_SCRATCH_FILE_FAILED);
    EXPECT_EQ(runner.host().Calls(HostCall::Create, kScratchFile).size(), 1u);
    EXPECT_TRUE(runner.host().Calls(HostCall::Write, kScratchFile).empty());
  }
  {
    MapRunner runner(options.map);
    runner.host().FailNth(HostCall::Write, 1, kScratchFile);
    EXPECT_EQ(runner.Run({"a"}).code, NEX_WRITE_FAILED);
  }
}

}  // namespace
}  // namespace nexapi::test
