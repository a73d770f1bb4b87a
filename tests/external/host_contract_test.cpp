// What a host can count on from the engine, shown through compiled maps and the C interface by hosts that
// see only the public header: every call-out of a rule comes back with its result or its failure, a RUN
// exit may run another map from inside the first, a tagged document goes through a parser and a serializer
// of the host's, and a host that misuses the callbacks is refused without harm to the run.
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/exit_host.h"
#include "external/tag_parser.h"
#include "external/tag_serializer.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

// A map whose output `card` is a row of the values of the rules.
Map RowMap(const std::string& name, const std::string& card, const std::vector<Expr>& rules) {
  Map map(name);
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  map.Input("In", map.TextItem("In"));
  std::vector<Component> words;
  std::vector<Rule> content;
  for (size_t i = 0; i < rules.size(); ++i) {
    const Item word = map.TextItem("W" + std::to_string(i));
    words.push_back(word);
    content.push_back({word, rules[i]});
  }
  map.Output(card, map.Delimited("Row", "|", words), content);
  return map;
}

Expr Exit(const Expr& a, const Expr& b, const Expr& c) { return Call(Op::EXIT, a, b, c); }

// Every call-out that a rule can make, with the exit kind that the host sees it under.
struct RuleCall {
  const char* name;
  Expr call;
  uint16_t kind;
};

std::vector<RuleCall> RuleCalls() {
  return {
      {"EXIT", Exit(Text("lib"), Text("fn"), Text("arg")), NEX_EXIT_EXIT},
      {"DDEQUERY", Call(Op::DDEQUERY, Text("srv"), Text("topic"), Text("item")), NEX_EXIT_DDEQUERY},
      {"RUN", Call(Op::RUN_OP, Text("other.map"), Text("-x")), NEX_EXIT_RUN},
      {"DBQUERY", DatabaseCall(Op::DBQUERY_OP, 0, {Text("select"), Text("db"), Text("x")}), NEX_EXIT_DBQUERY},
      {"DBLOOKUP", DatabaseCall(Op::DBLOOKUP_OP, 0, {Text("key"), Text("tbl"), Text("x")}),
       NEX_EXIT_DBLOOKUP},
      {"GET", Call(Op::GET_OP, Text("q"), Text("opts"), Text("m")), NEX_EXIT_GET},
      {"PUT", Call(Op::PUT_OP, Text("q"), Text("opts"), Text("data")), NEX_EXIT_PUT},
      {"JEXIT", Call(Op::JEXIT, Text("cls"), Text("method"), Text("in"), Text("four")), NEX_EXIT_JEXIT},
      {"EXTERNAL_FUNC", ExternalCall(std::string("lib.fn\0", 7), {Text("a"), Text("b")}),
       NEX_EXIT_EXTERNAL_FUNC},
  };
}

// What StatusProc was told, but for the progress calls without a text.
struct StatusTexts {
  std::function<bool(const char*, const RUNSTATUS&)> Proc() {
    return [this](const char* text, const RUNSTATUS&) {
      if (text != nullptr) texts.emplace_back(text);
      return true;
    };
  }
  std::vector<std::string> texts;
};

// Each call-out reaches the host as its own kind and hands back the host's result; when the host fails it,
// VALID takes its other branch, and LASTERRORCODE and LASTERRORMSG give what the host said, whatever the
// kind.
TEST(HostContract, EveryRuleCallOutReturnsItsResultOrItsFailure) {
  for (const RuleCall& c : RuleCalls()) {
    SCOPED_TRACE(c.name);
    {
      ExitHost host;
      host.answer = [](const ExitSeen& seen) {
        return ExitAnswer{.result = "r" + std::to_string(seen.kind), .resultType = NEX_RESULT_TEXT};
      };
      const RunResult result =
          RunMap(RowMap("M", "Out", {c.call, Valid(c.call, Text("failed"))}), {"x"}, {.onExit = host.Proc()});
      EXPECT_EQ(result.code, NEX_OK);
      const std::string answer = "r" + std::to_string(c.kind);
      EXPECT_EQ(result.output(), answer + "|" + answer);
      ASSERT_EQ(host.calls.size(), 2u);
      EXPECT_EQ(host.calls[0].kind, c.kind);
    }
    {
      ExitHost host;
      host.answer = [&](const ExitSeen& seen) {
        return ExitAnswer{.success = 0, .code = -100 - seen.kind, .error = std::string(c.name) + " down"};
      };
      StatusTexts status;
      const RunResult result =
          RunMap(RowMap("M", "Out",
                        {Valid(c.call, Text("failed")), Call(Op::LASTERRORCODE), Call(Op::LASTERRORMSG)}),
                 {"x"}, {.onStatus = status.Proc(), .onExit = host.Proc()});
      EXPECT_EQ(result.code, NEX_OK);
      EXPECT_EQ(result.output(), "failed|" + std::to_string(-100 - c.kind) + "|" + c.name + " down");
      EXPECT_EQ(status.texts, (std::vector<std::string>{"Exit call failed", ""}));
    }
  }
}

// A host without an ExitProc is told of every call-out, which is NONE; the rule goes on behind it.
TEST(HostContract, EveryRuleCallOutWithoutAnExitProcIsToldSo) {
  for (const RuleCall& c : RuleCalls()) {
    SCOPED_TRACE(c.name);
    StatusTexts status;
    const RunResult result =
        RunMap(RowMap("M", "Out", {Either(c.call, Text("none"))}), {"x"}, {.onStatus = status.Proc()});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "none");
    EXPECT_EQ(status.texts, (std::vector<std::string>{"Exit not implemented", ""}));
  }
}

