// External parsers, run through the C interface with a host that sees only the public header: a document of
// tagged elements is parsed by the host through the callbacks and mapped by rules.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "external/tag_parser.h"
#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

constexpr char kOrder[] =
    "<Order><Id>42</Id><Line><Sku>A1</Sku><Qty>3</Qty></Line><Line><Sku>B2</Sku><Qty>4</Qty></Line></Order>";

// An order of lines, parsed by the host, and an output row of the order's id, its count of lines, the sum of
// their quantities and their skus.
struct Orders {
  explicit Orders(uint16_t docType = 2, std::vector<Literal> skus = {}, bool qtyOverThree = false) {
    map.Flag(mapbuilder::MapFlag::LiteralsCarryCharset);
    if (!skus.empty()) sku = sku.OneOf(skus);
    line = map.Sequence("Line",
                        {sku, qtyOverThree ? Component(qty).Where(Gt(Ref(qty), Int(3))) : Component(qty)});
    order = map.Sequence("Order", {id, Many(line)}).External(docType, "tags -strict", 7);
    in = map.Input("In", order);
    const Item w0 = map.TextItem("W0"), w1 = map.TextItem("W1"), w2 = map.TextItem("W2"),
               w3 = map.TextItem("W3");
    map.Output(
        "Out", map.Delimited("Row", "|", {w0, w1, w2, w3}),
        {{w0, in[id]}, {w1, Count(in[line])}, {w2, Sum(in[line][qty])}, {w3, SeriesToText(in[line][sku])}});
  }

  Map map;
  Item id = map.NumberItem("Id");
  Item sku = map.TextItem("Sku");
  Item qty = map.NumberItem("Qty");
  Group line = map.Sequence("Line");
  Group order = map.Sequence("Order");
  Card in = Card(nullptr);
};

RunResult Parse(const Orders& orders, TagParser& parser, const std::string& input = kOrder,
                RunOptions options = {}) {
  options.onExit = parser.Proc();
  return RunMap(orders.map, {input}, options);
}

TEST(ExternalParser, ParsesATaggedDocumentThroughTheCallbacksSoThatRulesMapIt) {
  const Orders orders;
  TagParser parser;
  const RunResult result = Parse(orders, parser);
  ASSERT_EQ(result.code, NEX_OK) << parser.failure;
  EXPECT_EQ(result.output(), "42|2|7|A1B2");

  ASSERT_EQ(parser.parses.size(), 1u);
  const ParseSeen& seen = parser.parses[0];
  EXPECT_EQ(seen.kind, NEX_EXIT_PARSER);
  EXPECT_EQ(seen.command, NEX_PARSER_PARSE);
  EXPECT_EQ(seen.commandText, "tags -strict");
  EXPECT_EQ(seen.parseType, orders.order.number());
  EXPECT_EQ(seen.docType, 2);
  EXPECT_EQ(seen.importerType, 7);
  EXPECT_EQ(seen.start, 0u);
  EXPECT_FALSE(seen.mapFile.empty());
  // Begin of the order (its type), the id, two lines of begin, two items and end, and the end of the order.
  const std::vector<int64_t> expected = {
      orders.order.number(), 1, orders.line.number(), 1, 1, 1, orders.line.number(), 1, 1, 1, 1};
  EXPECT_EQ(seen.results, expected);
}

TEST(ExternalParser, ADocumentTypeWithElementInformationIsSentAsTheSecondFamily) {
  TagParser parser;
  const RunResult result = Parse(Orders(0x102), parser);
  ASSERT_EQ(result.code, NEX_OK) << parser.failure;
  EXPECT_EQ(result.output(), "42|2|7|A1B2");
  ASSERT_EQ(parser.parses.size(), 1u);
  EXPECT_EQ(parser.parses[0].kind, NEX_EXIT_PARSE_ELEMENTS);
  EXPECT_EQ(parser.parses[0].command, NEX_PARSER_PARSE_ELEMENTS);
}

TEST(ExternalParser, TheCardsOverrideReplacesTheArgumentsOfTheCommand) {
  const struct {
    const char* text;
    const char* override;
    const char* sent;
  } cases[] = {
      {"tags -strict", "-loose", "tags -loose"},
      {"tags", "other", "other"},  // no arguments: the override is the whole command
      {"tags ", "other", "other"},
      {"tags -strict", "", "tags -strict"},
      {"", "ignored", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Orders orders;
    orders.order.External(2, c.text);
    TagParser parser;
    RunOptions options;
    options.overrides = [&](std::vector<CardInfo>& cards) {
      std::snprintf(cards[0].szParserCmd, sizeof cards[0].szParserCmd, "%s", c.override);
    };
    ASSERT_EQ(Parse(orders, parser, kOrder, options).code, NEX_OK) << parser.failure;
    ASSERT_EQ(parser.parses.size(), 1u);
    EXPECT_EQ(parser.parses[0].commandText, c.sent);
  }
}

TEST(ExternalParser, ItemsAreTestedAgainstTheirRestrictionLists) {
  const std::string input = "<Order><Id>1</Id><Line><Sku>C3</Sku><Qty>1</Qty></Line></Order>";
  const struct {
    uint8_t ignore;
    const char* message;  // in the trace, or null for none
  } cases[] = {
      {0, "not in RESTRICTION LIST of TYPE"},
      {NEX_IGNORE_RESTRICTION_FAULTS, "Warning: data at offset"},
      {NEX_IGNORE_RESTRICTIONS, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ignore);
    TagParser parser;
    const RunResult result =
        Parse(Orders(2, {"A1", "B2"}), parser, input, {.trace = NEX_TRACE_VALIDATION, .ignore = c.ignore});
    EXPECT_EQ(result.trace.find("RESTRICTION LIST") != std::string::npos, c.message != nullptr);
    if (c.message) {
      EXPECT_NE(result.trace.find(c.message), std::string::npos) << result.trace;
    }
    // The sku that is not a member is kept as invalid, unless that is only a warning.
    EXPECT_EQ(result.output(), c.ignore == 0 ? "1|1|1|" : "1|1|1|C3");
  }
}

TEST(ExternalParser, AFailedComponentRuleFailsTheObjectAndItsGroup) {
  const Orders ruled(2, {}, true);
  TagParser parser;
  const RunResult result = Parse(ruled, parser, kOrder, {.trace = NEX_TRACE_VALIDATION});
  EXPECT_NE(result.trace.find("failed COMPONENT RULE test"), std::string::npos) << result.trace;
  ASSERT_EQ(parser.parses.size(), 1u);
  // The first quantity, 3, fails; so does its line. The second line holds.
  const std::vector<int64_t> expected = {
      ruled.order.number(), 1, ruled.line.number(), 1, 0, 1, ruled.line.number(), 1, 1, 1, 1};
  EXPECT_EQ(parser.parses[0].results, expected);
  EXPECT_EQ(result.output(), "42|1|4|B2");
}

}  // namespace
}  // namespace nexapi::test
