// What every fuzz target asks of a run, whatever its input: the engine gives back everything it took.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "realistic/realistic_maps.h"
#include "support/run_map.h"

namespace nexapi::fuzz {

// Aborts, which the fuzzer reports as a finding, when the run kept a page lock or a pool slot, or left a file
// of the host open.
void ExpectSound(test::MapRunner& runner, const test::RunResult& result, const char* what);

// The maps of the set that read at least one input card.
const std::vector<const test::RealisticMap*>& MapsWithInputs();

// The cards of a compiled map as GetCardInfo gives them; empty when the map does not load.
std::vector<CardInfo> CardsOf(const std::string& compiled);

// The position among a map's cards of its n-th input card.
size_t InputCardAt(const std::vector<CardInfo>& cards, size_t n);
size_t InputCount(const std::vector<CardInfo>& cards);

// How the kept-work-file target runs a map of the set: with its own budget of pages or a small one, on its
// data or on that data several times over, so that the work file spans many pages and they are read back in
// turn. Choice 0 is the map as it stands.
struct WorkFileRun {
  static constexpr size_t kChoices = 12;

  explicit WorkFileRun(size_t choice);
  void Adjust(test::RunOptions& options) const;
  std::vector<std::string> Inputs(const test::RealisticMap& sample) const;

  uint16_t pages = 0;  // 0 keeps the map's own
  size_t repeat = 1;
};

// A status callback that cancels the run after so many calls: it bounds a map whose own rules never end.
struct StatusBudget {
  bool Spend() { return ++calls <= limit; }
  uint32_t calls = 0;
  uint32_t limit;
};

}  // namespace nexapi::fuzz
