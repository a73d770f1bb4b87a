// Writes the compiled maps of the file benchmarks into the directory given. scripts/bench generates their
// data, runs them with nexrun and compares what they write with what other tools write for the same job.
//
//   orders.map        orders "id,article,customer,quantity,price", a backslash declared as the release
//                     character, become lines "customer|id|ARTICLE|amount": a functional map for each order,
//                     the article in upper case, the amount the exact product of quantity and price
//
// The same job with one more feature each, run at two sizes to show how the time grows with the data:
//
//   orders_sum.map        a second output, the sum of the quantities
//   orders_extract.map    lines only for the orders of more than 500 pieces
//   orders_index.map      a second output, the position of every order
//   orders_rule.map       a component rule on the quantity of every order
//   orders_last.map       a second output that refers to the last line of the first
//   orders_audit.map      every order in the audit log
//
// Series over all the orders:
//
//   sort_prices.map       every price, in ascending order
//   unique_prices.map     every price once
//   search_region.map     for every order, the region of its customer, searched for in a sorted table
//
// Conversions:
//
//   ebcdic_text.map       one text item in EBCDIC becomes ASCII
//   sjis_text.map         one text item in Shift_JIS becomes UTF-8
//   packed_records.map    fixed records in EBCDIC, with packed numbers, become delimited text
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"

using namespace mapbuilder;

namespace {

// The orders file, every field checked and recorded.
struct Orders {
  // With `checked`, a component rule requires a quantity of at least one.
  explicit Orders(Map& map, bool checked = false)
      : id(map.NumberItem("Id").Places(0, 0)),
        article(map.TextItem("Article").Size(1, 40)),
        customer(map.TextItem("Customer").Size(1, 40)),
        quantity(map.NumberItem("Quantity").Places(0, 0)),
        price(map.NumberItem("Price").Places(2, 2)),
        order(map.Delimited(
                     "Order", ",",
                     {id, article, customer,
                      checked ? Component(quantity).Where(Ge(Ref(quantity), Int(1))) : Component(quantity),
                      price})
                  .Terminator("\n")
                  .Release("\\")),
        file(map.Sequence("OrderFile", {OneOrMore(order)})) {}

  Item id, article, customer, quantity, price;
  Group order, file;
};

// Always a point, and a zero before it.
const std::vector<number::Element> kMoney = {number::Minus(), number::Point(".", number::Need::Required),
                                             number::ZeroBeforePoint()};

// The lines written for the orders.
struct Lines {
  explicit Lines(Map& map)
      : customer(map.TextItem("LineCustomer")),
        id(map.NumberItem("LineId").Places(0, 0)),
        article(map.TextItem("LineArticle")),
        amount(map.NumberItem("LineAmount").Format(kMoney).Places(2, 2)),
        line(map.Delimited("Line", "|", {customer, id, article, amount}).Terminator("\n")),
        file(map.Sequence("LineFile", {OneOrMore(line)})) {}

