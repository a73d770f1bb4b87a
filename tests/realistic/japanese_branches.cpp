// Orders of a Japanese tea merchant's branches, in Shift_JIS with commas between the fields, become a list in
// EUC-JP for the head office, with the branch's name cut to its first two characters and the quantity and
// amount marked with their counters, fixed records in IBM-939 for the host, where the Japanese is held
// between shift-out and shift-in, and a list of the products in JIS for the mail to the shops.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap JapaneseBranches() {
  constexpr auto kIbm939 = static_cast<Charset>(182);
  Map map("JapaneseBranches");
  // The map's own texts, its literals among them, are in Shift_JIS.
  map.Flag(MapFlag::DoubleByte);
  const Type code = map.TextItem("Code").In(Charset::Sjis).Size(1, 8);
  const Type branch = map.TextItem("Branch").In(Charset::Sjis).Size(1, 20);
  const Type product = map.TextItem("Product").In(Charset::Sjis).Size(1, 40);
  const Type quantity = map.NumberItem("Quantity").Places(0, 0);
  const Type price = map.NumberItem("Price").Places(0, 0);
  const Type order = map.Delimited("Order", ",", {code, branch, product, quantity, price}).Terminator("\r\n");
  const Type orders = map.Sequence("Orders", {OneOrMore(order)});

  const Type listCode = map.TextItem("ListCode").In(Charset::Euc);
  const Type listBranch = map.TextItem("ListBranch").In(Charset::Euc);
  const Type listProduct = map.TextItem("ListProduct").In(Charset::Euc);
  const Type listQuantity = map.TextItem("ListQuantity").In(Charset::Euc);
  const Type listAmount = map.TextItem("ListAmount").In(Charset::Euc);
  const Type entry =
      map.Delimited("Entry", "\t", {listCode, listBranch, listProduct, listQuantity, listAmount})
          .Terminator("\n");
  const Type list = map.Sequence("List", {OneOrMore(entry)});

  // mapbuilder encodes a default pad only in the sets built in; for IBM-939 its blank is given.
  const std::string blank = Hex("40");
  const Type hostCode = map.TextItem("HostCode").In(kIbm939).PadRight(8, blank);
  const Type hostProduct = map.TextItem("HostProduct").In(kIbm939).PadRight(24, blank);
  const Type hostQuantity = map.NumberItem("HostQuantity").In(kIbm939).PadLeft(4, blank);
  const Type hostAmount = map.NumberItem("HostAmount").In(kIbm939).PadLeft(8, blank);
  const Type record = map.Fixed("Record", {hostCode, hostProduct, hostQuantity, hostAmount});
  const Type records = map.Sequence("Records", {OneOrMore(record)});

  const Type mailCode = map.TextItem("MailCode").In(Charset::Jis);
  const Type mailProduct = map.TextItem("MailProduct").In(Charset::Jis);
  const Type mailLine = map.Delimited("MailLine", "\t", {mailCode, mailProduct}).Terminator("\n");
  const Type mail = map.Sequence("Mail", {OneOrMore(mailLine)});

  const Card in = map.Input("Orders", orders).File("orders.sjis");
  const FunctionalMap toEntry = map.Function("ToEntry");
  const Card e = toEntry.Input("Order", order);
  toEntry.Output("Entry", entry,
                 {{listCode, e[code]},
                  {listBranch, Left(e[branch], Int(2))},
                  {listProduct, e[product]},
                  {listQuantity, AsText(e[quantity]) + Text(Encoded("個", Charset::Sjis))},
                  {listAmount, AsText(e[quantity] * e[price]) + Text(Encoded("円", Charset::Sjis))}});
  const FunctionalMap toRecord = map.Function("ToRecord");
  const Card r = toRecord.Input("Order", order);
  toRecord.Output("Record", record,
                  {{hostCode, r[code]},
                   {hostProduct, r[product]},
                   {hostQuantity, r[quantity]},
                   {hostAmount, r[quantity] * r[price]}});
  map.Output("List", list, {{entry, toEntry(in[order])}}).File("list.euc");
  map.Output("Records", records, {{record, toRecord(in[order])}}).File("records.939");
  const FunctionalMap toMailLine = map.Function("ToMailLine");
  const Card m = toMailLine.Input("Order", order);
  toMailLine.Output("MailLine", mailLine, {{mailCode, m[code]}, {mailProduct, m[product]}});
  map.Output("Mail", mail, {{mailLine, toMailLine(in[order])}}).File("mail.jis");

  return {
      .name = "japanese_branches",
      .compiled = map.Bytes(),
      // JP-001,東京本店,緑茶 ティーバッグ,24,350
      // JP-002,大阪支店,抹茶カステラ,6,1200
      // JP-003,札幌営業所,味噌ラーメン,40,98
      // JP-004,ｱｷﾊﾞﾗ店,ほうじ茶,12,480 (the branch in half-width katakana, one byte each)
      .inputs = {Hex("4A502D3030312C938C8B9E967B93582C97CE92832083658342815B836F8362834F2C32342C3335300D0A"
                     "4A502D3030322C91E58DE38E7893582C96959283834A8358836583892C362C313230300D0A"
                     "4A502D3030332C8E44967989638BC68F8A2C96A191588389815B838183932C34302C39380D0A"
                     "4A502D3030342CB1B7CADED793582C82D982A482B692832C31322C3438300D0A")},
      .outputs =
          {Hex("4A502D30303109C5ECB5FE09CED0C3E320A5C6A5A3A1BCA5D0A5C3A5B0093234B8C40938343030B1DF0A"
               "4A502D30303209C2E7BAE509CBF5C3E3A5ABA5B9A5C6A5E90936B8C40937323030B1DF0A"
               "4A502D30303309BBA5CBDA09CCA3C1B9A5E9A1BCA5E1A5F3093430B8C40933393230B1DF0A"
               "4A502D303034098EB18EB709A4DBA4A6A4B8C3E3093132B8C40935373630B1DF0A"),
           Hex("D1D760F0F0F140400E48A549770F400E43944348435843CF435643C20F4040404040F2F440404040F8F4F0F0"
               "D1D760F0F0F240400E51E049774386438E439443AD0F40404040404040404040404040F640404040F7F2F0F0"
               "D1D760F0F0F340400E477F506243AD435843A743BD0F404040404040404040404040F4F040404040F3F9F2F0"
               "D1D760F0F0F440400E44A3448344C649770F40404040404040404040404040404040F1F240404040F5F7F6F0"),
           // JIS goes back to single bytes with ESC ( J, the Roman set, where the ASCII set's ESC ( B
           // would serve as well for these characters.
           Hex("4A502D303031091B24424E5043631B284A201B244225462523213C2550254325301B284A0A"
               "4A502D303032091B24424B754363252B2539254625691B284A0A"
               "4A502D303033091B24424C2341392569213C256125731B284A0A"
               "4A502D303034091B2442245B2426243843631B284A0A")},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
