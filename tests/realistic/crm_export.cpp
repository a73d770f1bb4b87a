// Customers exported from a CRM system as a spreadsheet would write them: UTF-8 behind a byte-order mark, a
// line of headings, and the names and towns in quotes, where a comma belongs to the text. Each customer
// becomes an element of a small XML file for a web shop, the phone left out where there is none and an
// ampersand written as the entity that XML needs.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap CrmExport() {
  Map map("CrmExport");
  constexpr Charset kUtf8 = Charset::Utf8;
  const Type mark = map.BytesItem("Mark", 3).Exactly(Hex("EFBBBF"));
  const Type headings = map.TextItem("Headings").In(kUtf8).Terminator("\r\n");
  const Type id = map.NumberItem("CustomerId").Places(0, 0);
  const Type name = map.TextItem("Name").In(kUtf8).Initiator(OpeningQuote()).Terminator(ClosingQuote());
  const Type town = map.TextItem("Town").In(kUtf8).Initiator(OpeningQuote()).Terminator(ClosingQuote());
  const Type phone = map.TextItem("Phone").In(kUtf8).Size(1, 20);
  const Type row = map.Delimited("Row", ",", {id, name, town, Optional(phone)}).Terminator("\r\n");
  const Type sheet = map.Sequence("Sheet", {mark, headings, OneOrMore(row)});

  const Type xmlId = map.NumberItem("XmlId").Initiator(" id=\"").Terminator("\">");
  const Type xmlName = map.TextItem("XmlName").In(kUtf8).Initiator("<name>").Terminator("</name>");
  const Type xmlTown = map.TextItem("XmlTown").In(kUtf8).Initiator("<town>").Terminator("</town>");
  const Type xmlPhone = map.TextItem("XmlPhone").In(kUtf8).Initiator("<phone>").Terminator("</phone>");
  const Type customer = map.Sequence("Customer", {xmlId, xmlName, xmlTown, Optional(xmlPhone)})
                            .Initiator("<customer")
                            .Terminator("</customer>\n");
  const Type document = map.Sequence("Customers", {OneOrMore(customer)})
                            .Initiator("<customers>\n")
                            .Terminator("</customers>\n");

  const Card in = map.Input("Sheet", sheet).File("customers.csv");
  const FunctionalMap toCustomer = map.Function("ToCustomer");
  const Card r = toCustomer.Input("Row", row);
  const auto escaped = [](const Expr& text) { return Substitute(text, Text("&"), Text("&amp;")); };
  toCustomer.Output(
      "Customer", customer,
      {{xmlId, r[id]}, {xmlName, escaped(r[name])}, {xmlTown, escaped(r[town])}, {xmlPhone, r[phone]}});
  map.Output("Customers", document, {{customer, toCustomer(in[row])}}).File("customers.xml");

  return {
      .name = "crm_export",
      .compiled = map.Bytes(),
      // id,name,town,phone / 1,"Hansen, Ole","Oslo",+47 22 00 00 01 / 2,"Åsa Öberg","Malmö",
      // 3,"O'Brien & Sons","Dublin, Ireland",+353 1 555 0100, behind the mark and with CR LF
      .inputs = {Hex("EFBBBF") + "id,name,town,phone\r\n" + "1,\"Hansen, Ole\",\"Oslo\",+47 22 00 00 01\r\n" +
                 "2,\"\xC3\x85sa \xC3\x96" + "berg\",\"Malm\xC3\xB6\",\r\n" +
                 "3,\"O'Brien & Sons\",\"Dublin, Ireland\",+353 1 555 0100\r\n"},
      .outputs = {"<customers>\n"
                  "<customer id=\"1\"><name>Hansen, Ole</name><town>Oslo</town><phone>+47 22 00 00 01</phone>"
                  "</customer>\n"
                  "<customer id=\"2\"><name>\xC3\x85sa \xC3\x96"
                  "berg</name><town>Malm\xC3\xB6</town></customer>\n"
                  "<customer id=\"3\"><name>O'Brien &amp; Sons</name><town>Dublin, Ireland</town>"
                  "<phone>+353 1 555 0100</phone></customer>\n"
                  "</customers>\n"},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
