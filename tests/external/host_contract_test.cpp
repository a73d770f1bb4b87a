// What a host can count on from the engine, shown through compiled maps and the C interface by hosts that
// see only the public header: every call-out of a rule comes back with its result or its failure, a RUN
// exit may run another map from inside the first, a tagged document goes through a parser and a serializer
// of the host's, and a host that misuses the callbacks is refused without harm to the run.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/exit_host.h"
#include "external/rule_row.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"
#include "support/tag_parser.h"
#include "support/tag_serializer.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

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
          RunMap(RuleRow({c.call, Valid(c.call, Text("failed"))}), {"x"}, {.onExit = host.Proc()});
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
          RunMap(RuleRow({Valid(c.call, Text("failed")), Call(Op::LASTERRORCODE), Call(Op::LASTERRORMSG)}),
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
        RunMap(RuleRow({Either(c.call, Text("none"))}), {"x"}, {.onStatus = status.Proc()});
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
  Map inner = RuleRow({Valid(Exit(Text("a"), Text("b"), Text("c")), Text("failed")), Call(Op::LASTERRORCODE),
                       Call(Op::LASTERRORMSG)},
                      "Inner", "InnerOut");
  NestingHost nesting;
  RunOptions options;
  options.onExit = [&](uint16_t kind, const char* text1, const char*, ExitParms* parms) -> int32_t {
    if (kind == NEX_EXIT_RUN) return nesting.Run(text1, parms);
    parms->iRetCode = 5;
    std::strcpy(parms->szErrorText, "outer fault");
    return 0;
  };
  const Expr run = Call(Op::RUN_OP, Text("inner.map"), Text(""));
  MapRunner runner(RuleRow({Valid(Exit(Text("a"), Text("b"), Text("c")), Text("failed")), run,
                            Call(Op::LASTERRORCODE), Call(Op::LASTERRORMSG),
                            Valid(Call(Op::RUN_OP, Text("missing.map"), Text("")), Call(Op::LASTERRORCODE)),
                            Call(Op::LASTERRORMSG)},
                           "Outer"),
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

// An order in a tagged format with namespaces, parsed by the host, and a summary of it that the rules build,
// in other namespaces, for the host's serializer.
constexpr char kOrder[] =
    "<o:Order xmlns:o=\"urn:order\" xmlns:p=\"urn:product\"><o:Id>42</o:Id><o:Placed>2024-01-31</o:Placed>"
    "<o:Line><p:Sku>A1</p:Sku><o:Qty>3</o:Qty><o:Price>1.25</o:Price></o:Line>"
    "<o:Line><p:Sku>B&amp;2</p:Sku><o:Qty>4</o:Qty><o:Price>0.50</o:Price></o:Line></o:Order>";

constexpr char kDeclarations[] = " xmlns:s=\"urn:summary\" xmlns:p=\"urn:product\"";

struct TaggedOrders {
  TaggedOrders() {
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    line = map.Sequence("Line", {sku, qty, price}).Namespace("urn:order");
    order = map.Sequence("Order", {id, placed, Many(line)}).External(2, "tags").Namespace("urn:order");
    in = map.Input("In", order);
    summary =
        map.Sequence("Summary", {orderId, due, units, amount, skus}).External(2).Namespace("urn:summary");
    out = map.Output("Out", summary,
                     {{orderId, in[id]},
                      {due, AddDays(in[placed], Int(30))},
                      {units, Sum(in[line][qty])},
                      {amount, Sum(in[line][price])},
                      {skus, SeriesToText(in[line][sku])}})
              .Namespaces("urn:summary&s urn:product&p");
  }

  Map map;
  Item id = map.NumberItem("Id").Namespace("urn:order");
  Item placed = map.DateItem("Placed", {date::CCYY, "-", date::MM, "-", date::DD}).Namespace("urn:order");
  Item sku = map.TextItem("Sku").Namespace("urn:product");
  Item qty = map.NumberItem("Qty").Namespace("urn:order");
  Item price = map.NumberItem("Price").Namespace("urn:order");
  Group line = map.Sequence("Line");
  Group order = map.Sequence("Order");
  Card in = Card(nullptr);
  Item orderId = map.NumberItem("OrderId").External(2).Namespace("urn:summary");
  Item due =
      map.DateItem("Due", {date::CCYY, "-", date::MM, "-", date::DD}).External(2).Namespace("urn:summary");
  Item units = map.NumberItem("Units").External(2).Namespace("urn:summary");
  Item amount = map.NumberItem("Amount").External(2).Namespace("urn:summary");
  Item skus = map.TextItem("Skus").External(2).Namespace("urn:product");
  Group summary = map.Sequence("Summary");
  Card out = Card(nullptr);
};

// The host's parser and serializer, and a writer that walks the built card from the host's notice that it
// is done.
struct TaggedHost {
  explicit TaggedHost(const TaggedOrders& orders, RunOptions options = {})
      : runner(orders.map, Options(std::move(options))) {
    parser.namespaces = true;
    parser.decodeItems = true;
    serializer.prefixes = true;
    writer.rootAttributes = kDeclarations;
    runner.host().onCardDone = [this](const RecordedCall& call) {
      if (call.file == "Out") {
        if (auto* info = static_cast<ExtParserInfo*>(runner.host().io()->lpExtParserInfo))
          writer.Traverse(*info);
      }
      // The input has been consumed; the output is taken.
      return call.file == "In" ? 1 : 0;
    };
  }
  RunOptions Options(RunOptions options) {
    options.onExit = ServeBoth(parser, serializer);
    return options;
  }

  TagParser parser;
  TagSerializer serializer;
  TagWriter writer;
  MapRunner runner;
};

// The document is parsed through the callbacks, its elements found by name and namespace; the rules read
// its numbers, decimals and dates as such; the summary is written by the serializer's markup and, the same,
// by a walk of the built card, each object with its namespace's prefix and its kind of value.
TEST(HostContract, ATaggedDocumentWithNamespacesIsParsedMappedAndWrittenBothWays) {
  const TaggedOrders orders;
  TaggedHost host(orders);
  const RunResult result = host.runner.Run({kOrder});
  ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
  const std::string expected = std::string("<s:Summary") + kDeclarations +
                               "><s:OrderId>42</s:OrderId><s:Due>2024-03-01</s:Due><s:Units>7</s:Units>"
                               "<s:Amount>1.75</s:Amount><p:Skus>A1B&amp;2</p:Skus></s:Summary>";
  EXPECT_EQ(result.output(), expected);
  EXPECT_EQ(host.writer.document, expected);

  const struct {
    const char* name;
    uint8_t kind;
    const char* prefix;
    const char* uri;
  } items[] = {
      {"OrderId", NEX_XDS_INTEGER, "s", "urn:summary"}, {"Due", NEX_XDS_DATE, "s", "urn:summary"},
      {"Units", NEX_XDS_INTEGER, "s", "urn:summary"},   {"Amount", NEX_XDS_DECIMAL, "s", "urn:summary"},
      {"Skus", NEX_XDS_TEXT, "p", "urn:product"},
  };
  const std::vector<TraversalEvent>& events = host.writer.events;
  ASSERT_EQ(events.size(), 4 + 3 * std::size(items));
  for (size_t i = 0; i < std::size(items); ++i) {
    SCOPED_TRACE(items[i].name);
    const TraversalEvent& chars = events[2 + 3 * i + 1];
    EXPECT_EQ(chars.what, "chars");
    EXPECT_EQ(chars.name, items[i].name);
    EXPECT_EQ(chars.valueKind, items[i].kind);
    EXPECT_EQ(chars.prefix, items[i].prefix);
    EXPECT_EQ(chars.uri, items[i].uri);
  }
}

// The parser finds an element by its name and namespace, and the engine holds each item's text to its type:
// what does not fit is not mapped as if it were good. A value that is not of its item's type makes the item
// invalid, and that item alone; an element that no type of its namespace takes ends the parse, and
// nothing of the order is taken.
TEST(HostContract, ATaggedDocumentIsHeldToItsNamespacesAndDataTypes) {
  const struct {
    const char* name;
    std::string from;
    std::string to;
    uint16_t code;
    const char* values;  // of the summary, after its id
  } cases[] = {
      {"a day that does not exist", "2024-01-31", "2024-02-30", NEX_INPUT_INVALID,
       "<s:Due></s:Due><s:Units>7</s:Units><s:Amount>1.75</s:Amount><p:Skus>A1B&amp;2</p:Skus>"},
      {"a quantity that is no number", "<o:Qty>3</o:Qty>", "<o:Qty>three</o:Qty>", NEX_INPUT_INVALID,
       "<s:Due>2024-03-01</s:Due><s:Units>4</s:Units><s:Amount>1.75</s:Amount><p:Skus>A1B&amp;2</p:Skus>"},
      {"a sku of the order's namespace", "<p:Sku>A1</p:Sku>", "<o:Sku>A1</o:Sku>", NEX_UNKNOWN_DATA_AT_END,
       "<s:Due></s:Due><s:Units>0</s:Units><s:Amount>0</s:Amount><p:Skus></p:Skus>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string document = kOrder;
    document.replace(document.find(c.from), c.from.size(), c.to);
    const TaggedOrders orders;
    TaggedHost host(orders);
    const RunResult result = host.runner.Run({document});
    EXPECT_EQ(result.code, c.code);
    const std::string id = c.code == NEX_UNKNOWN_DATA_AT_END ? "" : "42";
    EXPECT_EQ(result.output(), std::string("<s:Summary") + kDeclarations + "><s:OrderId>" + id +
                                   "</s:OrderId>" + c.values + "</s:Summary>");
  }
}

// A host that misuses the callbacks, during a parse or in its own time, is refused: each call gives its
// failure and, where the context has one, error 18 for the parser; the run and what it maps are as they
// would have been.
TEST(HostContract, AHostThatMisusesTheCallbacksIsRefusedAndCorruptsNothing) {
  const TaggedOrders orders;
  const uint16_t line = orders.line.number(), order = orders.order.number();
  // Memory that is no instance of the engine's.
  static std::vector<uint8_t> stranger(64, 0xA5);
  const struct {
    const char* name;
    std::function<int64_t(const ParserCallbacks&, PARSERCB*)> call;
    int64_t result;
    uint16_t error;
  } cases[] = {
      {"the end of a group of another type than the one open",
       [&](auto& fn, auto* cb) {
         fn.BeginObject(cb, line, 0);
         return fn.EndObject(cb, order, 8, 1);
       },
       0, NEX_PARSER_UNEXPECTED_OBJECT},
      {"the end of a group past the end of the card",
       [&](auto& fn, auto* cb) {
         fn.BeginObject(cb, line, 0);
         return fn.EndObject(cb, line, 1u << 30, 1);
       },
       0, NEX_PARSER_UNEXPECTED_OBJECT},
      {"an item that ends past the end of the card",
       [&](auto& fn, auto* cb) { return fn.AddSimpleObject(cb, orders.sku.number(), 4, UINT32_MAX); }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"a type number past the map's",
       [](auto& fn, auto* cb) { return fn.GetTypeName(cb, UINT16_MAX, nullptr, 0); }, -1,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"the components of a type number past the map's",
       [](auto& fn, auto* cb) { return fn.GetNextTypeComponent(cb, UINT16_MAX); }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      // The line has three components; the count left that the host wrote does not take the iteration into
      // the next group's.
      {"a count of components left that the host wrote over",
       [&](auto& fn, auto* cb) {
         fn.GetFirstTypeComponent(cb, line);
         cb->wCompsLeft = 60000;
         int64_t types = 0;
         for (int i = 0; i < 4; ++i) types = types * 100 + fn.GetNextTypeComponent(cb, line);
         return types;
       },
       orders.qty.number() * 1000000 + orders.price.number() * 10000, NEX_PARSER_OK},
      {"content that would end past the largest card",
       [](auto& fn, auto* cb) { return fn.SetActualContent(cb, "x", 1, UINT32_MAX, 0, 16) != nullptr; }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"an instance that the host wrote into the context",
       [](auto& fn, auto* cb) {
         void* own = cb->lpIS;
         cb->lpIS = stranger.data();
         const int64_t result = fn.TellData(cb) + fn.BeginObject(cb, 1, 0);
         cb->lpIS = own;
         return result;
       },
       -1, NEX_PARSER_OK},
      {"a walk of an instance that is not the engine's",
       [](auto& fn, auto*) {
         TagWriter writer;
         writer.lpIS = stranger.data();
         const bool returned = fn.TraverseOutput(&writer) == &writer;
         return int64_t{returned} * 10 + static_cast<int64_t>(writer.events.size());
       },
       10, NEX_PARSER_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TaggedHost host(orders);
    int64_t result = -2;
    uint16_t error = 0;
    host.parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
      ClearError(&info.cb);
      result = c.call(info.lpfn, &info.cb);
      error = IntError(&info.cb);
    };
    const RunResult run = host.runner.Run({kOrder});
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(run.code, NEX_OK) << host.parser.failure;
    EXPECT_EQ(run.output(), std::string("<s:Summary") + kDeclarations +
                                "><s:OrderId>42</s:OrderId><s:Due>2024-03-01</s:Due><s:Units>7</s:Units>"
                                "<s:Amount>1.75</s:Amount><p:Skus>A1B&amp;2</p:Skus></s:Summary>");
  }
}

// Content longer than the size it is given with is kept whole: the record has room for all of it, and the
// rules read all of it.
TEST(HostContract, ContentLongerThanItsSizeIsKeptWhole) {
  const TaggedOrders orders;
  TaggedHost host(orders);
  host.parser.decodeItems = false;
  host.parser.contentOf["Sku"] = "LONGER-SKU";
  host.parser.contentSize = 3;
  const RunResult result = host.runner.Run({kOrder});
  EXPECT_EQ(result.code, NEX_OK) << host.parser.failure;
  EXPECT_NE(result.output().find("<p:Skus>LONGER-SKULONGER-SKU</p:Skus>"), std::string::npos)
      << result.output();
}

// Without an ExitProc an external parser and serializer are not reached either, and the host is told so each
// time: the document is not parsed, and the summary has its values without markup.
TEST(HostContract, ParsersAndSerializersWithoutAnExitProcAreToldSo) {
  StatusTexts status;
  MapRunner runner(TaggedOrders().map, {.onStatus = status.Proc()});
  const RunResult result = runner.Run({kOrder});
  EXPECT_EQ(result.code, NEX_UNKNOWN_DATA_AT_END);
  EXPECT_EQ(result.output(), "00");
  // The parse, the begin and end of the summary, and its five items.
  std::vector<std::string> told;
  for (int i = 0; i < 8; ++i) told.insert(told.end(), {"Exit not implemented", ""});
  EXPECT_EQ(status.texts, told);
}

// A read of the card that fails under the parser ends the run, but only once the parser has returned: the
// callback gives -1, and the callbacks after it refuse.
TEST(HostContract, AReadThatFailsUnderTheParserEndsTheRunOnceItHasReturned) {
  const TaggedOrders orders;
  TaggedHost host(orders, {.pageSize = 1024});
  std::vector<int64_t> seen;
  host.parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
    host.runner.host().FailAll(HostCall::Read, "In");
    char buffer[700];
    info.lpfn.SeekData(&info.cb, 0, 0);
    int64_t got = 0;
    while ((got = info.lpfn.ReadData(&info.cb, buffer, sizeof buffer)) > 0) continue;
    seen.push_back(got);
    seen.push_back(info.lpfn.TellData(&info.cb));
    seen.push_back(info.lpfn.BeginObject(&info.cb, orders.line.number(), 0));
  };
  const RunResult result = host.runner.Run({kOrder + std::string(5000, ' ')});
  EXPECT_EQ(result.code, NEX_INPUT_FAILED);
  EXPECT_EQ(seen, (std::vector<int64_t>{-1, -1, 0}));
}

}  // namespace
}  // namespace nexapi::test
