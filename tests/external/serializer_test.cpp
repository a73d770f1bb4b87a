// External serializers, run through the C interface with a host that sees only the public header: a tagged
// document is parsed by the host, mapped by rules and written again with the host's markup.
#include <optional>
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

constexpr char kOrder[] =
    "<Order><Id>42</Id><Line><Sku>A1</Sku><Qty>3</Qty></Line><Line><Sku>B&amp;2</Sku><Qty>4</Qty></Line>"
    "</Order>";

// The order of the parser's tests, and a summary of it written by the serializer.
struct Summary {
  explicit Summary(uint16_t docType = 2) {
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    line = map.Sequence("Line", {sku, qty});
    order = map.Sequence("Order", {id, Many(line)}).External(2, "tags");
    in = map.Input("In", order);
    // The second family is that of types with element information; the first tags by type name.
    const bool elements = docType & 0x100;
    outId = outId.External(docType);
    summary = map.Sequence("Summary", {outId, lines, note}).External(docType);
    lines = lines.External(docType);
    note = note.External(docType);
    if (elements) {
      outId = outId.Element("OrderId");
      summary = summary.Element("Summary");
      lines = lines.Element("Lines");
      note = note.Element("Note");
    }
    out = map.Output("Out", summary,
                     {{outId, in[id]}, {lines, Count(in[line])}, {note, Text("Fish & <Chips>")}});
  }

  Map map;
  Item id = map.NumberItem("Id");
  Item sku = map.TextItem("Sku");
  Item qty = map.NumberItem("Qty");
  Group line = map.Sequence("Line");
  Group order = map.Sequence("Order");
  Card in = Card(nullptr);
  Item outId = map.NumberItem("Id");
  Item lines = map.NumberItem("Lines");
  Item note = map.TextItem("Note");
  Group summary = map.Sequence("Summary");
  Card out = Card(nullptr);
};

struct Host {
  RunOptions Options(RunOptions options = {}) {
    options.onExit = ServeBoth(parser, serializer);
    return options;
  }

  TagParser parser;
  TagSerializer serializer;
};

constexpr char kSummary[] =
    "<Summary><OrderId>42</OrderId><Lines>2</Lines><Note>Fish &amp; &lt;Chips></Note></Summary>";

constexpr char kByTypeName[] =
    "<Summary><Id>42</Id><Lines>2</Lines><Note>Fish &amp; &lt;Chips></Note></Summary>";

std::vector<uint16_t> Commands(const TagSerializer& serializer) {
  std::vector<uint16_t> commands;
  for (const SerializeSeen& seen : serializer.seen) commands.push_back(seen.command);
  return commands;
}

// The family follows the document type; each family used is told when the instance goes away.
TEST(ExternalSerializer, WritesTheMappedDocumentWithTheMarkupOfItsItemsAndGroups) {
  for (const uint16_t docType : {2, 0x102}) {
    SCOPED_TRACE(docType);
    const Summary summary(docType);
    Host host;
    const RunResult result = RunMap(summary.map, {kOrder}, host.Options());
    ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
    EXPECT_EQ(result.output(), docType == 2 ? kByTypeName : kSummary);

    const bool second = docType & 0x100;
    const uint16_t begin = second ? NEX_PARSER_BEGIN_GROUP_ELEMENTS : NEX_PARSER_BEGIN_GROUP;
    const uint16_t item = second ? NEX_PARSER_ITEM_ELEMENTS : NEX_PARSER_ITEM;
    const uint16_t end = second ? NEX_PARSER_END_GROUP_ELEMENTS : NEX_PARSER_END_GROUP;
    EXPECT_EQ(Commands(host.serializer), (std::vector<uint16_t>{begin, item, item, item, end}));
    const std::vector<SerializeSeen>& seen = host.serializer.seen;
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].type, summary.summary.number());
    // The first component is written by a serializer too: the group is not nested.
    EXPECT_EQ(seen[0].flag, 0);
    EXPECT_EQ(seen[1].text, "42");
    // Only text items may be replaced, with room for twice their text.
    EXPECT_EQ(seen[1].workRoom, 0u);
    EXPECT_EQ(seen[3].text, "Fish & <Chips>");
    EXPECT_EQ(seen[3].workRoom, 28u);
    const std::vector<uint16_t> frees = second
                                            ? std::vector<uint16_t>{NEX_PARSER_FREE, NEX_PARSER_FREE_ELEMENTS}
                                            : std::vector<uint16_t>{NEX_PARSER_FREE};
    EXPECT_EQ(host.parser.frees, frees);
  }
}

