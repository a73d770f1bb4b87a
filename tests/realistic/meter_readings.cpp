// A power company's meter readings, binary records of 32 bytes written by a collector on a little-endian
// machine: the meter a 4-byte integer, the day of reading in BCD, the reading a double, the previous reading
// packed with one place, a status byte of 0 to 3 and the region in Latin-1. A record with an impossible date
// or an unknown status is set aside. The readings become UTF-8 lines with the consumption since the last
// reading, and a last line with the total consumption and the highest reading.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap MeterReadings() {
  Map map("MeterReadings");
  const Type meter = map.IntegerItem("Meter", 4, ByteOrder::Little).Unsigned();
  const Type day = map.BcdDateItem("ReadOn", 8, {date::CCYY, date::MM, date::DD});
  const Type reading = map.FloatItem("Reading", 8);
  const Type previous = map.PackedItem("Previous", 5, 1).Unsigned();
  // The bounds of a range are held in the item's own form: here single binary bytes.
  const Type status = map.IntegerItem("Status", 1).Unsigned().InRanges({{Hex("00"), Hex("03")}});
  const Type region = map.TextItem("Region").In(Charset::Latin1).PadRight(10);
  const Type record = map.Fixed("Reading", {meter, day, reading, previous, status, region});
  const Type readings = map.Sequence("Readings", {OneOrMore(record).Restart()});

  const Type lineMeter = map.NumberItem("LineMeter");
  const Type lineDay = map.DateItem("LineDay", {date::CCYY, "-", date::MM, "-", date::DD});
  const Type lineReading = map.NumberItem("LineReading").Places(3, 3);
  const Type lineUsed = map.NumberItem("LineUsed").Places(1, 1);
  const Type lineStatus = map.TextItem("LineStatus");
  const Type lineRegion = map.TextItem("LineRegion").In(Charset::Utf8);
  const Type line =
      map.Delimited("Line", ",", {lineMeter, lineDay, lineReading, lineUsed, lineStatus, lineRegion})
          .Terminator("\n");
  const Type totalLabel = map.TextItem("TotalLabel");
  const Type totalUsed = map.NumberItem("TotalUsed").Places(2, 2);
  const Type maxLabel = map.TextItem("MaxLabel");
  const Type maxReading = map.NumberItem("MaxReading").Places(3, 3);
  const Type totals =
      map.Delimited("Totals", ",", {totalLabel, totalUsed, maxLabel, maxReading}).Terminator("\n");
  const Type report = map.Sequence("Report", {OneOrMore(line), totals});

  const Card in = map.Input("Readings", readings).File("readings.bin");
  const FunctionalMap toLine = map.Function("ToLine");
  const Card r = toLine.Input("Reading", record);
  const Expr word = If(Eq(r[status], Int(0)), Text("ok"),
                       If(Eq(r[status], Int(1)), Text("estimated"),
                          If(Eq(r[status], Int(2)), Text("replaced"), Text("disputed"))));
  toLine.Output("Line", line,
                {{lineMeter, r[meter]},
                 {lineDay, r[day]},
                 {lineReading, r[reading]},
                 {lineUsed, Round(r[reading] - r[previous], Int(1))},
                 {lineStatus, word},
                 {lineRegion, r[region]}});
  const Path all = in[record];
  map.Output("Report", report,
             {{line, toLine(all)},
              {totals,
               {{totalLabel, Text("total")},
                {totalUsed, Sum(all[reading] - all[previous])},
                {maxLabel, Text("max")},
                {maxReading, Max(all[reading])}}}})
      .File("report.csv");

  return {
      .name = "meter_readings",
      .compiled = map.Bytes(),
      // Six records; the third is read in month 13 and the fifth has status 7.
      .inputs = {Hex(
          "61AE0A002026013100000000C01CC840000120010F0054726F6D73F82020202062AE0A00202601310000000000A28E40"
          "000009755F01C56C6573756E6420202063AE0A0020261301000000000000F03F000000010F004E617276696B20202020"
          "64AE0A00202602280000000004F9E540000441000F02426F64F820202020202065AE0A00202602280000000000002440"
          "000000100F07416C746120202020202066AE0A002026030100000000C0C9B440000050003F034B69726B656E6573202"
          "0")},
      // 980.25 - 975.5 is 4.75, and 5321.75 - 5000.3 is 321.45: both round up.
      .outputs = {"700001,2026-01-31,12345.500,344.5,ok,Troms\xC3\xB8\n"
                  "700002,2026-01-31,980.250,4.8,estimated,\xC3\x85lesund\n"
                  "700004,2026-02-28,45000.125,900.1,replaced,Bod\xC3\xB8\n"
                  "700006,2026-03-01,5321.750,321.5,disputed,Kirkenes\n"
                  "total,1570.83,max,45000.125\n"},
      .code = NEX_INPUT_INVALID,
  };
}

}  // namespace nexapi::test
