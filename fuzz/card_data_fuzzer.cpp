// Hostile data on one input card of a sound map: the first byte picks the map, the second the card, the rest
// is the card's data; the other cards keep the data they were made for. Whatever the data, the run ends with
// a run code, gives back all it took, and a second run of the same instance gives the same answer. A run that
// never ends is a finding: a sound map must finish on any data.
#include <cstdio>
#include <cstdlib>

#include "fuzz_input.h"
#include "fuzz_support.h"

using namespace nexapi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto& maps = fuzz::MapsWithInputs();
  if (maps.empty()) return 0;
  fuzz::FuzzInput input(data, size);
  const test::RealisticMap& sample = *maps[input.Pick(maps.size())];
  std::vector<std::string> inputs = sample.inputs;
  // The card is picked before the rest is taken: in an assignment the right side is taken first.
  const size_t card = input.Pick(inputs.size());
  inputs[card] = input.Rest();

  test::MapRunner runner(sample.compiled, sample.options);
  const test::RunResult first = runner.Run(inputs);
  fuzz::ExpectSound(runner, first, sample.name.c_str());
  // A card that keeps its work file answers the second run from it, which gives the same answer: only a card
  // found valid throughout keeps one.
  const test::RunResult second = runner.Run(inputs);
  fuzz::ExpectSound(runner, second, sample.name.c_str());
  if (second.code != first.code || second.outputs != first.outputs) {
    std::fprintf(stderr, "%s: a second run gave code %u and not %u, or other output\n", sample.name.c_str(),
                 second.code, first.code);
    std::abort();
  }
  return 0;
}