// Whatever lengths the host hands back, no more is taken than the room it had; the run goes on.
TEST(ExternalSerializer, LengthsBeyondTheRoomAreCutToIt) {
  const Summary summary;
  Host host;
  host.serializer.lengthReply = 0xFFFFFFFFu;
  const RunResult result = RunMap(summary.map, {kOrder}, host.Options());
  ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
  const std::string& out = result.output();
  // Five markups of the whole buffer; the items' texts no longer than they were, or than their work room.
  EXPECT_GE(out.size(), 8 * size_t{NEX_PARSER_BUFFER_SIZE});
  EXPECT_LE(out.size(), 8 * size_t{NEX_PARSER_BUFFER_SIZE} + 2 + 1 + 28);
  EXPECT_EQ(out.substr(0, 9), "<Summary>");
  EXPECT_NE(out.find("42"), std::string::npos);
  EXPECT_NE(out.find("Fish &amp; &lt;Chips>"), std::string::npos);
}

TEST(ExternalSerializer, WhatTheSerializerLeavesOutIsNotWritten) {
  const struct {
    const char* name;
    bool noGroupBegin;
    std::optional<uint32_t> lengths;
    const char* expected;
  } cases[] = {
      {"no begin markup for the group", true, std::nullopt,
       "<Id>42</Id><Lines>2</Lines><Note>Fish &amp; &lt;Chips></Note></Summary>"},
      // A number keeps its text; a text item is cut to the length that the serializer gives back.
      {"no markup and no text", false, 0u, "422"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Summary summary;
    Host host;
    host.serializer.noGroupBegin = c.noGroupBegin;
    host.serializer.lengthReply = c.lengths;
    const RunResult result = RunMap(summary.map, {kOrder}, host.Options());
    ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
    EXPECT_EQ(result.output(), c.expected);
  }
}

// An error of the serializer is traced with its text and is not fatal: its markup is still written.
TEST(ExternalSerializer, ARepliedErrorIsTracedAndTheOutputKept) {
  for (const int32_t reply : {-3, 5}) {
    SCOPED_TRACE(reply);
    const Summary summary;
    Host host;
    host.serializer.reply = reply;
    host.serializer.errorText = "tag refused";
    RunOptions options;
    options.trace = NEX_TRACE_MAPPING;
    const RunResult result = RunMap(summary.map, {kOrder}, host.Options(options));
    ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
    EXPECT_EQ(result.output(), kByTypeName);
    EXPECT_NE(result.trace.find("External Parser returned Error"), std::string::npos) << result.trace;
    EXPECT_NE(result.trace.find("tag refused"), std::string::npos);
  }
}

// Without an ExitProc nothing is sent and no markup written: the values alone are.
TEST(ExternalSerializer, WithoutAnExitTheValuesAreWrittenWithoutMarkup) {
  Map map;
  map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
  const Item word = map.TextItem("In");
  map.Input("In", word);
  const Item a = map.TextItem("A").External(2);
  const Item b = map.TextItem("B").External(2);
  const Group row = map.Sequence("Row", {a, b}).External(2);
  map.Output("Out", row, {{a, Text("x")}, {b, Text("y")}});
  std::vector<std::string> texts;
  RunOptions options;
  options.onStatus = [&texts](const char* text, const RUNSTATUS&) {
    if (text != nullptr) texts.emplace_back(text);
    return true;
  };
  const RunResult result = RunMap(map, {"in"}, options);
  ASSERT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "xy");
  EXPECT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "Exit not implemented");
}

