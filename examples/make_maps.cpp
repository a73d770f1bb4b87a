// Writes the two compiled maps of the example into the directory given:
//
//   to_records.map  orders, one a line with commas between the fields, become fixed records of 41 bytes in
//                   EBCDIC, with the quantity and the price packed;
//   to_report.map   those records become a report that people read: the date spelled out, and the amount of
//                   each order computed from its quantity and price.
//
// Each map turns one order into one record or line with a functional map, called for every order in turn.
#include <cstdio>
#include <exception>
#include <string>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"

using namespace mapbuilder;

namespace {

// A record of the mainframe's order file.
struct RecordTypes {
  explicit RecordTypes(Map& map)
      : id(map.TextItem("RecordId").In(Charset::Ebcdic).PadRight(6)),
        customer(map.TextItem("RecordCustomer").In(Charset::Ebcdic).PadRight(20)),
        ordered(map.DateItem("RecordDate", {date::CCYY, date::MM, date::DD}).In(Charset::Ebcdic).Size(8)),
        quantity(map.PackedItem("RecordQuantity", 3).Unsigned()),
        price(map.PackedItem("RecordPrice", 4, 2)),
        record(map.Fixed("Record", {id, customer, ordered, quantity, price})),
        file(map.Sequence("RecordFile", {OneOrMore(record)})) {}

  Type id, customer, ordered, quantity, price, record, file;
};

Map ToRecords() {
  Map map("ToRecords");
  const Type id = map.TextItem("OrderId").Size(1, 6);
  const Type customer = map.TextItem("Customer").Size(1, 20);
  const Type ordered = map.DateItem("Ordered", {date::CCYY, "-", date::MM, "-", date::DD});
  const Type quantity = map.NumberItem("Quantity").Places(0, 0);
  const Type price = map.NumberItem("Price").Places(0, 2);
  const Type order = map.Delimited("Order", ",", {id, customer, ordered, quantity, price}).Terminator("\n");
  // An order that is not valid is set aside, and validation goes on at the next one.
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
  map.Output("Records", out.file, {{out.record, toRecord(in[order])}}).File("records.dat");
  return map;
}

Map ToReport() {
  Map map("ToReport");
  const RecordTypes in(map);
  const Type title = map.TextItem("Title").Terminator("\n");
  const Type id = map.TextItem("LineId").PadRight(8);
  const Type customer = map.TextItem("LineCustomer").PadRight(22);
  const Type ordered = map.DateItem("LineDate", {date::DD, " ", date::MON, " ", date::CCYY}).Size(11);
  const Type quantity = map.NumberItem("LineQuantity").PadLeft(10);
  const Type price = map.NumberItem("LinePrice").Places(2, 2).PadLeft(10);
  const Type amount = map.NumberItem("LineAmount").Places(2, 2).PadLeft(12);
  const Type line = map.Fixed("Line", {id, customer, ordered, quantity, price, amount}).Terminator("\n");
  const Type report = map.Sequence("Report", {title, OneOrMore(line)});

  const Card records = map.Input("Records", in.file).File("records.dat");
  const FunctionalMap toLine = map.Function("ToLine");
  const Card r = toLine.Input("Record", in.record);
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
    ToRecords().Save(directory + "/to_records.map");
    ToReport().Save(directory + "/to_report.map");
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
