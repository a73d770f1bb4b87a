// Orders from a web shop, one a line with commas between the fields, become the fixed records of a
// mainframe's order file in EBCDIC: the quantity zoned, the price packed, the amount in cents a binary
// integer and the amount again zoned with its sign. An order with an impossible date, or with no quantity,
// is set aside and the others go on.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap OrdersToRecords() {
  Map map("OrdersToRecords");
  const Type id = map.TextItem("OrderId").Size(1, 6);
  const Type customer = map.TextItem("Customer").Size(1, 20);
  const Type ordered = map.DateItem("Ordered", {date::CCYY, "-", date::MM, "-", date::DD});
  const Type quantity = map.NumberItem("Quantity").Places(0, 0);
  const Type price = map.NumberItem("Price").Places(0, 2);
  const Type order =
      map.Delimited("Order", ",",
                    {id, customer, ordered, One(quantity).Where(Gt(Ref(quantity), Int(0))), price})
          .Terminator("\n");
  const Type orders = map.Sequence("Orders", {OneOrMore(order).Restart()});

  const Type recordId = map.TextItem("RecordId").In(Charset::Ebcdic).PadRight(6);
  const Type recordCustomer = map.TextItem("RecordCustomer").In(Charset::Ebcdic).PadRight(20);
  const Type recordDate =
      map.DateItem("RecordDate", {date::CCYY, date::MM, date::DD}).In(Charset::Ebcdic).Size(8);
  const Type recordQuantity = map.ZonedItem("RecordQuantity", 5).Unsigned().In(Charset::Ebcdic);
  const Type recordPrice = map.PackedItem("RecordPrice", 4, 2);
  const Type recordCents = map.IntegerItem("RecordCents", 4, ByteOrder::Big);
  const Type recordAmount = map.ZonedItem("RecordAmount", 9, 2).In(Charset::Ebcdic);
  const Type record = map.Fixed("Record", {recordId, recordCustomer, recordDate, recordQuantity, recordPrice,
                                           recordCents, recordAmount});
  const Type file = map.Sequence("RecordFile", {OneOrMore(record)});

  const Card in = map.Input("Orders", orders).File("orders.csv");
  const FunctionalMap toRecord = map.Function("ToRecord");
  const Card o = toRecord.Input("Order", order);
  toRecord.Output("Record", record,
                  {{recordId, o[id]},
                   {recordCustomer, o[customer]},
                   {recordDate, o[ordered]},
                   {recordQuantity, o[quantity]},
                   {recordPrice, o[price]},
                   {recordCents, o[quantity] * o[price] * Int(100)},
                   {recordAmount, o[quantity] * o[price]}});
  map.Output("Records", file, {{record, toRecord(in[order])}}).File("records.dat");

  return {
      .name = "orders_to_records",
      .compiled = map.Bytes(),
      .inputs = {"A1001,Acme Tools,2026-03-14,12,4.50\n"
                 "A1002,Borealis Ltd,2026-02-30,3,129.99\n"
                 "A1003,Cobalt and Sons,2026-04-01,250,0.35\n"
                 "A1004,Dunmore Bakery,2026-04-30,0,2.05\n"
                 "A1005,Eastgate Cafe,2026-05-02,7,-1.25\n"
                 "A1006,Fjord Freight AS,2026-12-31,1,1999.00\n"},
      // A1002 falls on 30 February and A1004 orders nothing: four records of 56 bytes.
      .outputs = {Hex("C1F1F0F0F140C183948540E3969693A240404040404040404040F2F0F2F6F0F3F1F4F0F0F0F1F20000450C"
                      "00001518F0F0F0F0F0F5F4F0C0"
                      "C1F1F0F0F340C396828193A34081958440E29695A24040404040F2F0F2F6F0F4F0F1F0F0F2F5F00000035C"
                      "0000222EF0F0F0F0F0F8F7F5C0"
                      "C1F1F0F0F540C581A2A38781A38540C381868540404040404040F2F0F2F6F0F5F0F2F0F0F0F0F70000125D"
                      "FFFFFC95F0F0F0F0F0F0F8F7D5"
                      "C1F1F0F0F640C69196998440C69985898788A340C1E240404040F2F0F2F6F1F2F3F1F0F0F0F0F10199900C"
                      "00030CDCF0F0F0F1F9F9F9F0C0")},
      .code = NEX_INPUT_INVALID,
  };
}

}  // namespace nexapi::test
