/*
 * Builds the maps of the timing jobs and, apart from them, the text they read and must write,
 * worked out in plain C++ so that the engine's results are checked against an independent answer.
 * MakeOrders goes with OrderMap and BusyOrderMap, MakeSelection with SelectionMap. The two sides
 * share no constants: field order, separators, the release character and the limit of 98 pieces
 * appear in both and must change together.
 */
#include "jobs.h"

#include <algorithm>
#include <set>
#include <vector>

namespace nexapi::bench {

using namespace mapbuilder;

namespace {

// A small generator of its own, so that the rows do not hang on the library's choice of engine.
struct Draw {
  uint32_t state;
  // Each call advances the state, so adding or moving a draw changes all the data after it. The
  // shift drops the low bits, which repeat with short periods in such a generator, and leaves
  // values under 2^24. `below` must not be 0. From state 0 the next is 12345, shifted to 48, so a
  // draw below 8 gives 0.
  uint32_t operator()(uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % below;
  }
};

constexpr const char* kArticles[] = {"bolt",    "nut",    "washer", "hinge",
                                     "bracket", "spring", "gasket", "rivet"};

std::string Padded(uint64_t number, size_t width) {
  std::string digits = std::to_string(number);
  // The subtraction is unsigned and would wrap for a number longer than the width, which is
  // returned whole instead.
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return text;
}

// Whole cents keep the amounts exact: 1234 gives 12.34 and 7 gives 0.07.
std::string Cents(uint64_t cents) { return std::to_string(cents / 100) + "." + Padded(cents % 100, 2); }

// Always two places after the point.
std::vector<number::Element> Money() {
  return {number::Minus(), number::Point(".", number::Need::Required), number::ZeroBeforePoint()};
}

// The items of a row, and the group that holds them.
struct OrderTypes {
  Item id, article, customer, quantity, price;
  Group row;
};

// The items stand in the order in which MakeOrders writes the fields. With the release character,
// `bolt-5!,x` is read as the one article `bolt-5,x`.
OrderTypes OrderRow(Map& map) {
  const Item id = map.TextItem("Id").Size(1, 12);
  const Item article = map.TextItem("Article").Size(1, 40);
  const Item customer = map.TextItem("Customer").Size(1, 12);
  const Item quantity = map.NumberItem("Quantity").Places(0, 0);
  const Item price = map.NumberItem("Price").Places(0, 2);
  const Group row =
      map.Delimited("Row", ",", {id, article, customer, quantity, price}).Terminator("\n").Release("!");
  return {id, article, customer, quantity, price, row};
}

// The line written for a row, with more fields after the amount when they are given.
struct LineTypes {
  Item customer, id, article, amount;
  Group line;
};

LineTypes OrderLine(Map& map, const std::vector<Component>& more = {}) {
  const Item customer = map.TextItem("OutCustomer");
  const Item id = map.TextItem("OutId");
  const Item article = map.TextItem("OutArticle");
  const Item amount = map.NumberItem("Amount").Format(Money()).Places(2);
  std::vector<Component> components = {customer, id, article, amount};
  // The added fields join the same group, so they too are separated by `|` and come before the
  // line end.
  components.insert(components.end(), more.begin(), more.end());
  return {customer, id, article, amount, map.Delimited("Line", "|", components).Terminator("\n")};
}

}  // namespace

Orders MakeOrders(uint64_t rows, uint32_t seed) {
  Draw draw{seed};
  Orders orders;
  uint64_t total = 0;
  std::string last;
  std::string large;
  for (uint64_t i = 1; i <= rows; ++i) {
    const std::string id = "R" + Padded(i, 7);
    std::string article = kArticles[draw(8)];
    // A statement apart from the draw above, because C++ does not fix the order in which the
    // operands of + are evaluated, and the rows would then depend on the compiler.
    article += "-" + std::to_string(draw(1000));
    const std::string customer = "C" + Padded(draw(100000), 5);
    // Quantity is 1 to 99 and the price 0.01 to 999.99, so every amount is above zero and passes
    // the rule in BusyOrderMap.
    const uint32_t quantity = 1 + draw(99);
    const uint32_t cents = 1 + draw(99999);
    // Now and then a comma in the article, kept by the release character.
    const bool released = draw(50) == 0;
    orders.input += id + "," + article + (released ? "!,x" : "") + "," + customer + "," +
                    std::to_string(quantity) + "," + Cents(cents) + "\n";
    last = Cents(uint64_t{quantity} * cents);
    // The release character is gone here, as the map removes it on reading. For row 1 with
    // customer C00042, article `bolt-5!,x`, quantity 3 and price 12.50, the line is
    // `C00042|R0000001|BOLT-5,X|37.50`.
    const std::string line = customer + "|" + id + "|" + Upper(article) + (released ? ",X" : "") + "|" + last;
    orders.output += line + "\n";
    orders.indexed += line + "|" + std::to_string(i) + "\n";
    total += quantity;
    // Must match the Extract in BusyOrderMap; only a quantity of 99 gets here.
    if (quantity > 98) large += "," + id;
  }
  orders.summary = std::to_string(total) + "," + last + large + "\n";
  return orders;
}

Map OrderMap() {
  Map map("Orders");
  const OrderTypes r = OrderRow(map);
  const Card in = map.Input("In", map.Sequence("Rows", {Many(r.row)}));
  const LineTypes l = OrderLine(map);
  const FunctionalMap perRow = map.Function("PerRow");
  const Card o = perRow.Input("Row", r.row);
  perRow.Output("Line", l.line,
                {{l.customer, o[r.customer]},
                 {l.id, o[r.id]},
                 {l.article, UpperCase(o[r.article])},
                 {l.amount, o[r.quantity] * o[r.price]}});
  // in[r.row] stands for the whole series of rows, so perRow yields one line for each, in input
  // order.
  map.Output("Out", map.Sequence("Lines", {Many(l.line)}), {{l.line, perRow(in[r.row])}});
  return map;
}

Map BusyOrderMap() {
  Map map("BusyOrders");
  const OrderTypes r = OrderRow(map);
  const Card in = map.Input(
      "In",
      map.Sequence("Rows", {Many(r.row).Where(Gt(Ref(r.row)[r.quantity] * Ref(r.row)[r.price], Int(0)))}));
  const Item position = map.NumberItem("Position");
  const LineTypes l = OrderLine(map, {position});
  const FunctionalMap perRow = map.Function("PerRow");
  const Card o = perRow.Input("Row", r.row);
  // Filled by the second argument of the perRow call below, the row's index, which counts from 1.
  const Card at = perRow.Input("At", map.NumberItem("Index"));
  perRow.Output("Line", l.line,
                {{l.customer, o[r.customer]},
                 {l.id, o[r.id]},
                 {l.article, UpperCase(o[r.article])},
                 {l.amount, o[r.quantity] * o[r.price]},
                 {position, at}});
  const Card out = map.Output("Out", map.Sequence("Lines", {Many(l.line)}),
                              {{l.line, perRow(in[r.row], Index(in[r.row]))}});

  const Item total = map.NumberItem("Total");
  const Item last = map.NumberItem("LastAmount").Format(Money()).Places(2);
  const Item large = map.TextItem("Large");
  // Quantities 3 and 99, the second at 1.00 apiece, give `102,99.00,R0000002`. The last amount is
  // read back from the Out card, not computed again.
  map.Output("Summary", map.Delimited("Summary", ",", {total, last, Many(large)}).Terminator("\n"),
             {{total, Sum(in[r.row][r.quantity])},
              {last, out[l.line].Last()[l.amount]},
              {large, Extract(in[r.row][r.id], Gt(in[r.row][r.quantity], Int(98)))}});
  map.Audit(in[r.row], "Row");
  return map;
}

Map SelectionMap() {
  Map map("Selection");
  const Item key = map.TextItem("Key").Size(1, 12).Terminator("\n");
  const Card keys = map.Input("Keys", map.Sequence("KeyList", {Many(key)}));
  const Item entryKey = map.TextItem("EntryKey").Size(1, 12);
  const Item tag = map.TextItem("Tag").Size(1, 12);
  const Group entry = map.Delimited("Entry", ":", {entryKey, tag}).Terminator("\n");
  const Card table = map.Input("Table", map.Sequence("Entries", {Many(entry)}));

  const auto lines = [&map](const char* name) {
    const Item line = map.TextItem(name).Terminator("\n");
    return std::pair{line, map.Sequence(std::string(name) + "s", {Many(line)})};
  };
  const auto [sorted, sortedList] = lines("Sorted");
  map.Output("Sorted", sortedList, {{sorted, SortUp(keys[key])}});
  const auto [unique, uniqueList] = lines("Unique");
  map.Output("Unique", uniqueList, {{unique, Unique(keys[key])}});
  const auto [found, foundList] = lines("Found");
  // Looks for each key among the entry keys and gives the tag beside the match. The table must be
  // in ascending order, and a key without an entry becomes `-` through Either.
  const Expr search = Call(Op::SEARCHUP, table[entry][tag], table[entry][entryKey], keys[key]);
  map.Output("Found", foundList, {{found, Either(search, Text("-"))}});
  return map;
}

Selection MakeSelection(uint64_t rows, uint32_t seed) {
  Draw draw{seed};
  // Seven digits make text order equal number order for up to 10,000,000 rows, which keeps the
  // table sorted.
  const auto key = [](uint64_t number) { return "K" + Padded(number, 7); };
  Selection selection;
  std::vector<std::string> keys;
  std::set<std::string> seen;
  for (uint64_t i = 0; i < rows; ++i) {
    const uint32_t number = draw(static_cast<uint32_t>(rows));
    keys.push_back(key(number));
    selection.keys += keys.back() + "\n";
    // insert reports true just for a key's first appearance, so the unique keys stay in input
    // order.
    if (seen.insert(keys.back()).second) selection.unique += keys.back() + "\n";
    selection.found += (number % 10 == 0 ? "T" + std::to_string(number) : "-") + "\n";
  }
  // Numbers are drawn below `rows`, so each multiple of ten has its entry: with 25 rows the table
  // holds 0, 10 and 20.
  for (uint64_t i = 0; i < rows; i += 10) selection.table += key(i) + ":T" + std::to_string(i) + "\n";
  std::sort(keys.begin(), keys.end());
  for (const std::string& sorted : keys) selection.sorted += sorted + "\n";
  return selection;
}

}  // namespace nexapi::bench
