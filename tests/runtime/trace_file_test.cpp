// The trace writer, driven directly on an instance, for what no card can reach yet.
#include <gmock/gmock.h>

#include "runtime/instance.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using testing::IsEmpty;

// Loads a small compiled map through a host in memory and builds an instance on it, so that the
// messages land in a host file the tests can compare. Name is type 1 and Order is type 2 in the
// expected texts.
class TraceFile : public testing::Test {
 protected:
  TraceFile() {
    map.Input("In", order);
    map.Output("Out", name, Text("x"));
    host.files[kMapFile] = map.Bytes();
    uint16_t status = 0;
    loaded = LoadVorlMap(kMapFile, nullptr, &parms, host.io(), nullptr, &status);
    is = std::make_unique<IS>(*reinterpret_cast<const MS*>(loaded));
    is->InitializeInstance(*host.io(), &parms);
    // Validation messages are on and their location lines off, so most tests can compare exact
    // text. The top level gets type 2, which messages without a type of their own fall back on.
    is->trace.Switch(TraceFlag::Validation, true);
    is->trace.byTraceFlags.Clear(TraceFlag::Location);
    is->parser.levels.top().wType = order.number();
  }
  ~TraceFile() override {
    // The instance was built on the loaded map, so it has to go before the map is unloaded.
    is.reset();
    UnLoadVorlMap(loaded, host.io());
    EXPECT_THAT(host.OpenFiles(), IsEmpty());
  }

  // Makes the data the current card's.
  void OpenCard(const std::string& data) {
    is->storage.BeginRun({.host = host.io(), .geometry = *PageGeometry::For(2048, 4, true), .cards = 2});
    host.files["in"] = data;
    is->lpCurDS = is->storage.OpenDS({.name = "in"});
    ASSERT_TRUE(is->lpCurDS);
  }

  // "(none)" tells a trace that was not created from one that is empty.
  std::string Trace() const { return host.files.contains(kTraceFile) ? host.files.at(kTraceFile) : "(none)"; }

  // Members are initialized in this order, and name and order are both made from the map, so it
  // must come first.
  Map map;
  Item name = map.TextItem("Name");
  Group order = map.Delimited("Order", ",", {name}).Terminator("\n");
  MemoryHost host;
  MapParms parms{.szTraceFile = kTraceFile};
  XMH loaded = nullptr;
  std::unique_ptr<IS> is;
};

TEST_F(TraceFile, NamesTheTypeOfTheLevelOrTheOneGiven) {
  is->WriteToMsgFile(Trace::KnownToExist);
  is->WriteToMsgFile(Trace::RequiredComponentMissing, is->type(1));
  EndTrace(*is);
  EXPECT_EQ(Trace(),
            "\nType X'0002' (Order) is known to exist.\n"
            "\nCOMPONENT number 1 of TYPE X'0001' (Name)\n  is required, but does not exist.\n"
            "\n\n   End of Execution messages.\n");
}

TEST_F(TraceFile, PlacesEachMessageByPhase) {
  OpenCard("0123456789");
  is->trace.byTraceFlags.Set(TraceFlag::Location);
  LS& level = is->parser.levels.Push();
  // The component and occurrence counts start at 0 and are printed from 1: wCurComp 1 shows as
  // "comp 2" and dwOccurs 4 as "#5".
  level = {.wType = order.number(),
           .wCompCount = 2,
           .wCurComp = 1,
           .dwOffset = 5,
           .dwLength = 3,
           .dwItemOffset = 6,
           .dwItemSize = 2,
           .dwOccurs = 4};
  is->WriteToMsgFile(Trace::KnownToExist);
  // This message is located by the item, offset 6 and length 2, while its excerpt '567' still
  // comes from the object at offset 5 with length 3.
  is->WriteToMsgFile(Trace::TooShort);
  is->WriteToMsgFile(Trace::EndOfInput, {.value = 1});
  is->trace.byTraceFlags.Set({TraceFlag::Building, TraceFlag::Mapping});
  is->output.MapLS.dwPos = 7;
  is->output.wOutType = 1;
  is->WriteToMsgFile(Trace::Building);
  is->WriteToMsgFile(Trace::EndOfOutput, {.value = 2});
  // The item's address is matched by its form alone, eight hexadecimal digits.
  const std::string di = "DI [0-9A-F]{8}:\\)";
  EXPECT_THAT(
      Trace(),
      testing::MatchesRegex(
          "\n\\(Level 1: Offset 5, len 3, comp 2 of 2, #5, " + di +
          "\nType X'0002' \\(Order\\) is known to exist.\n"
          "\n\\(Level 1: Offset 6, len 2, comp 2 of 2, #5, " +
          di +
          "\nData at offset 5 \\('567'\\) fails minimum size requirements\nTYPE X'0002' \\(Order\\).\n"
          "\n   End of Validation messages for INPUT CARD 1.\n"
          "\n[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]+  [A-Z][a-z]{2} [0-9]+ [0-9]{4}"
          "\n\\(Offset 7: Map Number 0 \\(Main\\), " +
          di +
          "\nBuilding TYPE X'0001' \\(Name\\).\n"
          "\n\\(Level 0: Offset 7, len 0, comp 1 of 0, #1, " +
          di + "\n   End of Mapping messages for OUTPUT CARD 2.\n"));
  is->storage.EndRun();
}

