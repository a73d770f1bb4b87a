// A damaged work file kept from an earlier run: the first byte picks the map, the second its input card and
// how the map is run (see WorkFileRun), and the rest is what the work directory holds for that card, which
// the run is told to reuse. The run either refuses the file or reads it, and ends with a run code having
// given back all it took.
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "storage/work_file.h"

using namespace nexapi;

namespace {

constexpr char kWorkDir[] = "work/";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& maps = fuzz::MapsWithInputs();
  if (maps.empty()) return 0;
  fuzz::FuzzInput input(data, size);
  const test::RealisticMap& sample = *maps[input.Pick(maps.size())];
  const uint8_t card = input.Byte();
  const size_t reused = card % sample.inputs.size();
  const fuzz::WorkFileRun run(card / sample.inputs.size());

  test::RunOptions options = sample.options;
  run.Adjust(options);
  options.workDir = kWorkDir;
  options.overrides = [reused](std::vector<CardInfo>& cards) {
    cards[fuzz::InputCardAt(cards, reused)].byFlags |= NEX_CARD_REUSE_WORK_FILE;
  };
  test::MapRunner runner(sample.compiled, options);
  if (runner.instance() == nullptr) return 0;
  const size_t at = fuzz::InputCardAt(runner.cards(), reused);
  runner.host().files[WorkFileName(kWorkDir, true, static_cast<uint32_t>(at + 1))] = input.Rest();
  const test::RunResult result = runner.Run(run.Inputs(sample));
  fuzz::ExpectSound(runner, result, sample.name.c_str());
  return 0;
}
