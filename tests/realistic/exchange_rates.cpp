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

// The host's table of rates, asked as EXIT("fx", "rate", currency). It keeps no state, so that any number of
// runs may share it at once.
int32_t AnswerRate(uint16_t kind, const char* library, const char* function, ExitParms* parms) {
  static const struct {
    const char* currency;
    const char* rate;
  } kRates[] = {{"EUR", "11.7525"}, {"GBP", "13.642"}, {"SEK", "0.9815"}, {"USD", "10.80"}};
  if (kind != NEX_EXIT_EXIT || library == nullptr || function == nullptr || std::strcmp(library, "fx") != 0 ||
      std::strcmp(function, "rate") != 0 || parms->lpBuffer == nullptr) {
    return 0;
  }
  const std::string currency(static_cast<const char*>(parms->lpBuffer),
                             strnlen(static_cast<const char*>(parms->lpBuffer), parms->dwBufSize));
  for (const auto& row : kRates) {
    if (currency != row.currency) continue;
    const size_t length = std::strlen(row.rate);
    parms->lpResult = std::malloc(length);
    if (parms->lpResult == nullptr) return 0;
    std::memcpy(parms->lpResult, row.rate, length);
    parms->dwResultLen = static_cast<uint32_t>(length);
    return 1;
  }
  const std::string message = "no rate for " + currency;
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
  const Type booking = map.Delimited("Booking", ";", {bookedId, kroner, rate}).Terminator("\n");
  const Type bookings = map.Sequence("Bookings", {OneOrMore(booking)});

  const Card in = map.Input("Transfers", transfers).File("transfers.csv");
  const FunctionalMap toBooking = map.Function("ToBooking");
  const Card t = toBooking.Input("Transfer", transfer);
  const Expr asked = Call(Op::EXIT, Text("fx"), Text("rate"), t[currency]);
  toBooking.Output("Booking", booking,
                   {{bookedId, t[id]},
                    {kroner, Round(t[amount] * TextToNumber(asked), Int(2))},
                    {rate, Valid(asked, Call(Op::LASTERRORMSG))}});
  map.Output("Bookings", bookings, {{booking, toBooking(in[transfer])}}).File("bookings.txt");

  RunOptions options;
  options.onExit = AnswerRate;
  return {
      .name = "exchange_rates",
      .compiled = map.Bytes(),
      .inputs = {"T-01,EUR,100.00\n"
                 "T-02,USD,2500.50\n"
                 "T-03,GBP,19.99\n"
                 "T-04,XAU,1.00\n"
                 "T-05,SEK,-45.10\n"},
      // 19.99 x 13.642 is 272.70358, and -45.10 x 0.9815 is -44.26565. A zero is written without places.
      .outputs = {"T-01;1175.25;11.7525\n"
                  "T-02;27005.40;10.80\n"
                  "T-03;272.70;13.642\n"
                  "T-04;0;no rate for XAU\n"
                  "T-05;-44.27;0.9815\n"},
      .code = NEX_OK,
      .options = options,
  };
}

}  // namespace nexapi::test
