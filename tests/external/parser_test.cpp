// External parsers, run through the C interface with a host that sees only the public header: a document of
// tagged elements is parsed by the host through the callbacks and mapped by rules.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"
#include "support/tag_parser.h"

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
  // Freed with the run, the instance tells the family it used.
  EXPECT_EQ(parser.frees, std::vector<uint16_t>{NEX_PARSER_FREE});
}

TEST(ExternalParser, ADocumentTypeWithElementInformationIsSentAsTheSecondFamily) {
  TagParser parser;
  const RunResult result = Parse(Orders(0x102), parser);
  ASSERT_EQ(result.code, NEX_OK) << parser.failure;
  EXPECT_EQ(result.output(), "42|2|7|A1B2");
  ASSERT_EQ(parser.parses.size(), 1u);
  EXPECT_EQ(parser.parses[0].kind, NEX_EXIT_PARSE_ELEMENTS);
  EXPECT_EQ(parser.parses[0].command, NEX_PARSER_PARSE_ELEMENTS);
  EXPECT_EQ(parser.frees, std::vector<uint16_t>{NEX_PARSER_FREE_ELEMENTS});
}

TEST(ExternalParser, ACardOfAnExternalAdapterIsParsedAsAdapterData) {
  for (const uint8_t adapter : {32, 190, 200}) {
    SCOPED_TRACE(adapter);
    Orders orders;
    orders.in.Adapter(adapter);
    TagParser parser;
    const RunResult result = Parse(orders, parser);
    ASSERT_EQ(result.code, NEX_OK) << parser.failure;
    EXPECT_EQ(result.output(), "42|2|7|A1B2");
    ASSERT_EQ(parser.parses.size(), 1u);
    EXPECT_EQ(parser.parses[0].kind, NEX_EXIT_PARSE_ADAPTER);
    EXPECT_EQ(parser.parses[0].command, NEX_PARSER_PARSE_ADAPTER);
    EXPECT_EQ(parser.frees, std::vector<uint16_t>{NEX_PARSER_FREE_ELEMENTS});
  }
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

// What the parser asks of the map and of the card, once it has reported the document.
TEST(ExternalParser, TheParserReadsTheMapsTextsTheTypeTreeAndTheCard) {
  Orders orders;
  orders.sku.Element("Sku").Namespace("urn:x");
  orders.in.Namespaces("urn:x&p");
  const Item ka = orders.map.TextItem("KA"), kb = orders.map.TextItem("KB"), kc = orders.map.TextItem("KC");
  const Type partitioned = orders.map.Sequence("Kinds").Partitions({ka, kb, kc});
  TagParser parser;
  std::vector<std::string> texts;
  std::vector<int64_t> answers;
  parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
    const ParserCallbacks& fn = info.lpfn;
    PARSERCB* cb = &info.cb;
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    answers.push_back(fn.GetTypeName(cb, orders.order.number(), buffer, 5));  // fits: 5, NUL sixth
    texts.emplace_back(buffer, 7);
    answers.push_back(fn.GetTypeName(cb, orders.order.number(), buffer, 4));
    answers.push_back(IntError(cb));
    ClearError(cb);
    answers.push_back(fn.GetElementName(cb, orders.id.number(), buffer, 15));
    answers.push_back(IntError(cb));
    ClearError(cb);
    // The element information as the map holds it: the name, the URI and the data type, each counted.
    const int32_t element = fn.GetElementName(cb, orders.sku.number(), buffer, 15);
    if (element >= 0) texts.emplace_back(buffer, element + 1);
    if (fn.GetElementNamespace(cb, orders.sku.number(), buffer, 15) >= 0) texts.emplace_back(buffer);
    if (fn.GetNameSpacePairs(cb, info.lpCard, buffer, 15) >= 0) texts.emplace_back(buffer);

    // The components of the order, the occurrences of the current one, and the partitions of a type.
    // The parse has left an iteration under way; a type that is not a group stops it.
    answers.push_back(fn.GetFirstTypeComponent(cb, orders.id.number()));
    answers.push_back(fn.GetTypeComponentMinOccurance(cb, orders.order.number()));
    answers.push_back(fn.GetFirstTypeComponent(cb, orders.order.number()));
    answers.push_back(fn.GetNextTypeComponent(cb, orders.order.number()));
    answers.push_back(fn.GetTypeComponentMinOccurance(cb, orders.order.number()));
    answers.push_back(fn.GetTypeComponentMaxOccurance(cb, orders.order.number()));
    answers.push_back(fn.GetNextTypeComponent(cb, orders.order.number()));
    answers.push_back(fn.IsTypePartitioned(cb, partitioned.number()));
    answers.push_back(fn.GetFirstTypePartition(cb, partitioned.number()));
    answers.push_back(fn.GetNextTypePartition(cb, partitioned.number()));
    answers.push_back(fn.GetNextTypePartition(cb, partitioned.number()));
    answers.push_back(fn.GetNextTypePartition(cb, partitioned.number()));
    answers.push_back(fn.GetNextTypePartition(cb, partitioned.number()));
    answers.push_back(fn.DoesTypeHaveComponents(cb, orders.line.number()));
    answers.push_back(fn.DoesTypeHaveComponents(cb, orders.sku.number()));
    answers.push_back(fn.GetTypeDocType(cb, orders.order.number()));
    answers.push_back(fn.GetTypeImporterType(cb, orders.order.number()));

    // The card's data, from the parser's position, which the document has left at its end.
    const auto size = static_cast<int64_t>(std::strlen(kOrder));
    answers.push_back(fn.TellData(cb) == size);
    answers.push_back(fn.ReadData(cb, buffer, 4));
    answers.push_back(fn.SeekData(cb, 0, 3));
    answers.push_back(fn.TellData(cb) == size);
    answers.push_back(fn.SeekData(cb, 1, 0));
    answers.push_back(fn.ReadData(cb, buffer, 5));
    texts.emplace_back(buffer, 5);
    answers.push_back(fn.SeekData(cb, -2, 1));
    answers.push_back(fn.SeekData(cb, -5, 2) == size - 5);
    answers.push_back(fn.SeekData(cb, 1, 2));
    answers.push_back(fn.SeekData(cb, -1, 0));
  };
  const RunResult result = Parse(orders, parser, kOrder, {.trace = NEX_TRACE_VALIDATION});
  ASSERT_EQ(result.code, NEX_OK) << parser.failure << result.trace;
  const std::vector<std::string> expectedTexts = {
      std::string("Order\0#", 7), std::string("\0\x06\0S\0k\0u\0\0\0\0\0", 13), "urn:x", "urn:x&p", "Order"};
  EXPECT_EQ(texts, expectedTexts);
  const int64_t all = UINT32_MAX;
  const std::vector<int64_t> expected = {
      // type name in a buffer of 5 and of 4; no element information
      5, -1, NEX_PARSER_BUFFER_TOO_SMALL, -1, NEX_PARSER_NO_ELEMENT_INFO,
      // no iteration: no occurrences; id, then line, of 0 to any occurrences; none after it
      0, all, orders.id.number(), orders.line.number(), 0, 0, 0,
      // the partitions in order, then 0 and 0 again
      1, ka.number(), kb.number(), kc.number(), 0, 0, 1, 0, 2, 7,
      // at the end; whence 3 changes nothing; from the start, from the position and from the end
      1, 0, -1, 1, 1, 5, 4, 1, -1, -1};
  EXPECT_EQ(answers, expected);
}

