// Transfers in foreign currencies are booked in kroner at the rates of the day, which the map asks of its
// host through an exit, one call for each transfer and rate. A currency that the host has no rate for leaves
// the amount empty and shows the host's own message in its place.
#include <cstdlib>
#include <cstring>
#include <string>

#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

namespace {

bool Answer(ExitParms* parms, const std::string& result) {
  parms->lpResult = std::malloc(result.size());
  if (parms->lpResult == nullptr) return false;
  std::memcpy(parms->lpResult, result.data(), result.size());
  parms->dwResultLen = static_cast<uint32_t>(result.size());
  return true;
}

// The treasury's table of counterparties, asked by the transfer's id between quotes.
int32_t AnswerCounterparty(const char* query, ExitParms* parms) {
  static const struct {
    const char* transfer;
    const char* name;
  } kCounterparties[] = {{"T-01", "Hamburg Süd Logistik"},
                         {"T-02", "Acme Corp."},
                         {"T-03", "Leeds Mills"},
                         {"T-05", "Göteborgs Varv AB"}};
  const std::string settings(static_cast<const char*>(parms->lpBuffer), parms->dwBufSize);
  if (query == nullptr || settings != "DSN=treasury;UID=batch") return 0;
  const std::string text(query);
  const size_t open = text.find('\'');
  const size_t close = text.find('\'', open + 1);
  if (open == std::string::npos || close == std::string::npos) return 0;
  const std::string transfer = text.substr(open + 1, close - open - 1);
  for (const auto& row : kCounterparties) {
    if (transfer == row.transfer) return Answer(parms, row.name) ? 1 : 0;
  }
  return 0;
}

// The host's exit: the table of rates, asked as EXIT("fx", "rate", currency), and the database. It keeps no
// state, so that any number of runs may share it at once.
int32_t AnswerHost(uint16_t kind, const char* library, const char* function, ExitParms* parms) {
  static const struct {
    const char* currency;
    const char* rate;
  } kRates[] = {{"EUR", "11.7525"}, {"GBP", "13.642"}, {"SEK", "0.9815"}, {"USD", "10.80"}};
  if (kind == NEX_EXIT_DBLOOKUP && parms->lpBuffer != nullptr) return AnswerCounterparty(library, parms);
  if (kind != NEX_EXIT_EXIT || library == nullptr || function == nullptr || std::strcmp(library, "fx") != 0 ||
      std::strcmp(function, "rate") != 0 || parms->lpBuffer == nullptr) {
    return 0;
  }
  const std::string currency(static_cast<const char*>(parms->lpBuffer),
                             strnlen(static_cast<const char*>(parms->lpBuffer), parms->dwBufSize));
  for (const auto& row : kRates) {
    if (currency != row.currency) continue;
    return Answer(parms, row.rate) ? 1 : 0;
  }
  // Whatever the data holds, the message fits the host's field, with its NUL.
  const std::string message = ("no rate for " + currency).substr(0, sizeof parms->szErrorText - 1);
  std::memcpy(parms->szErrorText, message.c_str(), message.size() + 1);
  parms->iRetCode = 404;
  return 0;
}

}  // namespace

RealisticMap ExchangeRates() {
  Map map("ExchangeRates");
  const Type id = map.TextItem("TransferId").Size(1, 8);
  const Type currency = map.TextItem("Currency").Size(3);
  const Type amount = map.NumberItem("Amount").Places(2, 2);
  const Type transfer = map.Delimited("Transfer", ",", {id, currency, amount}).Terminator("\n");
  const Type transfers = map.Sequence("Transfers", {OneOrMore(transfer)});

  const Type bookedId = map.TextItem("BookedId");
  const Type kroner = map.NumberItem("Kroner").Places(2, 2);
  const Type rate = map.TextItem("Rate");
  const Type counterparty = map.TextItem("Counterparty");
  const Type booking = map.Delimited("Booking", ";", {bookedId, kroner, rate, counterparty}).Terminator("\n");
  const Type bookings = map.Sequence("Bookings", {OneOrMore(booking)});

  const uint16_t treasury = map.Database("DSN=treasury;UID=batch");

  const Card in = map.Input("Transfers", transfers).File("transfers.csv");
  const FunctionalMap toBooking = map.Function("ToBooking");
  const Card t = toBooking.Input("Transfer", transfer);
  const Expr asked = Call(Op::EXIT, Text("fx"), Text("rate"), t[currency]);
  toBooking.Output(
      "Booking", booking,
      {{bookedId, t[id]},
       {kroner, Round(t[amount] * TextToNumber(asked), Int(2))},
       {rate, Valid(asked, Call(Op::LASTERRORMSG))},
       {counterparty,
        Either(DatabaseCall(Op::DBLOOKUP_OP, treasury,
                            {Text("SELECT name FROM counterparties WHERE transfer = '") + t[id] + Text("'"),
                             None(), None()}),
               Text("(unknown)"))}});
  map.Output("Bookings", bookings, {{booking, toBooking(in[transfer])}}).File("bookings.txt");

  RunOptions options;
  options.onExit = AnswerHost;
  return {
      .name = "exchange_rates",
      .compiled = map.Bytes(),
      .inputs = {"T-01,EUR,100.00\n"
                 "T-02,USD,2500.50\n"
                 "T-03,GBP,19.99\n"
                 "T-04,XAU,1.00\n"
                 "T-05,SEK,-45.10\n"},
      // 19.99 x 13.642 is 272.70358, and -45.10 x 0.9815 is -44.26565. A zero is written without places.
      .outputs = {"T-01;1175.25;11.7525;Hamburg S\xC3\xBC"
                  "d Logistik\n"
                  "T-02;27005.40;10.80;Acme Corp.\n"
                  "T-03;272.70;13.642;Leeds Mills\n"
                  "T-04;0;no rate for XAU;(unknown)\n"
                  "T-05;-44.27;0.9815;G\xC3\xB6"
                  "teborgs Varv AB\n"},
      .code = NEX_OK,
      .options = options,
  };
}

}  // namespace nexapi::test
