// A warehouse's dispatch file: a header, then parcels and pallets in any order, each sent with one of three
// carriers, a remark wherever the clerk wanted one, and a trailer whose count and weight come in either order
// and whose count must be that of the shipments. It becomes a manifest with the parcels and the pallets
// listed apart and a last line of totals.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

// Declares the input types, then the output types, then the rules that join them, and returns the
// compiled map with one sample dispatch and the manifest expected from it. Parcels and pallets are
// partitions of one shipment type: the counts go through the shared type, while the listing goes
// through the partitions, each with a functional map of its own. Both functional maps use the same
// two lambdas for the carrier and the tracking number, so the two kinds of line show them alike.
RealisticMap Shipments() {
  Map map("Shipments");
  const Type warehouse = map.TextItem("Warehouse").Size(1, 12);
  const Type sent = map.DateItem("Sent", {date::CCYY, "-", date::MM, "-", date::DD});
  const Type header = map.Delimited("Header", ";", {warehouse, sent}).Initiator("HDR;").Terminator("\n");
  const Type id = map.TextItem("ShipmentId").Size(7);
  // One or two decimals are read, so 2.5, 412.0 and 0.75 all fit. The second place counts in the
  // sum and is rounded away only when a line is written.
  const Type weight = map.NumberItem("Weight").Places(1, 2);
  const Type places = map.NumberItem("Places").Places(0, 0).InRanges({{"1", "33"}});
  const Type posten = map.TextItem("Posten").Initiator("POSTEN:").Size(9);
  const Type dhl = map.TextItem("Dhl").Initiator("DHL:").Size(10);
  const Type ups = map.TextItem("Ups").Initiator("UPS:").Size(18);
  // The initiators tell the carriers apart. They are syntax and stay out of the value, so
  // POSTEN:370000001 reaches the manifest as 370000001.
  const Type carrier = map.Choice("Carrier", {posten, dhl, ups});
  const Type parcel = map.Delimited("Parcel", ";", {id, weight, carrier}).Initiator("PCL;").Terminator("\n");
  const Type pallet =
      map.Delimited("Pallet", ";", {id, weight, places, carrier}).Initiator("PAL;").Terminator("\n");
  // The initiator, PCL; or PAL;, decides the partition, so the two kinds may alternate freely.
  const Type shipment = map.Sequence("Shipment").Partitions({parcel, pallet});
  const Type count = map.NumberItem("Count").Initiator("N=").Terminator(";");
  const Type total = map.NumberItem("TotalWeight").Initiator("W=").Terminator(";");
  // Each field closes with its own semicolon, since in a free order neither is known to be the
  // last: W=415.25;N=3; reads as well as N=3;W=415.25;.
  const Type trailer = map.Unordered("Trailer", {count, total}).Initiator("TRL;").Terminator("\n");
  const Type remark = map.TextItem("Remark").Initiator("#").Terminator("\n");
  // The rule on the trailer counts parcels and pallets together, so N=3 holds for the sample's two
  // parcels and one pallet. A floating remark is no shipment and does not add to the count.
  const Type dispatch =
      map.Sequence("Dispatch", {header, OneOrMore(shipment),
                                One(trailer).Where(Eq(Ref(trailer)[count], Count(InComponent(shipment))))})
          .Floating(remark);

  const Type titleLabel = map.TextItem("TitleLabel");
  const Type titleWarehouse = map.TextItem("TitleWarehouse");
  const Type titleDate = map.DateItem("TitleDate", {date::DD, " ", date::MON, " ", date::CCYY});
  const Type title = map.Delimited("Title", " ", {titleLabel, titleWarehouse, titleDate}).Terminator("\n");
  // The line has no delimiter, so each width leaves room for a space after the longest value: 6 +
  // 1 for the kind, 7 + 1 for the number, 6 + 1 for Posten and 18 + 1 for a UPS number. A longer
  // value needs a wider column.
  const Type lineKind = map.TextItem("LineKind").PadRight(7);
  const Type lineId = map.TextItem("LineId").PadRight(8);
  const Type lineCarrier = map.TextItem("LineCarrier").PadRight(7);
  const Type lineTracking = map.TextItem("LineTracking").PadRight(19);
  const Type lineWeight = map.NumberItem("LineWeight").Places(1, 1).PadLeft(7);
  const Type parcelLine =
      map.Fixed("ParcelLine", {lineKind, lineId, lineCarrier, lineTracking, lineWeight}).Terminator("\n");
  const Type linePlaces = map.NumberItem("LinePlaces").PadLeft(3);
  const Type palletLine =
      map.Fixed("PalletLine", {lineKind, lineId, lineCarrier, lineTracking, lineWeight, linePlaces})
          .Terminator("\n");
  const Type shipped = map.NumberItem("Shipped");
  const Type shippedLabel = map.TextItem("ShippedLabel");
  // Rounded after the addition: 2.5 + 412.0 + 0.75 is 415.25, shown as 415.3, so a half goes up.
  const Type kilos = map.NumberItem("Kilos").Places(1, 1);
  const Type kilosLabel = map.TextItem("KilosLabel");
  const Type totals =
      map.Delimited("Totals", " ", {shipped, shippedLabel, kilos, kilosLabel}).Terminator("\n");
  const Type manifest = map.Sequence("Manifest", {title, Many(parcelLine), Many(palletLine), totals});

  const Card in = map.Input("Dispatch", dispatch).File("dispatch.txt");
  // Which carrier takes the shipment, and its tracking number with that carrier.
  const auto carrierOf = [&](const Path& c) {
    // UPS is what remains when the other two are absent, which holds while the choice has three
    // carriers. A fourth would need a test here and a place in the tracking lambda below.
    return If(Present(c[posten]), Text("Posten"), If(Present(c[dhl]), Text("DHL"), Text("UPS")));
  };
  // One carrier is present in a choice, so the first value found is the tracking number.
  const auto trackingOf = [&](const Path& c) { return Either(c[posten], Either(c[dhl], c[ups])); };
  const FunctionalMap toParcel = map.Function("ToParcelLine");
  const Card p = toParcel.Input("Parcel", parcel);
  toParcel.Output("ParcelLine", parcelLine,
                  {{lineKind, Text("parcel")},
                   {lineId, p[id]},
                   {lineCarrier, carrierOf(p[carrier])},
                   {lineTracking, trackingOf(p[carrier])},
                   {lineWeight, p[weight]}});
  const FunctionalMap toPallet = map.Function("ToPalletLine");
  const Card q = toPallet.Input("Pallet", pallet);
  toPallet.Output("PalletLine", palletLine,
                  {{lineKind, Text("pallet")},
                   {lineId, q[id]},
                   {lineCarrier, carrierOf(q[carrier])},
                   {lineTracking, trackingOf(q[carrier])},
                   {lineWeight, q[weight]},
                   {linePlaces, q[places]}});
  // Looking within the input for a partition reaches through the shipments and keeps the file's
  // order, so SHP-001 and SHP-003 come first and SHP-002 follows. The kilos add up the shipments'
  // own weights; the trailer's figure is another type and is not added in.
  map.Output("Manifest", manifest,
             {{title,
               {{titleLabel, Text("Manifest")},
                {titleWarehouse, in[header][warehouse]},
                {titleDate, in[header][sent]}}},
              {parcelLine, toParcel(in.Within(parcel))},
              {palletLine, toPallet(in.Within(pallet))},
              {totals,
               {{shipped, Count(in[shipment])},
                {shippedLabel, Text("shipments")},
                {kilos, Sum(in.Within(weight))},
                {kilosLabel, Text("kg")}}}})
      .File("manifest.txt");

  return {
      .name = "shipments",
      .compiled = map.Bytes(),
      .inputs = {"HDR;WH-OSLO;2026-06-01\n"
                 "PCL;SHP-001;2.5;POSTEN:370000001\n"
                 "#fragile, keep upright\n"
                 "PAL;SHP-002;412.0;4;DHL:JD01400002\n"
                 "PCL;SHP-003;0.75;UPS:1Z999AA10123456784\n"
                 "TRL;W=415.25;N=3;\n"},
      // 0.75 kg is shown to one place as 0.8.
      .outputs = {"Manifest WH-OSLO 01 Jun 2026\n"
                  "parcel SHP-001 Posten 370000001              2.5\n"
                  "parcel SHP-003 UPS    1Z999AA10123456784     0.8\n"
                  "pallet SHP-002 DHL    JD01400002           412.0  4\n"
                  "3 shipments 415.3 kg\n"},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
