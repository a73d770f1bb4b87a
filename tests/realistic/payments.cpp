// A bank's incoming payments, one a line with bars between the fields: when each was booked, with its zone,
// the day it is valued in the American style, a currency from the bank's list and an amount within its
// limits. Payments that break those rules are set aside; the others become lines of a settlement file, which
// settles each a day after its value date. The audit log lists every payment, and both traces are on.
#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

RealisticMap Payments() {
  Map map("Payments");
  const Type id = map.TextItem("PaymentId").Size(1, 10);
  const Type booked = map.DateItem("Booked", {date::CCYY, "-", date::MM, "-", date::DD, "T", date::HH24, ":",
                                              date::MI, ":", date::SS, date::ZoneHHColonMM});
  const Type valued = map.DateItem("Valued", {date::MM, "/", date::DD, "/", date::CCYY});
  const Type currency = map.TextItem("Currency").Size(3).OneOf({"EUR", "NOK", "SEK", "USD"});
  const Type amount = map.NumberItem("Amount").Places(2, 2).InRanges({{"0.01", "999999.99"}});
  const Type payment =
      map.Delimited("Payment", "|", {id, booked, valued, currency, amount}).Terminator("\r\n");
  const Type payments = map.Sequence("Payments", {OneOrMore(payment).Restart()});

  const Type lineId = map.TextItem("LineId").PadRight(8);
  const Type lineDay = map.DateItem("LineDay", {date::DD, ".", date::MM, ".", date::CCYY}).PadRight(11);
  const Type lineTime = map.DateItem("LineTime", {date::HH12, ":", date::MI, " ", date::AMPM}).PadRight(9);
  const Type lineZone = map.DateItem("LineZone", {date::ZoneHHMM}).PadRight(6);
  const Type lineWeekday = map.DateItem("LineWeekday", {date::DAY}).PadRight(10);
  const Type lineSettles = map.DateItem("LineSettles", {date::CCYY, date::MM, date::DD}).PadRight(9);
  const Type lineCurrency = map.TextItem("LineCurrency").Size(3);
  const Type lineAmount = map.NumberItem("LineAmount").Places(2, 2).PadLeft(12);
  const Type line = map.Fixed("Line", {lineId, lineDay, lineTime, lineZone, lineWeekday, lineSettles,
                                       lineCurrency, lineAmount})
                        .Terminator("\n");
  const Type count = map.NumberItem("Count");
  const Type first = map.DateItem("FirstBooked", {date::CCYY, "-", date::MM, "-", date::DD});
  const Type nok = map.NumberItem("NokTotal").Places(2, 2);
  const Type last = map.TextItem("LastBooked");
  const Type totals = map.Delimited("Totals", ";", {count, first, nok, last}).Terminator("\n");
  const Type settlement = map.Sequence("Settlement", {OneOrMore(line), totals});

  const Card in = map.Input("Payments", payments).File("payments.txt");
  const FunctionalMap toLine = map.Function("ToLine");
  const Card p = toLine.Input("Payment", payment);
  toLine.Output("Line", line,
                {{lineId, p[id]},
                 {lineDay, p[booked]},
                 {lineTime, p[booked]},
                 {lineZone, p[booked]},
                 {lineWeekday, p[valued]},
                 {lineSettles, AddDays(p[valued], Int(1))},
                 {lineCurrency, p[currency]},
                 {lineAmount, p[amount]}});
  const Path all = in[payment];
  map.Output("Settlement", settlement,
             {{line, toLine(all)},
              {totals,
               {{count, Count(all)},
                {first, Min(all[booked])},
                {nok, Sum(Extract(all[amount], Eq(all[currency], Text("NOK"))))},
                {last, FromDateTime(Max(all[booked]), Text("{DD MON CCYY}"))}}}})
      .File("settlement.txt");
  map.Audit(all, "Payment", AuditLines::All, AuditLines::Errors);

  RunOptions options;
  options.trace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING;
  options.audit = true;
  return {
      .name = "payments",
      .compiled = map.Bytes(),
      .inputs = {"P-1001|2026-03-14T09:05:00+01:00|03/16/2026|EUR|1250.00\r\n"
                 "P-1002|2026-03-14T23:59:59-05:00|03/17/2026|USD|89.95\r\n"
                 "P-1003|2026-03-15T07:30:00+00:00|03/15/2026|XYZ|10.00\r\n"
                 "P-1004|2026-03-15T12:00:00+09:00|03/18/2026|NOK|0.00\r\n"
                 "P-1005|2026-02-29T10:00:00+01:00|03/02/2026|SEK|500.00\r\n"
                 "P-1006|2026-12-31T18:45:30+05:30|01/04/2027|NOK|15000.50\r\n"},
      // XYZ is no currency of the list, nothing is below the least amount, and 2026 has no 29 February.
      .outputs = {"P-1001  14.03.2026 09:05 AM +0100 Monday    20260317 EUR     1250.00\n"
                  "P-1002  14.03.2026 11:59 PM -0500 Tuesday   20260318 USD       89.95\n"
                  "P-1006  31.12.2026 06:45 PM +0530 Monday    20270105 NOK    15000.50\n"
                  "3;2026-03-14;15000.50;31 Dec 2026\n"},
      .code = NEX_INPUT_INVALID,
      .options = options,
  };
}

}  // namespace nexapi::test
