// The block of an instance's external parsers and serializers, run through the C interface with a host that
// sees only the public header: when it is made, what freeing the instance tells, and what the card's mark
// and the walk of a built card give the host.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"
#include "support/tag_parser.h"
#include "support/tag_serializer.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

constexpr char kOrder[] = "<Order><Id>42</Id></Order>";

uint16_t CommandOf(const ExitParms* parms) { return *static_cast<const uint16_t*>(parms->lpCommand); }

bool IsFree(uint16_t command) { return command == NEX_PARSER_FREE || command == NEX_PARSER_FREE_ELEMENTS; }

// An order whose card the host parses, or a plain text that the engine reads itself; its id is written out.
struct Order {
  explicit Order(bool external) {
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    if (external) {
      const Group order = map.Sequence("Order", {id}).External(2, "tags");
      in = map.Input("In", order);
      map.Output("Out", copy, in[id]);
    } else {
      in = map.Input("In", id);
      map.Output("Out", copy, in);
    }
  }

  Map map;
  Item id = map.TextItem("Id");
  Item copy = map.TextItem("Copy");
  Card in = Card(nullptr);
};

// A host that records what it hears and answers the commands that free an instance with its own reply.
struct FreeingHost {
  RunOptions Options(bool withExit, uint8_t trace = 0) {
    RunOptions options;
    options.trace = trace;
    options.onStatus = [this](const char* text, const RUNSTATUS& status) {
      if (text) texts.emplace_back(text);
      blockSeen = blockSeen || (runner && runner->host().io()->lpExtParserInfo != nullptr);
      return text || status.dwPhase != NEX_PHASE_VALIDATING || status.dwInCard != cancelAtInput;
    };
    if (withExit) {
      options.onExit = [this](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
        const uint16_t command = CommandOf(parms);
        commands.push_back(command);
        if (!IsFree(command)) return parser.Proc()(kind, text1, text2, parms);
        parms->iRetCode = freeReply;
        std::snprintf(parms->szErrorText, sizeof parms->szErrorText, "%s", freeText.c_str());
        return 1;
      };
    }
    return options;
  }

  std::vector<uint16_t> FreesSent() const {
    std::vector<uint16_t> frees;
    for (const uint16_t command : commands) {
      if (IsFree(command)) frees.push_back(command);
    }
    return frees;
  }

  TagParser parser;
  uint32_t cancelAtInput = 0;  // the host cancels the run before it reads this input
  int32_t freeReply = 1;
  std::string freeText;
  std::vector<uint16_t> commands;
  std::vector<std::string> texts;
  bool blockSeen = false;
  MapRunner* runner = nullptr;
};

