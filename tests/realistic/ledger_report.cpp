// A bank's ledger entries, fixed records in EBCDIC with the day of posting as a day of the year, the amount
// packed, the units a binary integer and the reference zoned, become a statement that people read: the date
// spelled out, one line for each entry, and a last line with the number of entries and their sum.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

// Builds the map in the order its parts depend on each other: the input types, the output types,
// the function that turns one entry into one line, and last the statement that calls it. The same
// path of entries feeds the lines, the count and the sum, so the three cover the same records.
// What is returned pairs the map's bytes with an input and the exact text expected from it.
RealisticMap LedgerReport() {
  Map map("LedgerReport");
  const Type account = map.TextItem("Account").In(Charset::Ebcdic).Size(8);
  const Type posted = map.DateItem("Posted", {date::CCYY, date::DDD}).In(Charset::Ebcdic).Size(7);
  const Type amount = map.PackedItem("Amount", 5, 2);
  const Type units = map.IntegerItem("Units", 2, ByteOrder::Big).Unsigned();
  const Type reference = map.ZonedItem("Reference", 6).Unsigned().In(Charset::Ebcdic);
  // No terminator parts the entries, so the sizes alone find each field: 8 + 7 + 5 + 2 + 6 makes
  // 28 bytes, and a changed size shifts all that follows.
  const Type entry = map.Fixed("Entry", {account, posted, amount, units, reference});
  const Type ledger = map.Sequence("Ledger", {OneOrMore(entry)});

  // Shared by the line amounts and the total, so both print alike: -0.05 keeps its zero before the
  // point, and a positive amount shows no sign.
  const std::vector<number::Element> money = {number::Minus(), number::Point(".", number::Need::Required),
                                              number::ZeroBeforePoint()};
  const Type title = map.TextItem("Title").Terminator("\n");
  const Type lineAccount = map.TextItem("LineAccount").PadRight(10);
  // The longest date, such as September 30, 2026, takes 18 of the 20 places.
  const Type lineDate = map.DateItem("LineDate", {date::MONTH, " ", date::D, ", ", date::CCYY}).PadRight(20);
  const Type lineUnits = map.NumberItem("LineUnits").PadLeft(6);
  // The blanks go outside the sign, which stays next to the digits, as in -250.75.
  const Type lineAmount = map.NumberItem("LineAmount").Format(money).Places(2, 2).PadLeft(12).PadBeforeSign();
  const Type lineReference = map.NumberItem("LineReference").PadLeft(8);
  const Type line =
      map.Fixed("Line", {lineAccount, lineDate, lineUnits, lineAmount, lineReference}).Terminator("\n");
  // 30 is the width of account and date together, 10 + 20, which puts the count under the units
  // and the sum under the amounts.
  const Type totalLabel = map.TextItem("TotalLabel").PadRight(30);
  const Type totalCount = map.NumberItem("TotalCount").PadLeft(6);
  const Type totalSum = map.NumberItem("TotalSum").Format(money).Places(2, 2).PadLeft(12).PadBeforeSign();
  const Type total = map.Fixed("Total", {totalLabel, totalCount, totalSum}).Terminator("\n");
  const Type statement = map.Sequence("Statement", {title, OneOrMore(line), total});

  const Card in = map.Input("Ledger", ledger).File("ledger.dat");
  const FunctionalMap toLine = map.Function("ToLine");
  const Card e = toLine.Input("Entry", entry);
  toLine.Output("Line", line,
                {{lineAccount, e[account]},
                 {lineDate, e[posted]},
                 {lineUnits, e[units]},
                 {lineAmount, e[amount]},
                 {lineReference, e[reference]}});
  map.Output("Statement", statement,
             {{title, Text("Ledger")},
              {line, toLine(in[entry])},
              {total,
               {{totalLabel, Text("Entries")},
                {totalCount, Count(in[entry])},
                {totalSum, Sum(in[entry][amount])}}}})
      .File("statement.txt");

  // Day 059 gives February 28 and day 185 July 4, as 2026 is no leap year. The sum is 1500.00 -
  // 250.75 + 12345.67 - 0.05 = 13594.87.
  return {
      .name = "ledger_report",
      .compiled = map.Bytes(),
      .inputs = {Hex(
          "C3C8D260F0F0F0F1F2F0F2F6F0F0F5000150000C0001F0F0F0F1F0F4E2C1E560F0F0F0F2F2F0F2F6F0F5F9000025075D"
          "0003F0F0F0F1F0F5C3C8D260F0F0F0F1F2F0F2F6F1F8F5001234567C000CF0F0F0F1F1F0D3D6C1D560F0F0F3F2F0F2F6"
          "F3F6F5000000005D0000F9F9F9F9F9F9")},
      .outputs = {"Ledger\n"
                  "CHK-0001  January 5, 2026          1     1500.00     104\n"
                  "SAV-0002  February 28, 2026        3     -250.75     105\n"
                  "CHK-0001  July 4, 2026            12    12345.67     110\n"
                  "LOAN-003  December 31, 2026        0       -0.05  999999\n"
                  "Entries                            4    13594.87\n"},
      .code = NEX_OK,
  };
}

}  // namespace nexapi::test
