// The makers of the realistic maps, one for each map of the set.
#pragma once

#include "realistic/realistic_maps.h"

namespace nexapi::test {

RealisticMap OrdersToRecords();
RealisticMap LedgerReport();
RealisticMap Invoices();
RealisticMap Payments();
RealisticMap JapaneseBranches();
RealisticMap UnicodeContacts();
RealisticMap ExchangeRates();
RealisticMap Shipments();
RealisticMap MeterReadings();
RealisticMap PurchaseOrders();
RealisticMap PriceList();
RealisticMap Payroll();
RealisticMap CrmExport();
RealisticMap StaffMaster();
RealisticMap ParcelList();
RealisticMap WebOrders();
RealisticMap PhoneBook();
RealisticMap PhoneBookOfAnOlderRelease();
RealisticMap DocumentArchive();

}  // namespace nexapi::test
