// A set of realistic maps that between them reach every part of the engine, each with the data it is meant
// for and what a run on that data must give. The harnesses of hostile input, failing hosts, threads and
// limits run every map of the set; a map that a subsystem needs is added here, not kept by one harness.
//
//   for (const RealisticMap& sample : RealisticMaps()) {
//     const RunResult result = RunRealistic(sample);
//     EXPECT_EQ(result.code, sample.code) << sample.name;
//     EXPECT_EQ(result.outputs, sample.outputs) << sample.name;
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/run_map.h"

namespace nexapi::test {

struct RealisticMap {
  std::string name;      // short and without spaces: it names the map in messages and corpus folders
  std::string compiled;  // the compiled map's bytes
  std::vector<std::string> inputs;   // the data of each input card, in the order of the cards
  std::vector<std::string> outputs;  // what a run on those inputs writes into each output card
  uint16_t code = 0;                 // the run code that such a run ends with
  RunOptions options;  // what the map needs of its host (exits, audit, trace); the page size of 0
                       // takes the map's
};

// Built once, on first use; the same for every caller and thread.
const std::vector<RealisticMap>& RealisticMaps();

// Loads the map, runs it once on its own inputs with its own options (or `options` when given) and unloads
// it.
RunResult RunRealistic(const RealisticMap& sample);
RunResult RunRealistic(const RealisticMap& sample, const RunOptions& options);

}  // namespace nexapi::test