// The block is made only when the instance first needs a parser; an instance that never did has nothing to
// tell when it goes away, whether its map has an ExitProc or not.
TEST(ParserBlock, FreeingTellsWhatTheInstanceUsed) {
  const struct {
    const char* name;
    bool external;
    bool withExit;
    std::vector<uint16_t> frees;
    uint16_t code;
    size_t unimplementedInRun;
    size_t unimplementedAtFree;
  } cases[] = {
      {"parsed, with an exit", true, true, {NEX_PARSER_FREE}, NEX_OK, 0, 0},
      {"plain, with an exit", false, true, {}, NEX_OK, 0, 0},
      {"plain, without an exit", false, false, {}, NEX_OK, 0, 0},
      // Nothing parses the card, which is left over as a whole.
      {"parsed, without an exit", true, false, {}, NEX_UNKNOWN_DATA_AT_END, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Order order(c.external);
    FreeingHost host;
    MapRunner runner(order.map, host.Options(c.withExit));
    host.runner = &runner;
    const RunResult result = runner.Run({kOrder});
    ASSERT_EQ(result.code, c.code);
    if (c.withExit) {
      EXPECT_EQ(result.output(), c.external ? "42" : kOrder);
    }
    const auto unimplemented = [&](size_t from) {
      return static_cast<size_t>(std::count(host.texts.begin() + static_cast<ptrdiff_t>(from),
                                            host.texts.end(), "Exit not implemented"));
    };
    EXPECT_EQ(unimplemented(0), c.unimplementedInRun);
    // The host's table shows the block once a command has been sent with it.
    EXPECT_EQ(host.blockSeen, c.external && c.withExit);
    const size_t heard = host.texts.size();

    runner.Unload();
    EXPECT_EQ(host.FreesSent(), c.frees);
    EXPECT_EQ(unimplemented(heard), c.unimplementedAtFree);
    // StatusProc is told, and then given an empty text.
    if (c.unimplementedAtFree != 0) {
      EXPECT_EQ(host.texts.back(), "");
    }
  }
}

// The reply to the free command comes after the run has ended its trace: its error text follows the end of
// that trace, which stays as it was. The run must have left the validation trace on, as one does that stops
// before its outputs are built.
TEST(ParserBlock, AnErrorTextAtFreeFollowsTheLastRunsTrace) {
  const struct {
    const char* name;
    uint32_t cancelAtInput;
    int32_t reply;
    bool traced;
  } cases[] = {
      {"stopped, an error", 2, 5, true},
      {"stopped, a refusal", 2, -3, true},
      {"stopped, no error", 2, 0, false},
      {"outputs built", 0, 5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Order order(true);
    order.map.Input("Rest", order.map.TextItem("Rest"));
    FreeingHost host;
    host.cancelAtInput = c.cancelAtInput;
    host.freeReply = c.reply;
    host.freeText = "2 handles left open";
    MapRunner runner(order.map, host.Options(true, NEX_TRACE_VALIDATION));
    const RunResult result = runner.Run({kOrder, "rest"});
    ASSERT_EQ(result.code, c.cancelAtInput ? NEX_CANCELLED : NEX_OK) << host.parser.failure;
    ASSERT_TRUE(result.trace.ends_with("End of Execution messages.\n")) << result.trace;
    // The host keeps the run's trace where the engine wrote it.
    runner.host().files[kTraceFile] = result.trace;

    runner.Unload();
    EXPECT_EQ(host.FreesSent(), std::vector<uint16_t>{NEX_PARSER_FREE});
    const std::string& trace = runner.host().files[kTraceFile];
    ASSERT_EQ(trace.substr(0, result.trace.size()), result.trace);
    const std::string added = trace.substr(result.trace.size());
    if (c.traced) {
      EXPECT_TRUE(added.ends_with("\nExternal Parser returned Error:\nTYPE X'0002' (2 handles left open).\n"))
          << added;
    } else {
      EXPECT_EQ(added, "");
    }
    EXPECT_TRUE(runner.host().OpenFiles().empty());
  }
}

// A serializer that wraps an object of a card in markup is given that card's own mark: the run sets it when
// it opens the card, and it keeps what the serializer writes there until the card is opened again.
TEST(ParserBlock, TheCardMarkIsTheCardsAndSetWhenItOpens) {
  Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  const Item id = map.TextItem("Id").External(3);
  const Group order = map.Sequence("Order", {id}).External(2, "tags");
  const Card in = map.Input("In", order);
  map.Output("First", map.TextItem("First"), Package(in[id]));
  map.Output("Second", map.TextItem("Second"), Package(in[id]));

  TagParser parser;
  TagSerializer serializer;
  std::vector<int> marks;
  RunOptions options;
  options.onExit = [&](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
    if (CommandOf(parms) == NEX_PARSER_MARKUP) {
      uint8_t* mark = static_cast<ExtParserInfo*>(parms->lpContext)->lpCardMark;
      marks.push_back(mark ? *mark : -1);
      if (mark) *mark = 7;
    }
    if (serializer.Take(parms)) return 1;
    return parser.Proc()(kind, text1, text2, parms);
  };
  MapRunner runner(map, options);
  for (int run = 0; run < 2; ++run) {
    const RunResult result = runner.Run({kOrder});
    ASSERT_EQ(result.code, NEX_OK) << parser.failure;
    EXPECT_EQ(result.output(0), "<Id>42</Id>");
    EXPECT_EQ(result.output(1), "<Id>42</Id>");
  }
  EXPECT_EQ(marks, (std::vector<int>{1, 7, 1, 7}));
}

// A card whose serializer writes nothing itself, and walks it once it is built.
struct WalkedCard {
  RunOptions Options() {
    RunOptions options;
    options.pageSize = 1024;
    options.onExit = [this](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
      if (serializer.Take(parms)) return 1;
      return parser.Proc()(kind, text1, text2, parms);
    };
    return options;
  }
  // Walks the output from the host's notice that it is done, after `before` has had its say.
  void WalkWhenDone(MapRunner& runner, std::function<void()> before = {}) {
    runner.host().onCardDone = [this, &runner, before](const RecordedCall& call) {
      auto* info = static_cast<ExtParserInfo*>(runner.host().io()->lpExtParserInfo);
      if (info && call.file.find("In") == std::string::npos) {
        if (before) before();
        writer.Traverse(*info);
      }
      return call.file.find("In") != std::string::npos ? 1 : 0;
    };
  }
  std::vector<std::string> Told() const {
    std::vector<std::string> told;
    for (const TraversalEvent& e : writer.events) told.push_back(e.what + " " + e.name);
    return told;
  }

  TagParser parser;
  TagSerializer serializer;
  TagWriter writer;
};

// An element name that cannot be written in its type's character set is not handed on, neither as its UTF-16
// bytes nor as the name of the object told before it.
TEST(ParserBlock, AnElementNameWithoutAFormInItsSetIsNotHandedOn) {
  Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  const Item id = map.TextItem("Id");
  const Group order = map.Sequence("Order", {id}).External(2, "tags");
  const Card in = map.Input("In", order);
  const Item qty = map.TextItem("Qty").External(2);
  // A set whose converter the library does not have.
  const Group box = map.Sequence("Box", {qty}).External(0x102).Element("中文").In(static_cast<Charset>(119));
  const Group doc = map.Sequence("Doc", {box}).External(2);
  map.Output("Out", doc, {{box, {{qty, in[id]}}}});

  WalkedCard walked;
  MapRunner runner(map, walked.Options());
  walked.WalkWhenDone(runner);
  ASSERT_EQ(runner.Run({kOrder}).code, NEX_OK) << walked.parser.failure;
  EXPECT_EQ(walked.Told(), (std::vector<std::string>{"doc Doc", "start Doc", "start ", "start Qty",
                                                     "chars Qty", "end Qty", "end ", "end Doc", "/doc Doc"}));
}

// Bytes that cannot be read back end the run once the host has returned, but not the walk: a root item is
// told as the end of the document alone; an item in a group ends the walk of the group, whose end and the
// document's are still told.
TEST(ParserBlock, BytesThatCannotBeReadEndTheWalkOfTheirGroup) {
  for (const bool rootIsItem : {true, false}) {
    SCOPED_TRACE(rootIsItem);
    Map map;
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    const Item id = map.TextItem("Id");
    const Group order = map.Sequence("Order", {id}).External(2, "tags");
    const Card in = map.Input("In", order);
    // Longer than a page, so that it is read back from the host.
    const Expr text = Text(std::string(3000, 'x'));
    const Item alone = map.TextItem("Alone").External(2);
    const Item after = map.TextItem("After").External(2);
    if (rootIsItem) {
      map.Output("Single", alone, text);
    } else {
      map.Output("Single", map.Sequence("Doc", {alone, after}).External(2), {{alone, text}, {after, in[id]}});
    }
    map.Output("Next", map.TextItem("Next"), in[id]);

    WalkedCard walked;
    MapRunner runner(map, walked.Options());
    walked.WalkWhenDone(runner, [&runner] { runner.host().FailAll(HostCall::Read, "Single"); });
    const RunResult result = runner.Run({kOrder});
    EXPECT_EQ(result.code, NEX_READ_BACK_FAILED);
    const std::vector<std::string> told =
        rootIsItem ? std::vector<std::string>{"/doc Alone"}
                   : std::vector<std::string>{"doc Doc", "start Doc", "end Doc", "/doc Doc"};
    EXPECT_EQ(walked.Told(), told);
  }
}

}  // namespace
}  // namespace nexapi::test