// The inner map's own exit, a plain function as a host would have it: it fails every call.
int32_t InnerExit(void*, uint16_t, const char*, const char*, ExitParms* parms) {
  parms->iRetCode = -7;
  std::strcpy(parms->szErrorText, "inner fault");
  return 0;
}

// The outer host answers RUN by loading the map that the first argument names, running one instance of it
// with its own exit on the same host, and giving back what it wrote and its run code. A map that cannot be
// loaded is a failure, with the load's status as the host's code.
struct NestingHost {
  int32_t Run(const char* mapFile, ExitParms* parms) {
    MapParms mapParms{};
    mapParms.hAudit = -1;
    mapParms.wPages = 16;
    uint16_t status = 0;
    XMH map = LoadVorlMap(mapFile, nullptr, &mapParms, memory->io(), InnerExit, &status);
    if (map == nullptr) {
      parms->iRetCode = status;
      std::strcpy(parms->szErrorText, "no such map");
      return 0;
    }
    XIH instance = GetInstance(map, memory->io());
    const uint16_t code = RunInstance(instance, nullptr, 0, nullptr, -1, memory->io(), nullptr, &mapParms);
    FreeInstance(instance, memory->io());
    UnLoadVorlMap(map, memory->io());
    const std::string written = memory->files["InnerOut"] + "/" + std::to_string(code);
    parms->lpResult = std::malloc(written.size());
    std::memcpy(parms->lpResult, written.data(), written.size());
    parms->dwResultLen = static_cast<uint32_t>(written.size());
    return 1;
  }

  MemoryHost* memory = nullptr;
};

// A RUN exit runs a second map from inside the first. The second map's exits, failures and run code are its
// own: the first map's last error is the one it had, and what the second wrote comes back as the result.
TEST(HostContract, RunExitRunsASecondMapFromInsideTheFirst) {
  Map inner = RowMap("Inner", "InnerOut",
                     {Valid(Exit(Text("a"), Text("b"), Text("c")), Text("failed")), Call(Op::LASTERRORCODE),
                      Call(Op::LASTERRORMSG)});
  NestingHost nesting;
  RunOptions options;
  options.onExit = [&](uint16_t kind, const char* text1, const char*, ExitParms* parms) -> int32_t {
    if (kind == NEX_EXIT_RUN) return nesting.Run(text1, parms);
    parms->iRetCode = 5;
    std::strcpy(parms->szErrorText, "outer fault");
    return 0;
  };
  const Expr run = Call(Op::RUN_OP, Text("inner.map"), Text(""));
  MapRunner runner(RowMap("Outer", "Out",
                          {Valid(Exit(Text("a"), Text("b"), Text("c")), Text("failed")), run,
                           Call(Op::LASTERRORCODE), Call(Op::LASTERRORMSG),
                           Valid(Call(Op::RUN_OP, Text("missing.map"), Text("")), Call(Op::LASTERRORCODE)),
                           Call(Op::LASTERRORMSG)}),
                   options);
  nesting.memory = &runner.host();
  runner.host().files["inner.map"] = inner.Bytes();
  const RunResult result = runner.Run({"x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "failed|failed|-7|inner fault/0|5|outer fault|" +
                                 std::to_string(NEX_MAP_NOT_OPENED) + "|no such map");

  // The instance runs again as it did.
  EXPECT_EQ(runner.Run({"x"}).output(), result.output());
}

// The block that the host's notices of a card done reach through HOSTIO is the outer run's again once a map
// that a RUN exit ran on the same host has ended: the outer card is walked as it was built.
TEST(HostContract, TheOuterRunsBlockOutlastsAMapRunFromInsideIt) {
  Map inner("Inner");
  inner.Output("InnerOut", inner.TextItem("Greeting"), Text("hello"));
  Map outer("Outer");
  outer.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  outer.Input("In", outer.TextItem("In"));
  const Item ran = outer.TextItem("Ran").External(2), after = outer.TextItem("After").External(2);
  const Group doc = outer.Sequence("Doc", {ran, after}).External(2);
  outer.Output("Out", doc, {{ran, Call(Op::RUN_OP, Text("inner.map"), Text(""))}, {after, Text("done")}});

  NestingHost nesting;
  TagSerializer serializer;
  TagWriter writer;
  RunOptions options;
  options.onExit = [&](uint16_t kind, const char* text1, const char*, ExitParms* parms) -> int32_t {
    if (kind == NEX_EXIT_RUN) return nesting.Run(text1, parms);
    if (serializer.Take(parms)) return 1;
    parms->iRetCode = 0;  // the instance goes away
    return 1;
  };
  MapRunner runner(outer, options);
  nesting.memory = &runner.host();
  runner.host().files["inner.map"] = inner.Bytes();
  runner.host().onCardDone = [&](const RecordedCall& call) {
    if (call.file == "Out") {
      auto* info = static_cast<ExtParserInfo*>(runner.host().io()->lpExtParserInfo);
      if (info != nullptr) writer.Traverse(*info);
    }
    // The input has been consumed; the outputs are taken.
    return call.file == "In" ? 1 : 0;
  };
  const RunResult result = runner.Run({"x"});
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "<Doc><Ran>hello/0</Ran><After>done</After></Doc>");
  EXPECT_EQ(writer.document, "<Doc><Ran>hello/0</Ran><After>done</After></Doc>");
}

}  // namespace
}  // namespace nexapi::test
