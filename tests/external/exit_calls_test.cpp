// Rules that call out to the host, run through the C interface with a host that sees only the public header.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/exit_host.h"
#include "external/rule_row.h"
#include "external/run_level.h"
#include "mapbuilder/functions.h"
#include "runtime/instance.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

constexpr char kEnd[] = "end";

std::string Zeros(size_t count) { return std::string(count, '\0'); }

// A map whose output is a row of the values of the rules, and "end".
Map RowMap(std::vector<Expr> rules) {
  rules.push_back(Text(kEnd));
  return RuleRow(rules);
}

// What StatusProc was told, but for the progress calls without a text. It answers 0 to the text `refused`.
struct StatusTexts {
  std::function<bool(const char*, const RUNSTATUS&)> Proc() {
    return [this](const char* text, const RUNSTATUS&) {
      if (text == nullptr) return true;
      texts.emplace_back(text);
      return !refused || *refused != text;
    };
  }
  std::vector<std::string> texts;
  std::optional<std::string> refused;
};

RunResult RunRules(const std::vector<Expr>& rules, ExitHost* host, StatusTexts* status = nullptr) {
  RunOptions options;
  if (host) options.onExit = host->Proc();
  if (status) options.onStatus = status->Proc();
  return RunMap(RowMap(rules), {"x"}, options);
}

Expr Exit(const Expr& a, const Expr& b, const Expr& c) { return Call(Op::EXIT, a, b, c); }

struct KindCase {
  const char* name;
  Expr rule;
  uint16_t kind;
  std::optional<std::string> text1;
  std::optional<std::string> text2;
  std::optional<std::string> buffer;
  uint32_t bufSize;
};

TEST(ExitCalls, EachKindReachesTheHostWithItsBlock) {
  const std::vector<KindCase> cases = {
      {"EXIT", Exit(Text("lib"), Text("fn"), Text("arg")), NEX_EXIT_EXIT, "lib", "fn", "arg" + Zeros(256),
       259},
      {"DDEQUERY", Call(Op::DDEQUERY, Text("srv"), Text("topic"), Text("item")), NEX_EXIT_DDEQUERY, "srv",
       "topic", "item" + Zeros(256), 260},
      {"PUT", Call(Op::PUT_OP, Text("q"), Text("opts"), Text("data")), NEX_EXIT_PUT, "q", "opts",
       "data" + Zeros(256), 260},
      {"GET", Call(Op::GET_OP, Text("q"), Text("opts"), Text("m")), NEX_EXIT_GET, "q", "opts",
       "m" + Zeros(256), 257},
      // GET does without its third argument, left out or NONE.
      {"GET left out", Call(Op::GET_OP, Text("q"), Text("o"), Omitted()), NEX_EXIT_GET, "q", "o",
       std::nullopt, 0},
      {"GET NONE", Call(Op::GET_OP, Text("q"), Text("o"), None()), NEX_EXIT_GET, "q", "o", std::nullopt, 0},
      {"RUN", Call(Op::RUN_OP, Text("other.map"), Text("-x")), NEX_EXIT_RUN, "other.map", std::nullopt,
       std::string(264, ' ') + "-x" + Zeros(256), 522},
      {"RUN of a number", Call(Op::RUN_OP, Text("m"), Int(0)), NEX_EXIT_RUN, "m", std::nullopt,
       std::string(264, ' '), 264},
      // The padding is a space of the set that the command line came in.
      {"RUN from EBCDIC", Call(Op::RUN_OP, Text("m"), Text(Ebcdic("-x"), Charset::Ebcdic)), NEX_EXIT_RUN, "m",
       std::nullopt, std::string(264, '\x40') + "-x" + Zeros(256), 522},
      // Of a set that ICU serves, the space of the map's set.
      {"RUN from UTF-16", Call(Op::RUN_OP, Text("m"), Text(Utf16Le("-x"), Charset::IcuUtf16Le)), NEX_EXIT_RUN,
       "m", std::nullopt, std::string(264, ' ') + "-x" + Zeros(256), 522},
      {"RUN NONE", Call(Op::RUN_OP, Text("m"), Text("")), NEX_EXIT_RUN, "m", std::nullopt,
       std::string(264, ' '), 264},
      // Without settings the second argument is the buffer; the third is never evaluated.
      {"DBLOOKUP",
       DatabaseCall(Op::DBLOOKUP_OP, 0, {Text("key"), Text("tbl"), Exit(Text("a"), Text("b"), Text("c"))}),
       NEX_EXIT_DBLOOKUP, "key", std::nullopt, "tbl" + Zeros(256), 259},
  };
  for (const KindCase& c : cases) {
    ExitHost host;
    host.answer = [](const ExitSeen& seen) { return ExitAnswer{.result = "r" + std::to_string(seen.kind)}; };
    const RunResult result = RunRules({c.rule}, &host);
    EXPECT_EQ(result.code, NEX_OK) << c.name;
    EXPECT_EQ(result.output(), "r" + std::to_string(c.kind) + "|end") << c.name;
    ASSERT_EQ(host.calls.size(), 1u) << c.name;
    const ExitSeen& seen = host.calls[0];
    EXPECT_EQ(seen.kind, c.kind) << c.name;
    EXPECT_EQ(seen.text1, c.text1) << c.name;
    EXPECT_EQ(seen.text2, c.text2) << c.name;
    EXPECT_EQ(seen.buffer, c.buffer) << c.name;
    EXPECT_EQ(seen.bufSize, c.bufSize) << c.name;
    if (c.buffer && c.kind != NEX_EXIT_DBLOOKUP) {
      EXPECT_TRUE(seen.nulAfterBuffer) << c.name;
    }
  }
}

