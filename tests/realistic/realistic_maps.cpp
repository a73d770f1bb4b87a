#include "realistic/realistic_maps.h"

#include "realistic/samples.h"

namespace nexapi::test {

const std::vector<RealisticMap>& RealisticMaps() {
  static const std::vector<RealisticMap> maps = {
      OrdersToRecords(),   // restart and a component rule; into EBCDIC, zoned, packed and binary
      LedgerReport(),      // EBCDIC records, a day of the year; spelled dates, COUNT and SUM
      Invoices(),          // two inputs, one reused as a work file; SEARCHUP, SORTUP, UNIQUE, texts
      Payments(),          // dates and zones, a list and a range; the audit log and traces
      JapaneseBranches(),  // Shift_JIS into EUC-JP, IBM-939 and JIS
      UnicodeContacts(),   // UTF-16 with and without a byte-order mark into UTF-8 and UTF-16
      ExchangeRates(),     // an exit and a database lookup of the host, answered or failed
      Shipments(),         // partitions, a choice, an unordered group, floating remarks
      MeterReadings(),     // little-endian binary, BCD dates, doubles, Latin-1, fixed records restarted
      PurchaseOrders(),    // separators named by the data, release characters in and out
      PriceList(),         // read in fetch units over several passes
      Payroll(),           // a check digit in a component rule, a character restriction
      CrmExport(),         // quoted fields behind a UTF-8 mark into elements of initiators and terminators
      StaffMaster(),       // QEL fixed records with era dates, zoned and packed, into UTF-8 and Shift_JIS
      ParcelList(),        // two-byte JIS X 0208 codes without escapes, padded and counted, into UTF-8
      WebOrders(),         // a tagged document read by the host's parser, written by its serializer
      PhoneBook(),  // a German telephone book's order, a rule over pairs of steps, copied groups, a debugger
      PhoneBookOfAnOlderRelease(),  // the same map as an older release compiled it
      DocumentArchive(),            // computed texts handed to an exit through the scratch file
  };
  return maps;
}

RunResult RunRealistic(const RealisticMap& sample) { return RunRealistic(sample, sample.options); }

RunResult RunRealistic(const RealisticMap& sample, const RunOptions& options) {
  MapRunner runner(sample.compiled, options);
  return runner.Run(sample.inputs);
}

}  // namespace nexapi::test
