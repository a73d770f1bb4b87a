// The example's two maps, on the example's data, until the shared set of realistic maps is in place.
#include <fstream>
#include <sstream>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "realistic/realistic_maps.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Reads in binary mode, so that EBCDIC text, packed numbers and newlines arrive byte for byte. A
// file that cannot be opened gives an empty string.
std::string Slurp(const std::string& name) {
  std::ifstream file(std::string(NEXAPI_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The record as both maps know it: ToRecords writes it and ToReport reads it, so a field changed
// here changes on both sides, and the expected record files have to change with it.
struct RecordTypes {
  explicit RecordTypes(Map& map)
      : id(map.TextItem("RecordId").In(Charset::Ebcdic).PadRight(6)),
        customer(map.TextItem("RecordCustomer").In(Charset::Ebcdic).PadRight(20)),
        ordered(map.DateItem("RecordDate", {date::CCYY, date::MM, date::DD}).In(Charset::Ebcdic).Size(8)),
        quantity(map.PackedItem("RecordQuantity", 3).Unsigned()),
        price(map.PackedItem("RecordPrice", 4, 2)),
        record(map.Fixed("Record", {id, customer, ordered, quantity, price})),
        file(map.Sequence("RecordFile", {OneOrMore(record)})) {}

  // Members are initialised in the order of this line, whatever the order of the constructor's
  // list: record takes the five fields before it, and file takes record.
  Type id, customer, ordered, quantity, price, record, file;
};

std::string Times(const std::string& text, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

std::string ToRecords() {
  Map map("ToRecords");
  const Type id = map.TextItem("OrderId").Size(1, 6);
  const Type customer = map.TextItem("Customer").Size(1, 20);
  // The dashes belong to the incoming date only: 2024-03-09 has ten characters here and becomes
  // 20240309 in the eight of RecordDate.
  const Type ordered = map.DateItem("Ordered", {date::CCYY, "-", date::MM, "-", date::DD});
  const Type quantity = map.NumberItem("Quantity").Places(0, 0);
  const Type price = map.NumberItem("Price").Places(0, 2);
  const Type order = map.Delimited("Order", ",", {id, customer, ordered, quantity, price}).Terminator("\n");
  const Type orders = map.Sequence("Orders", {OneOrMore(order).Restart()});
  const RecordTypes out(map);
  const Card in = map.Input("Orders", orders).File("orders.csv");
  const FunctionalMap toRecord = map.Function("ToRecord");
  const Card o = toRecord.Input("Order", order);
  toRecord.Output("Record", out.record,
                  {{out.id, o[id]},
                   {out.customer, o[customer]},
                   {out.ordered, o[ordered]},
                   {out.quantity, o[quantity]},
                   {out.price, o[price]}});
  // The function turns one order into one record without looking at the others, which is why
  // many_orders can expect 25 times the records for 25 times the orders.
  map.Output("Records", out.file, {{out.record, toRecord(in[order])}}).File("records.dat");
  return map.Bytes();
}

std::string ToReport() {
  Map map("ToReport");
  const RecordTypes in(map);
  const Type title = map.TextItem("Title").Terminator("\n");
  const Type id = map.TextItem("LineId").PadRight(8);
  const Type customer = map.TextItem("LineCustomer").PadRight(22);
  // Day, month and year with their two spaces fill the size exactly: 2 + 1 + 3 + 1 + 4 = 11.
  const Type ordered = map.DateItem("LineDate", {date::DD, " ", date::MON, " ", date::CCYY}).Size(11);
  const Type quantity = map.NumberItem("LineQuantity").PadLeft(10);
  const Type price = map.NumberItem("LinePrice").Places(2, 2).PadLeft(10);
  const Type amount = map.NumberItem("LineAmount").Places(2, 2).PadLeft(12);
  const Type line = map.Fixed("Line", {id, customer, ordered, quantity, price, amount}).Terminator("\n");
  const Type report = map.Sequence("Report", {title, OneOrMore(line)});
  const Card records = map.Input("Records", in.file).File("records.dat");
  const FunctionalMap toLine = map.Function("ToLine");
  const Card r = toLine.Input("Record", in.record);
  // Five fields are carried over and only the amount is computed: a quantity of 3 at a price of
  // 2.50 gives 7.50.
  toLine.Output("Line", line,
                {{id, r[in.id]},
                 {customer, r[in.customer]},
                 {ordered, r[in.ordered]},
                 {quantity, r[in.quantity]},
                 {price, r[in.price]},
                 {amount, r[in.quantity] * r[in.price]}});
  map.Output("Report", report,
             {{title, Text("Order   Customer              Date          Quantity     Price      Amount")},
              {line, toLine(records[in.record])}})
      .File("report.txt");
  return map.Bytes();
}

}  // namespace

// The set is built on the first call and kept until the program ends, so references into it stay
// valid, and threads that make the first call together wait for one construction. A caller that
// wants other data changes a copy.
const std::vector<RealisticMap>& RealisticMaps() {
  static const std::vector<RealisticMap> maps = [] {
    const RunOptions traced{.trace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING};
    const std::string report = Slurp("expected/report.txt");
    // The length of the title line with its newline, so a title of 70 characters gives 71. The
    // long report keeps that part once and repeats only the lines after it.
    const size_t title = report.find('\n') + 1;
    // The records expected of the orders are the input of the report, so the two maps fit together
    // as a chain. The bad orders must end with code 28 and still give their records.
    return std::vector<RealisticMap>{
        {"orders", ToRecords(), {Slurp("orders.csv")}, {Slurp("expected/records.dat")}, NEX_OK, {}},
        {"bad_orders",
         ToRecords(),
         {Slurp("orders-bad.csv")},
         {Slurp("expected/records-bad.dat")},
         28,
         traced},
        {"report", ToReport(), {Slurp("expected/records.dat")}, {report}, NEX_OK, traced},
        {"many_orders",
         ToRecords(),
         {Times(Slurp("orders.csv"), 25)},
         {Times(Slurp("expected/records.dat"), 25)},
         NEX_OK,
         {}},
        {"long_report",
         ToReport(),
         {Times(Slurp("expected/records.dat"), 25)},
         {report.substr(0, title) + Times(report.substr(title), 25)},
         NEX_OK,
         {}},
    };
  }();
  return maps;
}

RunResult RunRealistic(const RealisticMap& sample) { return RunRealistic(sample, sample.options); }

// The given options replace the sample's own altogether. The runner lives for this one call, so no
// instance is reused from an earlier run.
RunResult RunRealistic(const RealisticMap& sample, const RunOptions& options) {
  return MapRunner(sample.compiled, options).Run(sample.inputs);
}

}  // namespace nexapi::test