// PACKAGE asks for the markup around an existing object and wraps the object's text in it.
TEST(ExternalSerializer, PackageWrapsAnObjectInItsMarkup) {
  Summary summary;
  // A document type whose objects a serializer can wrap.
  summary.id.External(3);
  const Item packed = summary.map.TextItem("Packed");
  summary.map.Output("Pack", packed, Package(summary.in[summary.id]));
  Host host;
  const RunResult result = RunMap(summary.map, {kOrder}, host.Options());
  ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
  EXPECT_EQ(result.output(1), "<Id>42</Id>");
  ASSERT_FALSE(host.serializer.seen.empty());
  const SerializeSeen& seen = host.serializer.seen.back();
  EXPECT_EQ(seen.command, NEX_PARSER_MARKUP);
  EXPECT_EQ(seen.type, summary.id.number());
  EXPECT_EQ(seen.flag, 1);
  EXPECT_TRUE(seen.hasCardMark);
}

// A group of document type 3 written as an empty element in its card ends in the "/>" that follows it there,
// whatever end markup the serializer gives; one of document type 4 takes the serializer's.
TEST(ExternalSerializer, PackageOfAnEmptyElementEndsInItsClosingMark) {
  for (const uint16_t docType : {3, 4}) {
    SCOPED_TRACE(docType);
    Map map;
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    const Item id = map.NumberItem("Id");
    const Item tag = map.TextItem("Tag");
    const Group box = map.Sequence("Box", {Optional(tag)}).External(docType);
    const Group order = map.Sequence("Order", {id, box}).External(2, "tags");
    const Card in = map.Input("In", order);
    const Item packed = map.TextItem("Packed");
    map.Output("Pack", packed, Package(in[box]));
    Host host;
    const RunResult result = RunMap(map, {"<Order><Id>42</Id><Box/></Order>"}, host.Options());
    ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
    ASSERT_FALSE(host.serializer.seen.empty());
    EXPECT_EQ(host.serializer.seen.back().command, NEX_PARSER_MARKUP);
    // The object is "<Box"; the card is widened by the begin markup "<Box>" ahead of it and by the end
    // markup behind it: "/>" of 2 bytes, or the serializer's "</Box>" of 6.
    EXPECT_EQ(result.output(), docType == 3 ? "</Id><Box/>" : "</Id><Box/></Or");
  }
}

// A document whose serializer writes nothing itself: once the card is built, it has the engine walk it.
struct Walked {
  Walked() {
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    line = map.Sequence("Line", {sku, qty});
    order = map.Sequence("Order", {id, Many(line)}).External(2, "tags");
    in = map.Input("In", order);
    doc = map.Sequence("Doc", {Many(outQty), price, count, day, time, stamp, shortDay, note})
              .External(2)
              .Namespace("urn:b");
    const Expr moment = ToDateTime(Text("20240131130501"), None());
    out = map.Output("Out", doc,
                     {{outQty, in[line][qty]},
                      {price, Text("12.25")},
                      {count, Count(in[line])},
                      {day, moment},
                      {time, moment},
                      {stamp, moment},
                      {shortDay, moment},
                      {note, Text("fish & chips")}})
              .Namespaces("urn:a&pp urn:b&q");
  }

  Map map;
  Item id = map.NumberItem("Id");
  Item sku = map.TextItem("Sku");
  Item qty = map.NumberItem("Qty");
  Group line = map.Sequence("Line");
  Group order = map.Sequence("Order");
  Card in = Card(nullptr);
  Item outQty = map.NumberItem("Qty").Namespace("urn:a");
  Item price = map.NumberItem("Price").Namespace("urn:b");
  Item count = map.NumberItem("Count").Namespace("urn:c");
  // A URI that begins with one of the list is not that one.
  Item day = map.DateItem("Day", {date::CCYY, date::MM, date::DD}).Namespace("urn:ab");
  Item time = map.DateItem("Time", {date::HH24, date::MI, date::SS});
  Item stamp = map.DateItem("Stamp", {date::CCYY, date::MM, date::DD, " ", date::HH24, date::MI, date::SS});
  Item shortDay = map.DateItem("Short", {date::YY, date::MM, date::DD});
  Item note = map.TextItem("Note").External(0x102).Element("Remark", "urn:b", "17").Namespace("urn:b");
  Group doc = map.Sequence("Doc");
  Card out = Card(nullptr);
};

// As the host answers by default: the input has been consumed, the outputs are taken.
int32_t CardDoneReply(const RecordedCall& call) { return call.file.find("In") != std::string::npos ? 1 : 0; }