TEST_F(TraceFile, SpellsOutTheCodesOfALiteral) {
  using namespace std::string_view_literals;
  // The first run holds two bytes, CR and LF. The single codes 2 to 5 follow, then code 6 with the
  // runs a, b and c, which are shortened to <IGNORE...>. The zero at the end is not printed.
  const auto literal = AsBytes("\1\2\r\n\2\3\4\5\6\1a\1b\1cx\0"sv);
  is->WriteToMsgFile(Trace::TerminatorValue, {.type = &is->type(1), .literal = BStr(literal)});
  // With neither type nor text given, the name stays empty; the level's type is not used here.
  is->WriteToMsgFile(Trace::DelimiterValue, {.literal = BStr(literal.last(2))});
  EXPECT_EQ(Trace(),
            "\nTERMINATOR ('Name') found; has value '<CR><LF><WSP><OWSP><ANYQUOTE><QUOTE><IGNORE...>x'.\n"
            "\nDELIMITER ('') found; has value 'x'.\n");
}

TEST_F(TraceFile, ShowsAParsersTypeAsPassedAndCutsItsText) {
  const std::string text(600, 'e');
  is->WriteToMsgFile(Trace::ExternalParserError, {.type = &is->type(1), .text = text});
  is->WriteToMsgFile(Trace::ExternalParserError, {.text = "bad"});
  const std::string first = "\nExternal Parser returned Error:\nTYPE X'0002' (";
  const std::string format = "\nExternal Parser returned Error:\nTYPE X'%04X' (%s).\n";
  // A message has room for 512 bytes, less the format's own 52 and the closing zero, so 459 of the
  // 600 characters remain.
  EXPECT_EQ(Trace(), first + text.substr(0, 512 - format.size() - 1) +
                         ").\n\nExternal Parser returned Error:\nTYPE X'0000' (bad).\n");
}

TEST_F(TraceFile, WritesNothingDuringARestartAndNoFileForTheEndAlone) {
  is->trace.byTraceFlags.Set(TraceFlag::InRestart);
  is->WriteToMsgFile(Trace::KnownToExist);
  EndTrace(*is);
  EXPECT_EQ(Trace(), "(none)");
  EXPECT_THAT(host.Calls(HostCall::Create), IsEmpty());
}

TEST_F(TraceFile, AMemoryErrorFollowsEachMessageAndGetsAFileOfItsOwn) {
  is->error = {.wError = RunCode::OutOfMemory, .wErrorDetail = 15, .dwErrorValue = 256};
  // A memory error is reason enough to create the file for the end alone, unlike in the test
  // before.
  EndTrace(*is);
  EXPECT_EQ(Trace(), "\n\n   End of Execution messages.\n\n *** Memory Error #15: 256.\n");

  host.files.erase(kTraceFile);
  is->WriteToMsgFile(Trace::KnownToExist);
  // This message ends the trace itself: the closing line appears without a call of EndTrace, and
  // the memory error is repeated only after that line.
  is->WriteToMsgFile(Trace::ValidationHalted);
  EXPECT_EQ(Trace(),
            "\nType X'0002' (Order) is known to exist.\n\n *** Memory Error #15: 256.\n"
            "\n\n   Validation halted before completion.\n"
            "\n\n   End of Execution messages.\n\n *** Memory Error #15: 256.\n");
}

