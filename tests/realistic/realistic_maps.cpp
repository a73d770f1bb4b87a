#include "realistic/realistic_maps.h"

#include "realistic/samples.h"

namespace nexapi::test {

const std::vector<RealisticMap>& RealisticMaps() {
  static const std::vector<RealisticMap> maps = {
      OrdersToRecords(),   // delimited orders, restart and a component rule; EBCDIC, zoned, packed, binary
      LedgerReport(),      // EBCDIC records with a day of the year; spelled dates, COUNT and SUM
      Invoices(),          // two inputs and two outputs; SEARCHUP, SORTUP, UNIQUE, EXTRACT, LOOKUP, texts
      Payments(),          // dates and times with zones, a restriction list and a range; audit log and traces
      JapaneseBranches(),  // Shift_JIS into EUC-JP and IBM-939
      UnicodeContacts(),   // UTF-16 with and without a byte-order mark into UTF-8 and UTF-16
      ExchangeRates(),     // an exit of the host that answers or fails
      Shipments(),         // partitions, a choice, an unordered group, floating remarks
      MeterReadings(),     // little-endian binary, BCD dates, doubles, Latin-1, restart of fixed records
      PurchaseOrders(),    // separators named by the data, release characters, restart of segments
      PriceList(),  // read in fetch units over several passes; trimmed texts into packed EBCDIC records
      Payroll(),    // a check digit computed in a component rule, a character restriction, tidied names
  };
  return maps;
}

RunResult RunRealistic(const RealisticMap& sample) { return RunRealistic(sample, sample.options); }

RunResult RunRealistic(const RealisticMap& sample, const RunOptions& options) {
  MapRunner runner(sample.compiled, options);
  return runner.Run(sample.inputs);
}

}  // namespace nexapi::test