  Item customer, id, article, amount;
  Group line, file;
};

// The function that turns one order into one line.
FunctionalMap ToLine(Map& map, const Orders& in, const Lines& out) {
  const FunctionalMap toLine = map.Function("ToLine");
  const Card o = toLine.Input("Order", in.order);
  toLine.Output("Line", out.line,
                {{out.customer, o[in.customer]},
                 {out.id, o[in.id]},
                 {out.article, UpperCase(o[in.article])},
                 {out.amount, o[in.quantity] * o[in.price]}});
  return toLine;
}

// The main job, and a hook that adds to it.
using More = std::function<void(Map&, const Orders&, const Lines&, const Card& orders, const Card& lines)>;

Map OrdersToLines(const More& more = {}, bool checked = false, bool extracted = false) {
  Map map("OrdersToLines");
  const Orders in(map, checked);
  const Lines out(map);
  const Card orders = map.Input("Orders", in.file).File("orders.csv");
  const Expr all = orders[in.order];
  const Expr chosen = extracted ? Extract(all, Gt(orders[in.order][in.quantity], Int(500))) : all;
  const Card lines =
      map.Output("Lines", out.file, {{out.line, ToLine(map, in, out)(chosen)}}).File("lines.txt");
  if (more) more(map, in, out, orders, lines);
  return map;
}

// Lines of one series of prices.
Map PriceSeries(const std::function<Expr(const Expr&)>& series) {
  Map map("Prices");
  const Orders in(map);
  const Item price = map.NumberItem("Listed").Format(kMoney).Places(2, 2).Terminator("\n");
  const Card orders = map.Input("Orders", in.file).File("orders.csv");
  map.Output("Prices", map.Sequence("PriceFile", {OneOrMore(price)}),
             {{price, series(orders[in.order][in.price])}})
      .File("prices.txt");
  return map;
}

// A table of customers and their regions, sorted by customer, and for every order the region of its customer.
Map SearchRegion() {
  Map map("SearchRegion");
  const Orders in(map);
  const Item key = map.TextItem("Key");
  const Item region = map.TextItem("Region");
  const Group entry = map.Delimited("Entry", ",", {key, region}).Terminator("\n");
  const Item found = map.TextItem("Found").Terminator("\n");
  const Card orders = map.Input("Orders", in.file).File("orders.csv");
  const Card table = map.Input("Regions", map.Sequence("RegionFile", {OneOrMore(entry)})).File("regions.csv");
  map.Output("Found", map.Sequence("FoundFile", {OneOrMore(found)}),
             {{found,
               Call(Op::SEARCHUP, table[entry][region], table[entry][key], orders[in.order][in.customer])}})
      .File("found.txt");
  return map;
}

// One text item of any size in one set becomes the same text in another.
Map Convert(Charset from, Charset to) {
  Map map("Convert");
  const Card in = map.Input("In", map.TextItem("From").In(from)).File("in.txt");
  map.Output("Out", map.TextItem("To").In(to), in).File("out.txt");
  return map;
}

// Records of 33 bytes: an id and a customer in EBCDIC padded with blanks, an unsigned packed quantity of five
// digits and a signed packed price of seven digits, two of them places. Each becomes
// "id,customer,quantity,price".
Map PackedRecords() {
  Map map("PackedRecords");
  const Item id = map.TextItem("RecordId").In(Charset::Ebcdic).PadRight(6);
  const Item customer = map.TextItem("RecordCustomer").In(Charset::Ebcdic).PadRight(20);
  const Item quantity = map.PackedItem("RecordQuantity", 3).Unsigned();
  const Item price = map.PackedItem("RecordPrice", 4, 2);
  const Group record = map.Fixed("Record", {id, customer, quantity, price});
  const Item outId = map.TextItem("TextId");
  const Item outCustomer = map.TextItem("TextCustomer");
  const Item outQuantity = map.NumberItem("TextQuantity").Places(0, 0);
  const Item outPrice = map.NumberItem("TextPrice").Format(kMoney).Places(2, 2);
  const Group text =
      map.Delimited("TextRecord", ",", {outId, outCustomer, outQuantity, outPrice}).Terminator("\n");

  const Card records =
      map.Input("Records", map.Sequence("RecordFile", {OneOrMore(record)})).File("records.dat");
  const FunctionalMap toText = map.Function("ToText");
  const Card r = toText.Input("Record", record);
  toText.Output(
      "Text", text,
      {{outId, r[id]}, {outCustomer, r[customer]}, {outQuantity, r[quantity]}, {outPrice, r[price]}});
  map.Output("Texts", map.Sequence("TextFile", {OneOrMore(text)}), {{text, toText(records[record])}})
      .File("records.txt");
  return map;
}

std::vector<std::pair<const char*, Map>> AllMaps() {
  std::vector<std::pair<const char*, Map>> maps;
  maps.emplace_back("orders.map", OrdersToLines());
  maps.emplace_back("orders_sum.map", OrdersToLines([](Map& map, const Orders& in, const Lines&,
                                                       const Card& orders, const Card&) {
                      const Item total = map.NumberItem("Total").Places(0, 0);
                      map.Output("Total", total, Sum(orders[in.order][in.quantity])).File("total.txt");
                    }));
  maps.emplace_back("orders_extract.map", OrdersToLines({}, false, true));
  maps.emplace_back("orders_index.map", OrdersToLines([](Map& map, const Orders& in, const Lines&,
                                                         const Card& orders, const Card&) {
                      const Item position = map.NumberItem("Position").Places(0, 0).Terminator("\n");
                      map.Output("Positions", map.Sequence("PositionFile", {OneOrMore(position)}),
                                 {{position, Index(orders[in.order])}})
                          .File("positions.txt");
                    }));
  maps.emplace_back("orders_rule.map", OrdersToLines({}, true));
  maps.emplace_back("orders_last.map", OrdersToLines([](Map& map, const Orders&, const Lines& out,
                                                        const Card&, const Card& lines) {
                      map.Output("Last", map.TextItem("LastCustomer"), lines[out.line].Last()[out.customer])
                          .File("last.txt");
                    }));
  maps.emplace_back("orders_audit.map",
                    OrdersToLines([](Map& map, const Orders& in, const Lines&, const Card& orders,
                                     const Card&) { map.Audit(orders[in.order], "Order"); }));
  maps.emplace_back("sort_prices.map", PriceSeries([](const Expr& prices) { return SortUp(prices); }));
  maps.emplace_back("unique_prices.map", PriceSeries([](const Expr& prices) { return Unique(prices); }));
  maps.emplace_back("search_region.map", SearchRegion());
  maps.emplace_back("ebcdic_text.map", Convert(Charset::Ebcdic, Charset::Ascii));
  maps.emplace_back("sjis_text.map", Convert(Charset::Sjis, Charset::Utf8));
  maps.emplace_back("packed_records.map", PackedRecords());
  return maps;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 64;
  }
  const std::string directory = argv[1];
  try {
    for (const auto& [name, map] : AllMaps()) map.Save(directory + "/" + name);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
