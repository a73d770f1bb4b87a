/*
 * Supports fuzz targets by checking that a run gave back what it took, and by choosing maps, cards
 * and run settings. A failed check prints a line to stderr and aborts. WorkFileRun turns one
 * number into a page budget and a repeat count, which Adjust and Inputs then apply to the options
 * and the data of a run.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace nexapi::fuzz {

void ExpectSound(test::MapRunner& runner, const test::RunResult& result, const char* what) {
  if (result.code == NEX_RESOURCES_HELD) {
    std::fprintf(stderr, "%s: the run kept a page lock or a pool slot\n", what);
    std::abort();
  }
  const std::vector<std::string> open = runner.host().OpenFiles();
  if (!open.empty()) {
    std::fprintf(stderr, "%s: the run left %s open\n", what, open.front().c_str());
    std::abort();
  }
}

const std::vector<const test::RealisticMap*>& MapsWithInputs() {
  static const std::vector<const test::RealisticMap*> maps = [] {
    std::vector<const test::RealisticMap*> found;
    // The list keeps pointers into this set, so the set must outlive it.
    for (const test::RealisticMap& sample : test::RealisticMaps()) {
      if (!sample.inputs.empty()) found.push_back(&sample);
    }
    return found;
  }();
  return maps;
}

std::vector<CardInfo> CardsOf(const std::string& compiled) {
  test::MemoryHost host;
  host.files[test::kMapFile] = compiled;
  uint16_t count = 0;
  uint16_t status = 0;
  CardInfo* cards = GetCardInfo(test::kMapFile, &count, host.io(), nullptr, &status);
  std::vector<CardInfo> found;
  if (cards != nullptr) found.assign(cards, cards + count);
  std::free(cards);
  return found;
}

size_t InputCardAt(const std::vector<CardInfo>& cards, size_t n) {
  for (size_t index = 0; index < cards.size(); ++index) {
    // n counts from 0 and drops only on input cards, because && skips the decrement elsewhere.
    // With too few input cards the result is cards.size(), which is not a valid index.
    if ((cards[index].byFlags & NEX_CARD_INPUT) != 0 && n-- == 0) return index;
  }
  return cards.size();
}

WorkFileRun::WorkFileRun(size_t choice) {
  constexpr uint16_t kPages[] = {0, 1, 2, 3};
  constexpr size_t kRepeats[] = {1, 4, 16};
  // The remainder picks the pages and the quotient the repeat: choice 6 gives 2 pages and 4
  // repeats. Choices from 12 up wrap round.
  pages = kPages[choice % std::size(kPages)];
  repeat = kRepeats[choice / std::size(kPages) % std::size(kRepeats)];
}

void WorkFileRun::Adjust(test::RunOptions& options) const {
  if (pages != 0) options.pages = pages;
}

std::vector<std::string> WorkFileRun::Inputs(const test::RealisticMap& sample) const {
  std::vector<std::string> inputs;
  for (const std::string& data : sample.inputs) {
    std::string repeated;
    for (size_t time = 0; time < repeat; ++time) repeated += data;
    inputs.push_back(std::move(repeated));
  }
  return inputs;
}

size_t InputCount(const std::vector<CardInfo>& cards) {
  size_t count = 0;
  for (const CardInfo& card : cards) count += (card.byFlags & NEX_CARD_INPUT) != 0;
  return count;
}

}  // namespace nexapi::fuzz