// Calls that do not fit change nothing: the document is mapped as it was reported, and each call is refused
// with an error for the parser.
TEST(ExternalParser, AHostThatMisbehavesIsRefusedAndCorruptsNothing) {
  const Orders orders;
  const uint16_t line = orders.line.number(), sku = orders.sku.number();
  const struct {
    const char* name;
    std::function<int64_t(const ParserCallbacks&, PARSERCB*)> call;
    int64_t result;
    uint16_t error;
  } cases[] = {
      {"end of a group that is not open", [&](auto& fn, auto* cb) { return fn.EndObject(cb, line, 4, 1); }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"a type the map does not have", [](auto& fn, auto* cb) { return fn.BeginObject(cb, 999, 0); }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"type 0", [](auto& fn, auto* cb) { return fn.AddSimpleObject(cb, 0, 0, 1); }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"an item past the card's end",
       [&](auto& fn, auto* cb) { return fn.AddSimpleObject(cb, sku, 20, 100000); }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"an object that begins past the end",
       [&](auto& fn, auto* cb) { return fn.BeginObject(cb, sku, 5000); }, 0, NEX_PARSER_UNEXPECTED_OBJECT},
      {"content without its bytes",
       [](auto& fn, auto* cb) { return fn.SetActualContent(cb, nullptr, 5, 5, 0, 0) != nullptr; }, 0,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"the type tree of a type the map does not have",
       [](auto& fn, auto* cb) { return fn.GetTypeComponentMinOccurance(cb, 999); }, UINT32_MAX,
       NEX_PARSER_UNEXPECTED_OBJECT},
      {"a component index the host wrote over",
       [&](auto& fn, auto* cb) {
         fn.GetFirstTypeComponent(cb, line);
         cb->wCurComp = 60000;
         return fn.GetTypeComponentMaxOccurance(cb, line);
       },
       UINT32_MAX, NEX_PARSER_OK},
      {"a context of its own",
       [](auto& fn, auto* cb) {
         PARSERCB copy = *cb;
         return fn.AddSimpleObject(&copy, 1, 0, 1) + fn.TellData(nullptr);
       },
       -1, NEX_PARSER_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TagParser parser;
    int64_t result = -2;
    uint16_t error = 0;
    parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
      result = c.call(info.lpfn, &info.cb);
      error = IntError(&info.cb);
    };
    const RunResult run = Parse(orders, parser);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(run.code, NEX_OK) << parser.failure;
    EXPECT_EQ(run.output(), "42|2|7|A1B2");
  }
}

