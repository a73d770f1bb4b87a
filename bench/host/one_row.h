// The order map run on one row again and again on one instance, as a host that keeps its files in memory
// runs it: straight through the C interface, without the harness's copies of the inputs and outputs.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "jobs.h"
#include "timing.h"

namespace nexapi::bench {

class OneRow {
 public:
  OneRow() : orders_(MakeOrders(1)), runner_(compiled_) { Check(); }
  // An instance of a map that another OneRow loaded.
  explicit OneRow(const OneRow& loader)
      : orders_(loader.orders_), runner_(loader.runner_.map(), loader.compiled_) {
    Check();
  }

  void Run(uint64_t times) {
    test::MemoryHost& host = runner_.host();
    for (uint64_t i = 0; i < times; ++i) {
      MapParms parms{};
      parms.szWorkDir = "";
      parms.szTraceFile = test::kTraceFile;
      parms.szTempFile = test::kScratchFile;
      parms.hAudit = -1;
      parms.wPages = 16;
      FAILTEXT fail{};
      const uint16_t code = RunInstance(runner_.instance(), nullptr, 0, "", -1, host.io(), &fail, &parms);
      std::free(fail.lpText);
      host.calls.clear();
      if (code != NEX_OK) {
        std::fprintf(stderr, "a run of the one-row map gave code %u\n", code);
        std::exit(1);
      }
    }
    if (host.files["Out"] != orders_.output) {
      std::fprintf(stderr, "the one-row map wrote [%s]\n", host.files["Out"].c_str());
      std::exit(1);
    }
  }

  // Ends the program unless a run writes what it must.
  void Check() { Expect(runner_.Run({orders_.input}), NEX_OK, {orders_.output}, "one row"); }

 private:
  const Orders orders_;
  const std::string compiled_ = OrderMap().Bytes();
  test::MapRunner runner_;
};

}  // namespace nexapi::bench
