#include "realistic/realistic_maps.h"

#include "realistic/samples.h"

namespace nexapi::test {

const std::vector<RealisticMap>& RealisticMaps() {
  static const std::vector<RealisticMap> maps = {
      OrdersToRecords(), LedgerReport(), Invoices(), Payments(), JapaneseBranches(),
  };
  return maps;
}

RunResult RunRealistic(const RealisticMap& sample) { return RunRealistic(sample, sample.options); }

RunResult RunRealistic(const RealisticMap& sample, const RunOptions& options) {
  MapRunner runner(sample.compiled, options);
  return runner.Run(sample.inputs);
}

}  // namespace nexapi::test