// The card is walked from the host's notice that it is done, when its root has been recorded.
struct WalkingHost {
  explicit WalkingHost(const Walked& walked) : runner(walked.map, Options()) {
    runner.host().onCardDone = [this](const RecordedCall& call) {
      if (auto* info = static_cast<ExtParserInfo*>(runner.host().io()->lpExtParserInfo); info && call.flag) {
        writer.Traverse(*info);
        documents.push_back(writer.document);
      }
      return CardDoneReply(call);
    };
  }
  RunOptions Options() {
    RunOptions options;
    options.onExit = ServeBoth(parser, serializer);
    return options;
  }

  TagParser parser;
  TagSerializer serializer;
  TagWriter writer;
  std::vector<std::string> documents;
  MapRunner runner;
};

TEST(OutputTraversal, WalksTheBuiltCardAsADocument) {
  const Walked walked;
  WalkingHost host(walked);
  const RunResult result = host.runner.Run({kOrder});
  ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
  ASSERT_FALSE(host.documents.empty());
  EXPECT_EQ(
      host.documents.back(),
      "<q:Doc><pp:Qty>3</pp:Qty><pp:Qty>4</pp:Qty><q:Price>12.25</q:Price><Count>2</Count>"
      "<Day>2024-01-31</Day><Time>13:05:01</Time><Stamp>2024-01-31 13:05:01</Stamp><Short>24-01-31</Short>"
      "<q:Remark>fish &amp; chips</q:Remark></q:Doc>");

  // Of each object: its start, its characters and its end; the root's before and after all of them.
  const struct {
    const char* name;
    uint8_t kind;
    uint32_t occurrence;
    const char* prefix;
    const char* uri;
    uint8_t xsd;
    const char* chars;
  } expected[] = {
      {"Qty", NEX_XDS_INTEGER, 1, "pp", "urn:a", 0, "3"},
      {"Qty", NEX_XDS_INTEGER, 2, "pp", "urn:a", 0, "4"},
      {"Price", NEX_XDS_DECIMAL, 1, "q", "urn:b", 0, "12.25"},
      {"Count", NEX_XDS_INTEGER, 1, "", "urn:c", 0, "2"},
      {"Day", NEX_XDS_DATE, 1, "", "urn:ab", 0, "2024-01-31"},
      {"Time", NEX_XDS_TIME, 1, "", "(none)", 0, "13:05:01"},
      {"Stamp", NEX_XDS_DATE_TIME, 1, "", "(none)", 0, "2024-01-31 13:05:01"},
      {"Short", NEX_XDS_DATE, 1, "", "(none)", 0, "24-01-31"},
      {"Remark", NEX_XDS_TEXT, 1, "q", "urn:b", 17, "fish &amp; chips"},
  };
  const std::vector<TraversalEvent>& events = host.writer.events;
  ASSERT_EQ(events.size(), 4 + 3 * std::size(expected));
  EXPECT_EQ(events[0].what, "doc");
  EXPECT_EQ(events[1].what, "start");
  for (const TraversalEvent* root : {&events[0], &events[1], &events[events.size() - 2], &events.back()}) {
    EXPECT_EQ(root->name, "Doc");
    EXPECT_EQ(root->isGroup, 1u);
    EXPECT_EQ(root->valueKind, NEX_XDS_OTHER);
    EXPECT_EQ(root->level, 0u);
    EXPECT_EQ(root->prefix, "q");
  }
  EXPECT_EQ(events.back().what, "/doc");
  const std::string& card = result.output();
  for (size_t i = 0; i < std::size(expected); ++i) {
    const auto& want = expected[i];
    SCOPED_TRACE(want.name);
    const std::string whats[] = {"start", "chars", "end"};
    for (size_t j = 0; j < 3; ++j) {
      const TraversalEvent& e = events[2 + 3 * i + j];
      EXPECT_EQ(e.what, whats[j]);
      EXPECT_EQ(e.name, want.name);
      EXPECT_EQ(e.isGroup, 0u);
      EXPECT_EQ(e.level, 1u);
      EXPECT_EQ(e.valueKind, want.kind);
      EXPECT_EQ(e.occurrence, want.occurrence);
      EXPECT_EQ(e.prefix, want.prefix);  // with no byte of a longer prefix before it left behind
      EXPECT_EQ(e.uri, want.uri);
      EXPECT_EQ(e.xsdType, want.xsd);
    }
    const TraversalEvent& chars = events[2 + 3 * i + 1];
    EXPECT_EQ(chars.chars, want.chars);
    // Where the item lies in the card that was written.
    if (want.kind != NEX_XDS_DATE && want.kind != NEX_XDS_TIME && want.kind != NEX_XDS_DATE_TIME) {
      EXPECT_EQ(card.substr(chars.offset, chars.chars.size()), want.chars);
    }
  }
}