TEST_F(TraceFile, AShortWriteEndsTheTraceWithCode11) {
  host.FailNth(HostCall::Write, 2, kTraceFile);
  is->WriteToMsgFile(Trace::KnownToExist);
  is->WriteToMsgFile(Trace::KnownToExist);
  EXPECT_EQ(is->error.wError, RunCode::TraceWriteFailed);
  // Once a write has failed, no further one is tried: the count stays at the good write and the
  // failed one.
  is->WriteToMsgFile(Trace::KnownToExist);
  EXPECT_EQ(Trace(), "\nType X'0002' (Order) is known to exist.\n");
  EXPECT_EQ(host.Calls(HostCall::Write, kTraceFile).size(), 2u);

  // With the error cleared and the trace ended, the file is created a second time.
  is->error = {};
  EndTrace(*is);
  is->WriteToMsgFile(Trace::KnownToExist);
  EXPECT_EQ(host.Calls(HostCall::Create, kTraceFile).size(), 2u);
}

TEST_F(TraceFile, AFailedCreationDropsMessagesQuietly) {
  host.FailAll(HostCall::Create, kTraceFile);
  is->WriteToMsgFile(Trace::KnownToExist);
  is->WriteToMsgFile(Trace::KnownToExist);
  EndTrace(*is);
  EXPECT_FALSE(is->failed());
  // One attempt serves for all three calls, and the run itself does not fail.
  EXPECT_EQ(host.Calls(HostCall::Create, kTraceFile).size(), 1u);
  EXPECT_EQ(Trace(), "(none)");
}

TEST_F(TraceFile, ShowsTheFirstBytesOfTheObject) {
  OpenCard("0123456789abcdef\r\n" + std::string(300, 'z'));
  // The data has 16 + 2 + 300 = 318 bytes, and an excerpt shows at most 16. Dots follow when the
  // object is longer than what is shown: at length 17 but not 16, and at offset 310, where only 8
  // of 40 bytes exist. Length 0 shows up to 16 bytes without dots.
  const struct {
    uint32_t offset;
    uint32_t length;
    const char* excerpt;
  } cases[] = {
      {0, 300, "0123456789abcdef..."},
      {0, 17, "0123456789abcdef..."},
      {0, 16, "0123456789abcdef"},
      {10, 0, "abcdef<CR><LF>zzzzzzzz"},
      {14, 3, "ef<CR>"},
      {310, 40, "zzzzzzzz..."},
      {318, 0, "(end of data)"},
  };
  for (const auto& c : cases) {
    host.files.erase(kTraceFile);
    is->parser.levels.top().dwOffset = c.offset;
    is->parser.levels.top().dwLength = c.length;
    is->WriteToMsgFile(Trace::Found);
    EXPECT_EQ(Trace(), "\nData at offset " + std::to_string(c.offset) + " ('" + c.excerpt +
                           "') was found to be of TYPE\n   X'0002' (Order).\n");
    // Ending the trace makes the next round's message start a new file.
    EndTrace(*is);
  }
  is->storage.EndRun();
}

// Only the data of a syntax item holds the codes of a literal; elsewhere a quote code alone is spelled out.
TEST_F(TraceFile, SpellsTheCodesInTheDataOfASyntaxItemOnly) {
  using namespace std::string_view_literals;
  OpenCard(std::string("\2\3\4\5\6\1a\1b\1cx\0\1"sv));
  // A changed copy of type 1, so that both cases print the same number and name and differ only in
  // the item class.
  TypeRec syntax = is->type(1);
  syntax.presentation = ItemClass::Syntax;
  const struct {
    const TypeRec* type;
    std::string excerpt;
  } cases[] = {
      {&syntax, "<WSP><OWSP><ANYQUOTE><QUOTE><IGNORE...>x<NULL>\1"},
      {&is->type(1), std::string("\2\3\4<QUOTE>\6\1a\1b\1cx<NULL>\1"sv)},
  };
  is->parser.levels.top().dwLength = 14;
  for (const auto& c : cases) {
    host.files.erase(kTraceFile);
    is->WriteToMsgFile(Trace::Found, *c.type);
    EXPECT_EQ(Trace(),
              "\nData at offset 0 ('" + c.excerpt + "') was found to be of TYPE\n   X'0001' (Name).\n");
    EndTrace(*is);
  }
  is->storage.EndRun();
}

}  // namespace
}  // namespace nexapi::test
