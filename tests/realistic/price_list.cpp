// A supplier's price list, a line for each article, read four articles at a time over several passes as a
// long list would be. Each article becomes a fixed EBCDIC record for the ordering system: the description
// without its stray blanks and in capitals, the net price and the price with 25% tax, both packed.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap PriceList() {
  Map map("PriceList");
  const Type sku = map.TextItem("Sku").Size(1, 8);
  const Type description = map.TextItem("Description").Size(1, 40);
  const Type price = map.NumberItem("NetPrice").Places(2, 2);
  const Type article = map.Delimited("Article", ";", {sku, description, price}).Terminator("\n");
  const Type articles = map.Sequence("Articles", {OneOrMore(article)});

  const Type recordSku = map.TextItem("RecordSku").In(Charset::Ebcdic).PadRight(8);
  const Type recordText = map.TextItem("RecordText").In(Charset::Ebcdic).PadRight(20);
  const Type recordNet = map.PackedItem("RecordNet", 4, 2);
  const Type recordGross = map.PackedItem("RecordGross", 4, 2);
  const Type record = map.Fixed("PriceRecord", {recordSku, recordText, recordNet, recordGross});
  const Type records = map.Sequence("PriceRecords", {OneOrMore(record)});

  const Card in = map.Input("Articles", articles).File("prices.txt").InFetchUnits(4);
  const FunctionalMap toRecord = map.Function("ToRecord");
  const Card a = toRecord.Input("Article", article);
  toRecord.Output(
      "PriceRecord", record,
      {{recordSku, a[sku]},
       {recordText, UpperCase(Call(Op::TRIMRIGHT, Call(Op::TRIMLEFT, a[description], None()), None()))},
       {recordNet, a[price]},
       {recordGross, Round(a[price] * Decimal("1.25"), Int(2))}});
  map.Output("PriceRecords", records, {{record, toRecord(in[article])}}).File("prices.dat");

  return {
      .name = "price_list",
      .compiled = map.Bytes(),
      .inputs = {"W-100;  steel widget ;4.00\n"
                 "W-101;brass widget;4.80\n"
                 "B-200; hex bolt m8;0.36\n"
                 "B-201;hex bolt m10  ;0.52\n"
                 "N-300;nut m8;0.10\n"
                 "N-301; nut m10;0.14\n"
                 "S-400;spring washer;0.07\n"
                 "S-401;flat washer  ;0.05\n"
                 "G-500;gear, spur 20t;12.90\n"
                 "G-501;gear, bevel;19.99\n"},
      // Ten records of 36 bytes; 0.07 x 1.25 is 0.0875 and rounds up to 0.09.
      .outputs = {Hex("E660F1F0F0404040E2E3C5C5D340E6C9C4C7C5E340404040404040400000400C0000500CE660F1F0"
                      "F1404040C2D9C1E2E240E6C9C4C7C5E340404040404040400000480C0000600CC260F2F0F0404040"
                      "C8C5E740C2D6D3E340D4F84040404040404040400000036C0000045CC260F2F0F1404040C8C5E740"
                      "C2D6D3E340D4F1F040404040404040400000052C0000065CD560F3F0F0404040D5E4E340D4F84040"
                      "4040404040404040404040400000010C0000013CD560F3F0F1404040D5E4E340D4F1F04040404040"
                      "40404040404040400000014C0000018CE260F4F0F0404040E2D7D9C9D5C740E6C1E2C8C5D9404040"
                      "404040400000007C0000009CE260F4F0F1404040C6D3C1E340E6C1E2C8C5D9404040404040404040"
                      "0000005C0000006CC760F5F0F0404040C7C5C1D96B40E2D7E4D940F2F0E34040404040400001290C"
                      "0001613CC760F5F0F1404040C7C5C1D96B40C2C5E5C5D34040404040404040400001999C0002499C")},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