// A card whose root has not been recorded yet, and a serializer that declines, get the document's start and
// end only; so does a card whose root is an item, around that item.
TEST(OutputTraversal, WhatIsToldOfACardThatCannotBeWalked) {
  {
    SCOPED_TRACE("while the card is built");
    const Walked walked;
    WalkingHost host(walked);
    host.serializer.onEndGroup = [&host](ExtParserInfo& info) { host.writer.Traverse(info); };
    host.runner.host().onCardDone = [](const RecordedCall& call) { return CardDoneReply(call); };
    ASSERT_EQ(host.runner.Run({kOrder}).code, NEX_OK);
    ASSERT_EQ(host.writer.events.size(), 2u);
    EXPECT_EQ(host.writer.events[0].what, "doc");
    EXPECT_EQ(host.writer.events[0].name, "Doc");
    EXPECT_EQ(host.writer.events[1].what, "/doc");
  }
  {
    SCOPED_TRACE("declined");
    const Walked walked;
    WalkingHost host(walked);
    host.writer.startReply = 0;
    ASSERT_EQ(host.runner.Run({kOrder}).code, NEX_OK);
    ASSERT_EQ(host.writer.events.size(), 2u);
    EXPECT_EQ(host.writer.events[1].what, "/doc");
  }
  {
    SCOPED_TRACE("an item as the root");
    Walked walked;
    const Item alone = walked.map.TextItem("Alone").External(2);
    walked.map.Output("Single", alone, Text("solo"));
    WalkingHost host(walked);
    ASSERT_EQ(host.runner.Run({kOrder}).code, NEX_OK);
    std::vector<std::string> whats;
    for (const TraversalEvent& e : host.writer.events) whats.push_back(e.what + " " + e.name);
    EXPECT_EQ(whats, (std::vector<std::string>{"doc Alone", "start Alone", "chars Alone", "end Alone",
                                               "/doc Alone"}));
    EXPECT_EQ(host.writer.events[2].chars, "solo");
    EXPECT_EQ(host.writer.events[2].valueKind, NEX_XDS_TEXT);
  }
}

// The walk that the card-done notice has, and a writer that it starts from inside the walk.
TRAVCB* (*gTraverse)(TRAVCB*) = nullptr;
TagWriter* gInner = nullptr;

// A host that calls the walk wrongly gets its block back and nothing else happens.
TEST(OutputTraversal, AMisusedWalkIsRefused) {
  const Walked walked;
  WalkingHost host(walked);
  TagWriter inner;
  gInner = &inner;
  host.runner.host().onCardDone = [&](const RecordedCall& call) {
    if (auto* info = static_cast<ExtParserInfo*>(host.runner.host().io()->lpExtParserInfo);
        info && call.flag) {
      gTraverse = info->lpfn.TraverseOutput;
      EXPECT_EQ(gTraverse(nullptr), nullptr);
      TRAVCB empty{};
      EXPECT_EQ(gTraverse(&empty), &empty);  // no instance
      empty.lpIS = info->lpIS;
      EXPECT_EQ(gTraverse(&empty), &empty);  // no callbacks: walked, nothing told
      // A walk started from inside a walk is refused.
      host.writer.EndDocument = [](TRAVCB* cb, XDSTypeInfo*) {
        gInner->lpIS = cb->lpIS;
        EXPECT_EQ(gTraverse(gInner), gInner);
      };
      host.writer.Traverse(*info);
    }
    return CardDoneReply(call);
  };
  ASSERT_EQ(host.runner.Run({kOrder}).code, NEX_OK);
  EXPECT_FALSE(host.writer.events.empty());
  EXPECT_TRUE(inner.events.empty());
}

}  // namespace
}  // namespace nexapi::test
