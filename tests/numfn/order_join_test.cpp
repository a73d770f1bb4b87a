// Order lines joined to a price list in another card and totalled for each customer of a third. The totals
// are those that Python's decimal gives for the same lines.
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

constexpr char kCustomers[] = "C1;Ames\nC2;Bose\nC3;Cruz\n";
// Sorted by code, so that the search by halves finds each.
constexpr char kPrices[] = "P1;19.99\nP2;0.35\nP3;250.00\nP4;1.005\nP5;-5.00\n";
// Buyer, product and quantity. P9 has no price: its line adds nothing.
constexpr char kLines[] = "C2;P1;3\nC1;P3;1\nC2;P2;12\nC1;P4;2\nC2;P5;1\nC3;P9;4\nC1;P2;7.5\n";

// A report of each customer's total, the price of each line found by its product code: by the search by
// halves over the sorted price list, or as the first price whose code matches.
RunResult RunJoin(bool search, const std::string& customerData, const std::string& priceData,
                  const std::string& lineData, uint32_t pageSize) {
  Map map;
  const Item id = map.TextItem("Id");
  const Item name = map.TextItem("CustomerName");
  const Group customer = map.Delimited("Customer", ";", {id, name}).Terminator("\n");
  const Card customers = map.Input("Customers", map.Sequence("CustomerFile", {Many(customer)}));
  const Item code = map.TextItem("Code");
  const Item price = map.NumberItem("Price");
  const Group product = map.Delimited("Product", ";", {code, price}).Terminator("\n");
  const Card prices = map.Input("Prices", map.Sequence("PriceFile", {Many(product)}));
  const Item buyer = map.TextItem("Buyer");
  const Item item = map.TextItem("Item");
  const Item quantity = map.NumberItem("Quantity");
  const Group line = map.Delimited("Line", ";", {buyer, item, quantity}).Terminator("\n");
  const Card lines = map.Input("Lines", map.Sequence("LineFile", {Many(line)}));
  const Item total = map.TextItem("Total");
  const Expr looked =
      search ? Call(Op::SEARCHUP, prices[product][price], prices[product][code], lines[line][item])
             : Lookup(prices[product][price], Eq(prices[product][code], lines[line][item]));
  const Expr sum = Sum(If(Eq(lines[line][buyer], customers[customer][id]), lines[line][quantity] * looked));
  map.Output("Out", map.Delimited("Report", "\n", {Many(total)}),
             {{total, customers[customer][name] + Text("=") + sum}});
  return RunMap(map, {customerData, priceData, lineData}, {.pageSize = pageSize});
}

TEST(OrderJoin, TotalsTheLinesOfEachCustomerAtTheirLookedUpPrices) {
  for (const bool search : {true, false}) {
    const RunResult result = RunJoin(search, kCustomers, kPrices, kLines, 0);
    EXPECT_EQ(result.code, NEX_OK) << search;
    // 1 * 250.00 + 2 * 1.005 + 7.5 * 0.35 is 254.635; 3 * 19.99 + 12 * 0.35 - 5.00 is 59.17.
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(), "Ames=254.635\nBose=59.17\nCruz=0") << search;
  }
}

// Forty prices and four hundred lines on small work-file pages; three codes of the lines have no price.
TEST(OrderJoin, OverManyPages) {
  std::string customerData, priceData, lineData;
  for (int i = 0; i < 5; ++i) customerData += "C" + std::to_string(i) + ";N" + std::to_string(i) + "\n";
  const auto code = [](int i) {
    return std::string("P") + static_cast<char>('0' + i / 10) + static_cast<char>('0' + i % 10);
  };
  for (int i = 0; i < 40; ++i) {
    const int cents = i * 737 % 10000;
    priceData += code(i) + ";" + std::to_string(cents / 100) + "." + std::to_string(cents % 100 / 10) +
                 std::to_string(cents % 10) + "\n";
  }
  for (int j = 0; j < 400; ++j) {
    lineData += "C" + std::to_string(j * 7 % 5) + ";" + code(j * 13 % 43) + ";" + std::to_string(j % 9) +
                (j % 4 == 0 ? ".5" : "") + "\n";
  }
  for (const bool search : {true, false}) {
    const RunResult result = RunJoin(search, customerData, priceData, lineData, 256);
    EXPECT_EQ(result.code, NEX_OK) << search;
    // Python's decimal, over the same lines: 14854.400, 15076.115, 14353.240, 16687.060 and 13780.475.
    EXPECT_EQ(result.outputs.empty() ? "" : result.output(),
              "N0=14854.4\nN1=15076.115\nN2=14353.24\nN3=16687.06\nN4=13780.475")
        << search;
  }
}

}  // namespace
}  // namespace nexapi::test
