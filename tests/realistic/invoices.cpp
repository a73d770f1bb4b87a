// A wholesaler's day of orders, with its customer list beside it, becomes two outputs: the invoice lines,
// each with the customer's name and country looked up and the customer's discount taken off, and a summary of
// the products sold, the large orders and the first order of widgets.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

namespace {

// The search goes by halves, so keys must stand in ascending order. The values in found run
// parallel to keys: the result is the one at the place where key matches. A key that is not in the
// list gives none, which the callers turn into a default with Either.
Expr SearchUp(const Expr& found, const Expr& keys, const Expr& key) {
  return Call(Op::SEARCHUP, found, keys, key);
}
Expr ProperCase(const Expr& text) { return Call(Op::PROPERCASE, text); }

}  // namespace

// The types of both inputs come first, then those of the two outputs, then the cards, and last the
// rules that tie them together. The map is compiled here, and the data returned with it covers a
// known buyer, one without a discount and one that the customer list lacks.
RealisticMap Invoices() {
  Map map("Invoices");
  // The customers, sorted by their ids.
  const Type customerId = map.TextItem("CustomerId").Size(3);
  const Type name = map.TextItem("Name").Size(1, 30);
  const Type country = map.TextItem("Country").Size(2);
  // A percentage with at most two decimals, so that 5, 0 and 12.5 are all valid.
  const Type discount = map.NumberItem("Discount").Places(0, 2);
  const Type customer =
      map.Delimited("Customer", ";", {customerId, name, country, discount}).Terminator("\n");
  const Type customers = map.Sequence("Customers", {OneOrMore(customer)});

  const Type number = map.TextItem("InvoiceNo").Size(8);
  const Type buyer = map.TextItem("Buyer").Size(3);
  const Type sku = map.TextItem("Sku").Size(1, 12);
  const Type quantity = map.NumberItem("Quantity").Places(0, 0);
  const Type price = map.NumberItem("UnitPrice").Places(2, 2);
  const Type order = map.Delimited("Order", ",", {number, buyer, sku, quantity, price}).Terminator("\n");
  const Type orders = map.Sequence("Orders", {OneOrMore(order)});

  // The point is always written and a zero stands before it, so that an amount below one comes out
  // as 0.80.
  const std::vector<number::Element> money = {number::Minus(), number::Point(".", number::Need::Required),
                                              number::ZeroBeforePoint()};
  // The columns of a line are 10, 16, 4, 6, 5 and 10 wide, 51 in all. Texts are filled on the
  // right and numbers on the left.
  const Type lineNumber = map.TextItem("LineNo").PadRight(10);
  const Type lineCustomer = map.TextItem("LineCustomer").PadRight(16);
  const Type lineCountry = map.TextItem("LineCountry").PadRight(4);
  const Type lineFamily = map.TextItem("LineFamily").PadRight(6);
  const Type lineQuantity = map.NumberItem("LineQuantity").PadLeft(5);
  const Type lineNet = map.NumberItem("LineNet").Format(money).Places(2, 2).PadLeft(10);
  const Type line =
      map.Fixed("Line", {lineNumber, lineCustomer, lineCountry, lineFamily, lineQuantity, lineNet})
          .Terminator("\n");
  // 41 is the width of the five columns before the net amount, so the gross stands right under the
  // net column. A change to one of those widths must be made here too.
  const Type grossLabel = map.TextItem("GrossLabel").PadRight(41);
  const Type gross = map.NumberItem("Gross").Format(money).Places(2, 2).PadLeft(10);
  const Type grossLine = map.Fixed("GrossLine", {grossLabel, gross}).Terminator("\n");
  const Type invoice = map.Sequence("Invoice", {OneOrMore(line), grossLine});

  const Type productsLabel = map.TextItem("ProductsLabel");
  const Type product = map.TextItem("Product");
  // The label is a component like the products, so the same space that parts two products also
  // follows the label.
  const Type products = map.Delimited("Products", " ", {productsLabel, Many(product)}).Terminator("\n");
  const Type largeLabel = map.TextItem("LargeLabel");
  const Type large = map.TextItem("Large");
  const Type larges = map.Delimited("LargeOrders", " ", {largeLabel, Many(large)}).Terminator("\n");
  const Type countLabel = map.TextItem("CountLabel");
  const Type count = map.NumberItem("OrderCount");
  const Type unitsLabel = map.TextItem("UnitsLabel");
  const Type units = map.NumberItem("Units");
  const Type counts = map.Delimited("Counts", " ", {countLabel, count, unitsLabel, units}).Terminator("\n");
  const Type firstLabel = map.TextItem("FirstLabel");
  const Type first = map.TextItem("FirstWidgets");
  const Type firsts = map.Delimited("FirstOrder", " ", {firstLabel, first}).Terminator("\n");
  const Type summary = map.Sequence("Summary", {products, larges, counts, firsts});

  // The customer list changes seldom: a run keeps its work file, and a later run takes that in place of the
  // list.
  const Card c = map.Input("Customers", customers).File("customers.txt").ReuseWorkFile();
  const Card o = map.Input("Orders", orders).File("orders.txt");

  // Runs once for each order and makes one invoice line. It takes the whole customer list as its
  // second card, since each order searches it anew.
  const FunctionalMap toLine = map.Function("ToLine");
  const Card lo = toLine.Input("Order", order);
  const Card lc = toLine.Input("Customers", customers);
  const Expr found = SearchUp(lc[customer][name], lc[customer][customerId], lo[buyer]);
  // A buyer who is not in the list gets a discount of 0, and so pays the full price.
  const Expr off = Either(SearchUp(lc[customer][discount], lc[customer][customerId], lo[buyer]), Int(0));
  // The default name is put in before the case is changed, so a missing customer shows as UNKNOWN,
  // and the "and" that replaces an ampersand is in capitals too. The family is the part of the
  // product code before the first hyphen: WID-100 gives WID, then Wid. The net is rounded only
  // once, after the discount is taken off.
  toLine.Output(
      "Line", line,
      {{lineNumber, lo[number]},
       {lineCustomer, UpperCase(Substitute(Either(found, Text("unknown")), Text("&"), Text("and")))},
       {lineCountry,
        Either(SearchUp(lc[customer][country], lc[customer][customerId], lo[buyer]), Text("--"))},
       {lineFamily, ProperCase(Word(lo[sku], Text("-"), Int(1)))},
       {lineQuantity, lo[quantity]},
       {lineNet, Round(lo[quantity] * lo[price] * (Int(100) - off) / Int(100), Int(2))}});
  // The gross is summed from the orders before any discount: 50.00 + 12.00 + 25.00 + 87.00 + 0.80
  // is 174.80, while the net column adds up to 166.73.
  map.Output("Invoice", invoice,
             {{line, toLine(o[order], c)},
              {grossLine, {{grossLabel, Text("Gross")}, {gross, Sum(o[order][quantity] * o[order][price])}}}})
      .File("invoice.txt");
  // Five orders hold three different products, each listed once in ascending order. An order of
  // exactly 10 counts as large, as INV-7005 shows. The lookup takes the first match, so INV-7003,
  // also for WID-100, is passed over.
  map.Output("Summary", summary,
             {{products, {{productsLabel, Text("Products:")}, {product, SortUp(Unique(o[order][sku]))}}},
              {larges,
               {{largeLabel, Text("Large:")},
                {large, Extract(o[order][number], Ge(o[order][quantity], Int(10)))}}},
              {counts,
               {{countLabel, Text("Orders:")},
                {count, Count(o[order])},
                {unitsLabel, Text("units:")},
                {units, Sum(o[order][quantity])}}},
              {firsts,
               {{firstLabel, Text("First widgets:")},
                {first, Lookup(o[order][number], Eq(o[order][sku], Text("WID-100")))}}}})
      .File("summary.txt");

  RunOptions options;
  options.workDir = "work/";
  // The inputs stand in the order in which the map declares its input cards, customers before
  // orders, and the outputs likewise, invoice before summary.
  return {
      .name = "invoices",
      .compiled = map.Bytes(),
      .inputs = {"C01;acme tools;NO;5\n"
                 "C02;borealis ltd;SE;0\n"
                 "C03;cobalt & sons;DK;12.5\n",
                 "INV-7001,C02,WID-100,4,12.50\n"
                 "INV-7002,C01,BOLT-20,150,0.08\n"
                 "INV-7003,C03,WID-100,2,12.50\n"
                 "INV-7004,C01,GEAR-7,12,7.25\n"
                 "INV-7005,C09,BOLT-20,10,0.08\n"},
      // 2 x 12.50 less 12.5% is 21.875, which rounds up; C09 is no customer, and pays in full.
      .outputs = {"INV-7001  BOREALIS LTD    SE  Wid       4     50.00\n"
                  "INV-7002  ACME TOOLS      NO  Bolt    150     11.40\n"
                  "INV-7003  COBALT AND SONS DK  Wid       2     21.88\n"
                  "INV-7004  ACME TOOLS      NO  Gear     12     82.65\n"
                  "INV-7005  UNKNOWN         --  Bolt     10      0.80\n"
                  "Gross                                        174.80\n",
                  "Products: BOLT-20 GEAR-7 WID-100\n"
                  "Large: INV-7002 INV-7004 INV-7005\n"
                  "Orders: 5 units: 178\n"
                  "First widgets: INV-7001\n"},
      .code = NEX_OK,
      .options = options,
  };
}

}  // namespace nexapi::test