// With settings compiled into the call the host gets them as the map holds them, and neither the second nor
// the third argument is evaluated.
TEST(ExitCalls, DatabaseSettingsComeFromTheMap) {
  for (const Op op : {Op::DBQUERY_OP, Op::DBLOOKUP_OP}) {
    Map map;
    const uint16_t entry = map.Database("DSN=orders;UID=batch");
    const Item in = map.TextItem("In");
    map.Input("In", in);
    const Expr skipped = Exit(Text("a"), Text("b"), Text("c"));
    map.Output("Out", map.TextItem("Out"), DatabaseCall(op, entry, {Text("select 1"), skipped, skipped}));
    ExitHost host;
    const RunResult result = RunMap(map, {"x"}, {.onExit = host.Proc()});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "ok");
    ASSERT_EQ(host.calls.size(), 1u);
    EXPECT_EQ(host.calls[0].text1, "select 1");
    EXPECT_EQ(host.calls[0].text2, std::nullopt);
    EXPECT_EQ(host.calls[0].buffer, "DSN=orders;UID=batch");
    EXPECT_EQ(host.calls[0].bufSize, 20u);
  }
}

TEST(ExitCalls, JExitPassesAllFourArguments) {
  ExitHost host;
  const RunResult result = RunRules({Call(Op::JEXIT, Text("cls"), Text("method"), Text("in"), Omitted()),
                                     Call(Op::JEXIT, Text("a"), Text("b"), Omitted(), Text("four"))},
                                    &host);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "ok|ok|end");
  ASSERT_EQ(host.calls.size(), 2u);
  const ExitSeen& first = host.calls[0];
  EXPECT_EQ(first.kind, NEX_EXIT_JEXIT);
  EXPECT_EQ(first.text1, "cls");
  EXPECT_EQ(first.text2, "method");
  EXPECT_EQ(first.bufSize, 6u);
  EXPECT_EQ(first.args[0], "cls");
  EXPECT_EQ(first.args[1], "method");
  EXPECT_EQ(first.args[2], "in");
  EXPECT_EQ(first.args[3], std::nullopt);
  EXPECT_EQ(first.argLengths, (std::array<uint32_t, 4>{3, 6, 2 + 256, 0}));
  const ExitSeen& second = host.calls[1];
  EXPECT_EQ(second.args[2], std::nullopt);
  EXPECT_EQ(second.args[3], "four");
  EXPECT_EQ(second.argLengths, (std::array<uint32_t, 4>{1, 1, 0, 4}));
}

