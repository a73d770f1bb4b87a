// External serializers, run through the C interface with a host that sees only the public header: a tagged
// document is parsed by the host, mapped by rules and written again with the host's markup.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/tag_parser.h"
#include "external/tag_serializer.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"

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
    options.onExit = [this](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
      if (serializer.Take(parms)) return 1;
      return parser.Proc()(kind, text1, text2, parms);
    };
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

}  // namespace
}  // namespace nexapi::test
