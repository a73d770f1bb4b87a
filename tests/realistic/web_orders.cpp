// A web shop's orders arrive as one tagged document, which the host's own parser reads and reports to the
// engine element by element, the entities of the names decoded. The orders become a tagged confirmation for
// the shop, written by the host's serializer with the element names of the map, and a list of the lines for
// the warehouse in plain text.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"
#include "support/tag_serializer.h"

namespace nexapi::test {

using namespace mapbuilder;

namespace {

// The host's exit. Each call gets a parser and a serializer of its own, so that threads may share the map's
// options: neither keeps anything from one document to the next.
int32_t TagHost(uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
  TagSerializer serializer;
  if (serializer.Take(parms)) return 1;
  TagParser parser;
  parser.decodeItems = true;
  return parser.Proc()(kind, text1, text2, parms);
}

}  // namespace

RealisticMap WebOrders() {
  Map map("WebOrders");
  map.Flag(MapFlag::LiteralsCarryCharset);
  constexpr Charset kUtf8 = Charset::Utf8;
  const Type number = map.TextItem("Number").In(kUtf8);
  const Type customer = map.TextItem("Customer").In(kUtf8);
  const Type sku = map.TextItem("Sku").In(kUtf8);
  const Type quantity = map.NumberItem("Qty").Places(0, 0).In(kUtf8);
  const Type price = map.NumberItem("Price").Places(0, 2).In(kUtf8);
  const Type line = map.Sequence("Line", {sku, quantity, price});
  const Type order = map.Sequence("Order", {number, customer, OneOrMore(line)});
  const Type orders = map.Sequence("Orders", {OneOrMore(order)}).External(2, "tags -utf8");

  // The second family of commands, whose types carry element names.
  constexpr uint16_t kElements = 0x102;
  const std::vector<number::Element> money = {number::Point(".", number::Need::Required),
                                              number::ZeroBeforePoint()};
  const Type ref = map.TextItem("Ref").In(kUtf8).External(kElements).Element("Ref");
  const Type buyer = map.TextItem("Buyer").In(kUtf8).External(kElements).Element("Buyer");
  const Type items = map.NumberItem("Items").In(kUtf8).External(kElements).Element("Items");
  const Type total =
      map.NumberItem("Total").Format(money).Places(2, 2).In(kUtf8).External(kElements).Element("Total");
  const Type confirmed =
      map.Sequence("Confirmed", {ref, buyer, items, total}).External(kElements).Element("Confirmed");
  const Type confirmation =
      map.Sequence("Confirmation", {OneOrMore(confirmed)}).External(kElements).Element("Confirmation");

  const Type pickOrder = map.TextItem("PickOrder").In(kUtf8);
  const Type pickSku = map.TextItem("PickSku").In(kUtf8);
  const Type pickQuantity = map.NumberItem("PickQty").In(kUtf8);
  const Type pickAmount = map.NumberItem("PickAmount").Format(money).Places(2, 2).In(kUtf8);
  const Type pick =
      map.Delimited("Pick", ",", {pickOrder, pickSku, pickQuantity, pickAmount}).Terminator("\n");
  const Type picks = map.Sequence("Picks", {OneOrMore(pick)});

  const Card in = map.Input("Orders", orders).File("orders.tags");
  const FunctionalMap toConfirmed = map.Function("ToConfirmed");
  const Card o = toConfirmed.Input("Order", order);
  toConfirmed.Output("Confirmed", confirmed,
                     {{ref, o[number]},
                      {buyer, o[customer]},
                      {items, Sum(o[line][quantity])},
                      {total, Sum(o[line][quantity] * o[line][price])}});
  map.Output("Confirmation", confirmation, {{confirmed, toConfirmed(in[order])}}).File("confirmation.tags");
  const FunctionalMap toPick = map.Function("ToPick");
  const Card l = toPick.Input("Line", line);
  const Card n = toPick.Input("Number", number);
  toPick.Output(
      "Pick", pick,
      {{pickOrder, n}, {pickSku, l[sku]}, {pickQuantity, l[quantity]}, {pickAmount, l[quantity] * l[price]}});
  map.Output("Picks", picks, {{pick, toPick(in[order][line], in[order][number])}}).File("picks.csv");

  RunOptions options;
  options.onExit = TagHost;
  return {
      .name = "web_orders",
      .compiled = map.Bytes(),
      .inputs = {"<Orders>"
                 "<Order><Number>W-5521</Number><Customer>\xC3\x98rsted &amp; Co</Customer>"
                 "<Line><Sku>TEA-01</Sku><Qty>3</Qty><Price>4.20</Price></Line>"
                 "<Line><Sku>CUP-07</Sku><Qty>2</Qty><Price>5.35</Price></Line></Order>"
                 "<Order><Number>W-5522</Number><Customer>Caf\xC3\xA9 &lt;Nord&gt;</Customer>"
                 "<Line><Sku>TEA-02</Sku><Qty>10</Qty><Price>1.99</Price></Line></Order>"
                 "</Orders>"},
      // 3 x 4.20 + 2 x 5.35 and 10 x 1.99; the serializer escapes "&" and "<" in the names.
      .outputs = {"<Confirmation>"
                  "<Confirmed><Ref>W-5521</Ref><Buyer>\xC3\x98rsted &amp; Co</Buyer><Items>5</Items>"
                  "<Total>23.30</Total></Confirmed>"
                  "<Confirmed><Ref>W-5522</Ref><Buyer>Caf\xC3\xA9 &lt;Nord></Buyer><Items>10</Items>"
                  "<Total>19.90</Total></Confirmed>"
                  "</Confirmation>",
                  "W-5521,TEA-01,3,12.60\n"
                  "W-5521,CUP-07,2,10.70\n"
                  "W-5522,TEA-02,10,19.90\n"},
      .code = NEX_OK,
      .options = options,
  };
}

}  // namespace nexapi::test