// Texts of other sets arrive in the map's; numbers arrive as the bytes they are held in, with a NUL.
TEST(ExitCalls, TextsAreConvertedAndNumbersArriveRaw) {
  ExitHost host;
  const RunResult result =
      RunRules({Exit(Text(Ebcdic("AB"), Charset::Ebcdic), Size(Text(std::string(258, 'a'))),
                     Text(Utf16Le("hi"), Charset::IcuUtf16Le))},
               &host);
  EXPECT_EQ(result.code, NEX_OK);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].text1, "AB");
  // 258 as a binary integer, little-endian.
  EXPECT_EQ(host.calls[0].text2, "\x02\x01");
  EXPECT_EQ(host.calls[0].buffer, "hi" + Zeros(256));

  // As the third value, all four bytes of the integer and the NUL behind them reach the host.
  ExitHost third;
  EXPECT_EQ(RunRules({Exit(Text("a"), Text("b"), Size(Text(std::string(258, 'a'))))}, &third).code, NEX_OK);
  ASSERT_EQ(third.calls.size(), 1u);
  EXPECT_EQ(third.calls[0].bufSize, 4u + 256);
  EXPECT_EQ(third.calls[0].buffer, std::string("\x02\x01\x00\x00", 4) + Zeros(256));
  EXPECT_TRUE(third.calls[0].nulAfterBuffer);

  // A decimal number as its digits, one value a byte, without its sign or point.
  ExitHost decimal;
  EXPECT_EQ(RunRules({Exit(Text("a"), Text("b"), Decimal("-12.5"))}, &decimal).code, NEX_OK);
  ASSERT_EQ(decimal.calls.size(), 1u);
  EXPECT_EQ(decimal.calls[0].bufSize, 3u + 256);
  EXPECT_EQ(decimal.calls[0].buffer, std::string("\x01\x02\x05") + Zeros(256));
}

// A failed exit's text is still its result; VALID sees the failure, and LASTERRORCODE and LASTERRORMSG what
// the host said, its text cut to 99 characters even when it has no NUL.
TEST(ExitCalls, FailureIsSeenByValidAndTheLastError) {
  const std::string error = "disk full" + std::string(400, 'z');
  ExitHost host;
  host.answer = [&](const ExitSeen&) {
    return ExitAnswer{.success = 0, .result = "partial", .code = -42, .error = error};
  };
  StatusTexts status;
  const Expr call = Exit(Text("a"), Text("b"), Text("c"));
  const RunResult result = RunRules({Valid(call, Text("failed")), Call(Op::LASTERRORCODE),
                                     Call(Op::LASTERRORMSG), call, Valid(Text("v"), Text("f"))},
                                    &host, &status);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "failed|-42|" + error.substr(0, 99) + "|partial|v|end");
  const std::vector<std::string> told = {"Exit call failed", "", "Exit call failed", ""};
  EXPECT_EQ(status.texts, told);
}

// A later exit that succeeds leaves the last failure as it was.
TEST(ExitCalls, SuccessKeepsTheLastFailure) {
  ExitHost host;
  host.answer = [&](const ExitSeen&) {
    const bool first = host.calls.size() == 1;
    return ExitAnswer{.success = first ? 0 : 1,
                      .result = first ? "bad" : "good",
                      .code = first ? 7 : 0,
                      .error = first ? "no such queue" : ""};
  };
  const Expr call = Exit(Text("a"), Text("b"), Text("c"));
  const RunResult result =
      RunRules({call, Valid(call, Text("failed")), Call(Op::LASTERRORCODE), Call(Op::LASTERRORMSG)}, &host);
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "bad|good|7|no such queue|end");
}

// In a map of Shift_JIS the text is cut before a character that would not fit whole.
TEST(ExitCalls, LongErrorTextIsCutBetweenCharacters) {
  const std::string error = std::string(98, 'e') + "\x82\xA0" + "tail";
  const struct {
    bool doubleByte;
    std::string message;
  } cases[] = {{true, std::string(98, 'e')}, {false, std::string(98, 'e') + "\x82"}};
  for (const auto& c : cases) {
    Map map;
    if (c.doubleByte) map.Flag(mapbuilder::MapFlag::DoubleByte);
    map.Input("In", map.TextItem("In"));
    map.Output("Out", map.TextItem("Out"),
               Valid(Exit(Text("a"), Text("b"), Text("c")), Call(Op::LASTERRORMSG)));
    ExitHost host;
    host.answer = [&](const ExitSeen&) { return ExitAnswer{.success = 0, .error = error}; };
    const RunResult result = RunMap(map, {"x"}, {.onExit = host.Proc()});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), c.message) << c.doubleByte;
  }
}

// A StatusProc that answers 0 to either text of a failed or missing exit cancels the run.
TEST(ExitCalls, StatusProcRefusingTheNewsCancelsTheRun) {
  const struct {
    const char* name;
    bool withHost;
    const char* refused;
  } cases[] = {
      {"failed, first text", true, "Exit call failed"},
      {"failed, empty text", true, ""},
      {"missing, first text", false, "Exit not implemented"},
      {"missing, empty text", false, ""},
  };
  for (const auto& c : cases) {
    ExitHost host;
    host.answer = [](const ExitSeen&) { return ExitAnswer{.success = 0, .result = "r"}; };
    StatusTexts status;
    status.refused = c.refused;
    const RunResult result =
        RunRules({Exit(Text("a"), Text("b"), Text("c"))}, c.withHost ? &host : nullptr, &status);
    EXPECT_EQ(result.code, NEX_CANCELLED) << c.name;
  }
}