TEST(ExternalParser, AGroupLeftOpenIsTakenBack) {
  const Orders orders;
  TagParser parser;
  parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
    info.lpfn.BeginObject(&info.cb, orders.line.number(), 0);
    info.lpfn.AddSimpleObject(&info.cb, orders.sku.number(), 13, 2);
  };
  const RunResult result = Parse(orders, parser, kOrder, {.trace = NEX_TRACE_VALIDATION});
  EXPECT_NE(result.trace.find("External Parser returned Error"), std::string::npos);
  // Nothing of the open group is left: the rules see the document as the parser had reported it.
  EXPECT_EQ(result.output(), "42|2|7|A1B2");
}

TEST(ExternalParser, ARepliedErrorIsTracedButNotFatal) {
  const struct {
    int32_t code;
    std::string text;
    size_t traced;  // characters of the text in the trace
  } cases[] = {
      {5, "bad attribute", 13},
      {5, std::string(400, 'x'), 364},  // no NUL in the block: read no further than it
      {0, "ignored", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.traced);
    TagParser parser;
    parser.parseReply = c.code;
    parser.errorText = c.text;
    const RunResult result = Parse(Orders(), parser, kOrder, {.trace = NEX_TRACE_VALIDATION});
    EXPECT_EQ(result.code, NEX_OK);
    EXPECT_EQ(result.output(), "42|2|7|A1B2");
    const size_t at = result.trace.find("External Parser returned Error:");
    ASSERT_EQ(at != std::string::npos, c.traced != 0) << result.trace;
    if (c.traced != 0) {
      const std::string shown = c.text.substr(0, c.traced);
      const size_t text = result.trace.find("(" + shown.substr(0, 5), at);
      ASSERT_NE(text, std::string::npos);
      // The trace writer may cut the line further, but never shows more than the host gave.
      const size_t close = result.trace.find(")", text);
      EXPECT_LE(close - text - 1, c.traced);
      EXPECT_EQ(result.trace.compare(text + 1, close - text - 1, shown, 0, close - text - 1), 0);
    }
  }
}

// A callback that meets an error that ends the run returns to the host, which goes on; the run ends only
// once the host has returned.
TEST(ExternalParser, AFatalErrorInACallbackDoesNotUnwindThroughTheHost) {
  const Orders orders;
  TagParser parser;
  std::vector<int64_t> seen;
  parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
    // Content that no memory can hold.
    seen.push_back(info.lpfn.SetActualContent(&info.cb, "x", 1, UINT32_MAX - 8, 0, 0) != nullptr);
    seen.push_back(info.lpfn.TellData(&info.cb));
    seen.push_back(info.lpfn.AddSimpleObject(&info.cb, orders.sku.number(), 13, 2));
  };
  const RunResult result = Parse(orders, parser);
  EXPECT_EQ(result.code, NEX_OUT_OF_MEMORY);
  EXPECT_EQ(seen, (std::vector<int64_t>{0, -1, 0}));
}

TEST(ExternalParser, AnObjectFoundByTheEngineIsCheckedByTheParserOfItsType) {
  for (const int32_t reply : {0, 1, -1}) {
    SCOPED_TRACE(reply);
    Map map;
    const Item word = map.TextItem("Word").External(1, "check");
    const Card in = map.Input("In", map.Delimited("Words", ",", {Many(word)})).ObjectCheck(1);
    const Item count = map.TextItem("Count");
    map.Output("Out", count, Count(in[word]));
    TagParser parser;
    parser.checkReply = reply;
    RunOptions options;
    options.onExit = parser.Proc();
    options.trace = NEX_TRACE_VALIDATION;
    const RunResult result = RunMap(map, {"abcdefghij,xy"}, options);
    ASSERT_EQ(parser.parses.size(), 2u);
    ASSERT_EQ(parser.parses.size(), 2u);
    const ParseSeen& first = parser.parses[0];
    EXPECT_EQ(first.kind, NEX_EXIT_PARSER);
    EXPECT_EQ(first.command, NEX_PARSER_CHECK);
    EXPECT_EQ(first.commandText, "check");
    // The object's 10 bytes, then 256 zero bytes.
    EXPECT_EQ(first.checked, "abcdefghij" + std::string(256, '\0'));
    // A refusal makes the words invalid, and with them the card.
    if (reply >= 0) {
      EXPECT_EQ(result.code, NEX_OK);
      EXPECT_EQ(result.output(), "2");
    } else {
      EXPECT_NE(result.trace.find("is INVALID data of TYPE"), std::string::npos) << result.trace;
      EXPECT_NE(result.code, NEX_OK);
    }
  }
}

