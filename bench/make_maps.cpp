// Writes the compiled maps of the file benchmarks into the directory given. scripts/bench generates their
// data, runs them with nexrun and compares what they write with what other tools write for the same job.
//
//   orders.map        orders "id,article,customer,quantity,price", a backslash declared as the release
//                     character, become lines "customer|id|ARTICLE|amount": a functional map for each order,
//                     the article in upper case, the amount the exact product of quantity and price
#include <cstdio>
#include <exception>
#include <string>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"

using namespace mapbuilder;

namespace {

// The orders file, every field checked and recorded.
struct Orders {
  explicit Orders(Map& map)
      : id(map.NumberItem("Id").Places(0, 0)),
        article(map.TextItem("Article").Size(1, 40)),
        customer(map.TextItem("Customer").Size(1, 40)),
        quantity(map.NumberItem("Quantity").Places(0, 0)),
        price(map.NumberItem("Price").Places(2, 2)),
        order(map.Delimited("Order", ",", {id, article, customer, quantity, price})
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

Map OrdersToLines() {
  Map map("OrdersToLines");
  const Orders in(map);
  const Lines out(map);
  const Card orders = map.Input("Orders", in.file).File("orders.csv");
  map.Output("Lines", out.file, {{out.line, ToLine(map, in, out)(orders[in.order])}}).File("lines.txt");
  return map;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 64;
  }
  const std::string directory = argv[1];
  try {
    OrdersToLines().Save(directory + "/orders.map");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