TEST(ExitCalls, NoResultIsNone) {
  for (const bool stray : {false, true}) {
    ExitHost host;
    // A result length of 0 leaves the host's buffer alone.
    host.answer = [stray](const ExitSeen&) { return ExitAnswer{.strayResult = stray}; };
    const RunResult result = RunRules({Either(Exit(Text("a"), Text("b"), Text("c")), Text("none"))}, &host);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "none|end");
  }
}

// Without an ExitProc each call is NONE, StatusProc is told, and the rule goes on behind the call.
TEST(ExitCalls, HostWithoutExitProcIsToldSo) {
  const Expr calls[] = {
      Exit(Text("a"), Text("b"), Text("c")),
      Call(Op::RUN_OP, Text("a"), Text("b")),
      Call(Op::JEXIT, Text("a"), Text("b"), Text("c"), Text("d")),
      DatabaseCall(Op::DBQUERY_OP, 0, {Text("a"), Text("b"), Text("c")}),
      ExternalCall(std::string("fn\0", 3), {Text("a"), Text("b")}),
  };
  for (const Expr& call : calls) {
    StatusTexts status;
    const RunResult result = RunRules({Either(call, Text("after"))}, nullptr, &status);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "after|end");
    EXPECT_EQ(status.texts, (std::vector<std::string>{"Exit not implemented", ""}));
  }
}

// An argument that is NONE stops the call, and the arguments behind it are not evaluated.
TEST(ExitCalls, NoneArgumentStopsTheCall) {
  const Expr counted = Exit(Text("x"), Text("y"), Text("z"));
  const Expr calls[] = {
      Exit(Text("a"), None(), counted),
      Exit(Text(""), counted, counted),
      Call(Op::PUT_OP, Text("a"), Text("b"), Text("")),
      Call(Op::RUN_OP, None(), counted),
      Call(Op::JEXIT, Text("a"), Text("b"), None(), counted),
      ExternalCall(std::string("fn\0", 3), {Text("a"), Text("b"), None(), counted}),
  };
  for (const Expr& call : calls) {
    ExitHost host;
    const RunResult result = RunRules({Either(call, Text("stopped"))}, &host);
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "stopped|end");
    EXPECT_TRUE(host.calls.empty());
  }
}

// The host answers RUN by running another compiled map through the public entry points, and gives back
// what that map wrote.
TEST(ExitCalls, RunExitRunsAnotherMap) {
  Map inner("Inner");
  const Item greeting = inner.TextItem("Greeting");
  inner.Output("InnerOut", greeting, Text("hello"));
  MemoryHost* memory = nullptr;
  XIH outer = nullptr;
  std::vector<uint16_t> levels;
  RunOptions options;
  options.onExit = [&](uint16_t kind, const char* text1, const char*, ExitParms* parms) -> int32_t {
    if (kind != NEX_EXIT_RUN) return 0;
    // The thread's level, and the count of the instance that called.
    levels.push_back(ThreadRunLevel());
    levels.push_back(reinterpret_cast<IS*>(outer)->rules.wRunDepth);
    MapParms mapParms{};
    mapParms.hAudit = -1;
    mapParms.wPages = 16;
    const uint16_t code = PerformMapping(text1, nullptr, &mapParms, memory->io(), nullptr, nullptr);
    const std::string written = memory->files["InnerOut"] + "/" + std::to_string(code);
    parms->lpResult = std::malloc(written.size());
    std::memcpy(parms->lpResult, written.data(), written.size());
    parms->dwResultLen = static_cast<uint32_t>(written.size());
    return 1;
  };
  MapRunner runner(
      RowMap({Call(Op::RUN_OP, Text("inner.map"), Text("")), Call(Op::RUN_OP, Text("inner.map"), Text(""))}),
      options);
  memory = &runner.host();
  outer = runner.instance();
  memory->files["inner.map"] = inner.Bytes();
  const RunResult result = runner.Run({"x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "hello/0|hello/0|end");
  EXPECT_EQ(levels, (std::vector<uint16_t>{1, 1, 1, 1}));
  EXPECT_EQ(ThreadRunLevel(), 0);
  EXPECT_EQ(reinterpret_cast<IS*>(outer)->rules.wRunDepth, 0);
}

}  // namespace
}  // namespace nexapi::test