TEST(ExternalParser, RulesReadTheActualContentThatTheParserGives) {
  TagParser parser;
  parser.contentOf["Sku"] = "Z-9";
  const RunResult result = Parse(Orders(), parser);
  ASSERT_EQ(result.code, NEX_OK) << parser.failure;
  EXPECT_EQ(result.output(), "42|2|7|Z-9Z-9");

  // A length beyond the record's room keeps what the room holds.
  parser.writtenLength = 100000;
  EXPECT_EQ(Parse(Orders(), parser).output(), "42|2|7|Z-9Z-9");
}

TEST(ExternalParser, ContentValidatedAtOnceIsRecordedByTheEngine) {
  const struct {
    const char* qty;
    const char* output;
  } cases[] = {
      {"9", "42|2|18|A1B2"},
      {"x", "42|2|0|A1B2"},  // no number: the quantities are invalid, and do not add up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty);
    TagParser parser;
    parser.contentOf["Qty"] = c.qty;
    parser.validateContent = true;
    const RunResult result = Parse(Orders(), parser);
    EXPECT_EQ(result.output(), c.output) << parser.failure;
  }
}

// GETXMLCARDERROR hands the first byte of its argument to the parser of the family last parsed.
TEST(ExternalParser, TheCardErrorTextComesFromTheParserOfTheFamilyLastParsed) {
  for (const uint16_t docType : {2, 0x102}) {
    SCOPED_TRACE(docType);
    Orders orders(docType);
    const Item text = orders.map.TextItem("Error");
    orders.map.Output("Errors", text, Call(Op::GETXMLCARDERROR, Text("1")));
    TagParser parser;
    const RunResult result = Parse(orders, parser);
    ASSERT_EQ(result.code, NEX_OK) << parser.failure;
    EXPECT_EQ(result.output(1), "card 49 error");
    EXPECT_EQ(parser.cardErrors,
              std::vector<uint16_t>{docType == 2 ? uint16_t{NEX_PARSER_CARD_ERROR}
                                                 : uint16_t{NEX_PARSER_CARD_ERROR_ELEMENTS}});
    // Asking for it uses no family up: only the parse's is freed.
    EXPECT_EQ(parser.frees.size(), 1u);
  }
}

// While the parser answers GETXMLCARDERROR, a callback that meets an error that ends the run returns to it
// too; the run ends once the host has returned.
TEST(ExternalParser, AFatalErrorWhileAskedForACardErrorDoesNotUnwindThroughTheHost) {
  Orders orders;
  orders.map.Output("Errors", orders.map.TextItem("Error"), Call(Op::GETXMLCARDERROR, Text("1")));
  TagParser parser;
  std::vector<int64_t> seen;
  parser.onCardError = [&](ExtParserInfo& info) {
    seen.push_back(info.lpfn.SetActualContent(&info.cb, "x", 1, UINT32_MAX - 8, 0, 0) != nullptr);
    seen.push_back(info.lpfn.TellData(&info.cb));
  };
  const RunResult result = Parse(orders, parser);
  EXPECT_EQ(result.code, NEX_OUT_OF_MEMORY);
  EXPECT_EQ(seen, (std::vector<int64_t>{0, -1}));
}

// A card longer than the window: once the parser has read to its end, a seek back to the start must read
// the card's first bytes again, not end of data.
TEST(ExternalParser, ReadingAgainFromTheStartOfALongCardRefillsTheWindow) {
  const Orders orders;
  TagParser parser;
  const std::string input = kOrder + std::string(5000, ' ');
  std::string again;
  int64_t total = 0;
  parser.afterParse = [&](ExtParserInfo& info, ParseSeen&) {
    const ParserCallbacks& fn = info.lpfn;
    PARSERCB* cb = &info.cb;
    char buffer[700];
    fn.SeekData(cb, 0, 0);
    for (int64_t got; (got = fn.ReadData(cb, buffer, sizeof buffer)) > 0;) total += got;
    EXPECT_EQ(fn.SeekData(cb, 0, 0), 0);
    const int64_t got = fn.ReadData(cb, buffer, 7);
    if (got > 0) again.assign(buffer, static_cast<size_t>(got));
  };
  Parse(orders, parser, input, {.pageSize = 256});
  EXPECT_EQ(total, static_cast<int64_t>(input.size()));
  EXPECT_EQ(again, input.substr(0, 7));
}

}  // namespace
}  // namespace nexapi::test
