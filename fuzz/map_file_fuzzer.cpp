// A damaged compiled map: the first byte picks which map of the set gives the input data, the rest is the
// map file. The load refuses it with a status, or the map runs to a run code; a map whose rules never end is
// cancelled by its status callback, which is no finding.
#include "fuzz_input.h"
#include "fuzz_support.h"

using namespace nexapi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& maps = fuzz::MapsWithInputs();
  fuzz::FuzzInput input(data, size);
  const test::RealisticMap* sample = maps.empty() ? nullptr : maps[input.Pick(maps.size())];
  const std::string compiled = input.Rest();

  // A sound run of the set calls the host ten times at most. A damaged map may ask for billions of
  // positions that take no data, each with a rule to evaluate or an item to measure, and the host hears of
  // them only every few thousand: a small budget ends such a run in seconds.
  fuzz::StatusBudget budget{.limit = 12};
  test::RunOptions options;
  options.onStatus = [&budget](const char*, const RUNSTATUS&) { return budget.Spend(); };
  test::MapRunner runner(compiled, options);
  if (runner.instance() == nullptr) return 0;
  const test::RunResult result = runner.Run(sample != nullptr ? sample->inputs : std::vector<std::string>{});
  fuzz::ExpectSound(runner, result, "damaged map");
  return 0;
}
