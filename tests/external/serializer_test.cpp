// External serializers, run through the C interface with a host that sees only the public header: a tagged
// document is parsed by the host, mapped by rules and written again with the host's markup.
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
    outId = outId.External(docType).Element("OrderId");
    summary = map.Sequence("Summary", {outId, lines, note}).External(docType);
    lines = lines.External(docType);
    note = note.External(docType);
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

TEST(ExternalSerializer, WritesTheMappedDocumentWithTheMarkupOfItsItemsAndGroups) {
  const Summary summary;
  Host host;
  const RunResult result = RunMap(summary.map, {kOrder}, host.Options());
  ASSERT_EQ(result.code, NEX_OK) << host.parser.failure;
  EXPECT_EQ(result.output(),
            "<Summary><OrderId>42</OrderId><Lines>2</Lines><Note>Fish &amp; &lt;Chips></Note></Summary>");
}

}  // namespace
}  // namespace nexapi::test
