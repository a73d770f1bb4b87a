// A buyer's purchase orders in an interchange whose header names the separator and the segment terminator
// that the rest of it uses; a "?" releases a separator inside a field. A line with a bad quantity is set
// aside and the others are confirmed: one line each, numbered in three digits, with the line amounts, and a
// last line with the order's total. The buyer also gets back an acknowledgement segment for each line
// accepted, in the interchange's syntax, a separator inside a field released again.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

// A type has to exist before a group or a rule can name it, so the input's types are made first,
// then both output layouts, then the cards and functional maps that join them. The bytes are taken
// once the map is whole.
RealisticMap PurchaseOrders() {
  Map map("PurchaseOrders");
  const Type separator = map.SyntaxItem("Separator").Size(1);
  const Type terminator = map.SyntaxItem("Terminator").Size(1);
  const Type sender = map.TextItem("Sender").Size(10);
  // Nothing divides these three, so they are found by place: in ISA|SUPPLIER01' the character
  // after ISA is the separator, the next ten are the sender and the one after those is the
  // terminator. The sender's fixed size is what puts the terminator where it is read.
  const Type header = map.Sequence("Header", {separator, sender, terminator}).Initiator("ISA");
  // Both take their value from the header, here | and ', so the header must stand before the
  // segments that use them.
  const Syntax between = LastValueOf(separator, "*");
  const Syntax end = LastValueOf(terminator, "~");

  const Type purpose = map.TextItem("Purpose").Size(2).OneOf({"00", "05"});
  const Type number = map.TextItem("PoNumber").Size(1, 22);
  const Type ordered = map.DateItem("PoDate", {date::CCYY, date::MM, date::DD});
  // With Prefix a separator stands before the first field too, as in BEG|00|PO-4711.
  const Type begin =
      map.Delimited("Begin", between, {purpose, number, ordered}).Prefix().Initiator("BEG").Terminator(end);
  const Type lineNo = map.NumberItem("LineNo").Places(0, 0);
  const Type quantity = map.NumberItem("Quantity").Places(0, 3);
  const Type unit = map.TextItem("Unit").Size(2).OneOf({"EA", "BX", "KG"});
  const Type price = map.NumberItem("Price").Places(0, 4);
  const Type sku = map.TextItem("Sku").Size(1, 20);
  // The released separator in BOLT M8?|40 is data, so the line still has five fields and its sku
  // is BOLT M8|40.
  const Type line = map.Delimited("PoLine", between, {lineNo, quantity, unit, price, sku})
                        .Prefix()
                        .Initiator("PO1")
                        .Terminator(end)
                        .Release("?");
  const Type interchange = map.Sequence("Interchange", {header, begin, Component(OneOrMore(line)).Restart()});

  const Type confirmPo = map.TextItem("ConfirmPo");
  const Type confirmDate = map.DateItem("ConfirmDate", {date::DD, "/", date::MM, "/", date::CCYY});
  const Type confirmFrom = map.TextItem("ConfirmFrom");
  const Type confirmation =
      map.Delimited("Confirmation", ";", {confirmPo, confirmDate, confirmFrom}).Terminator("\n");
  // Text, not a number, so that the leading zeros of 001 are kept.
  const Type itemNo = map.TextItem("ItemNo");
  const Type itemSku = map.TextItem("ItemSku");
  const Type itemQuantity = map.TextItem("ItemQuantity");
  const std::vector<number::Element> money = {number::Minus(), number::Point(".", number::Need::Required)};
  const Type itemAmount = map.NumberItem("ItemAmount").Format(money).Places(2, 2);
  const Type item = map.Delimited("Item", ";", {itemNo, itemSku, itemQuantity, itemAmount}).Terminator("\n");
  const Type totalLabel = map.TextItem("TotalLabel");
  const Type totalAmount = map.NumberItem("TotalAmount").Format(money).Places(2, 2);
  const Type total = map.Delimited("Total", ";", {totalLabel, totalAmount}).Terminator("\n");
  const Type confirmations = map.Sequence("Confirmations", {confirmation, OneOrMore(item), total});

  const Type ackNo = map.NumberItem("AckNo");
  const Type ackSku = map.TextItem("AckSku");
  const Type ackStatus = map.TextItem("AckStatus");
  // These marks are literals that match the ones the sample's header names; a sample with another
  // header needs them changed here as well.
  const Type ack = map.Delimited("Ack", "|", {ackNo, ackSku, ackStatus})
                       .Prefix()
                       .Initiator("ACK")
                       .Terminator("'")
                       .Release("?");
  const Type acks = map.Sequence("Acks", {OneOrMore(ack)});

  const Card in = map.Input("Interchange", interchange).File("orders.edi");
  const FunctionalMap toItem = map.Function("ToItem");
  const Card l = toItem.Input("Line", line);
  // The number comes from the line's own field and not from a count, so the confirmed lines run
  // 001, 002, 004.
  toItem.Output("Item", item,
                {{itemNo, FillLeft(AsText(l[lineNo]), Text("0"), Int(3))},
                 {itemSku, l[sku]},
                 {itemQuantity, AsText(l[quantity]) + Text(" ") + LowerCase(l[unit])},
                 {itemAmount, Round(l[quantity] * l[price], Int(2))}});
  // The total adds the unrounded products and is rounded only when written, so it can differ from
  // the sum of the printed amounts: two lines of 0.004 each print 0.00 but total 0.01.
  map.Output(
         "Confirmations", confirmations,
         {{confirmation,
           {{confirmPo, in[begin][number]},
            {confirmDate, in[begin][ordered]},
            {confirmFrom, in[header][sender]}}},
          {item, toItem(in[line])},
          {total, {{totalLabel, Text("total")}, {totalAmount, Sum(in[line][quantity] * in[line][price])}}}})
      .File("confirmations.txt");
  const FunctionalMap toAck = map.Function("ToAck");
  const Card k = toAck.Input("Line", line);
  // The sku arrives here without its release character; writing the segment puts the ? back before
  // the |.
  toAck.Output("Ack", ack, {{ackNo, k[lineNo]}, {ackSku, k[sku]}, {ackStatus, Text("IA")}});
  map.Output("Acks", acks, {{ack, toAck(in[line])}}).File("acks.edi");

  // The outputs stand in the order of the Output calls. The code reports the dropped line although
  // both files are written.
  return {
      .name = "purchase_orders",
      .compiled = map.Bytes(),
      .inputs = {"ISA|SUPPLIER01'"
                 "BEG|00|PO-4711|20260314'"
                 "PO1|1|10|EA|4.25|WIDGET-A'"
                 "PO1|2|2.5|KG|18.6|BOLT M8?|40'"
                 "PO1|3|x|EA|1.00|NUT-M8'"
                 "PO1|4|3|BX|12.3333|WASHER-100'"},
      // 2.5 x 18.6 is 46.50, and 3 x 12.3333 is 36.9999: 37.00 the line, and 126.00 the whole, 125.9999.
      .outputs = {"PO-4711;14/03/2026;SUPPLIER01\n"
                  "001;WIDGET-A;10 ea;42.50\n"
                  "002;BOLT M8|40;2.5 kg;46.50\n"
                  "004;WASHER-100;3 bx;37.00\n"
                  "total;126.00\n",
                  "ACK|1|WIDGET-A|IA'ACK|2|BOLT M8?|40|IA'ACK|4|WASHER-100|IA'"},
      .code = NEX_INPUT_INVALID,
  };
}

}  // namespace nexapi::test
