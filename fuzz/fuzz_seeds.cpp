// Writes seeds for the fuzz targets into the folder given, one folder a target: for each map of the set its
// inputs, its compiled map and the work files that its run keeps; a set of number and date formats; and for
// each rule function a call on the items of the input card and on literals.
//
//   fuzz_seeds build-fuzz/seeds
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_support.h"
#include "mapbuilder/text.h"
#include "storage/work_file.h"

using namespace nexapi;

namespace {

class SeedWriter {
 public:
  explicit SeedWriter(std::filesystem::path root) : root_(std::move(root)) {}

  void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::filesystem::path folder = root_ / target;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path root_;
};

std::string Choice(size_t value) { return std::string(1, static_cast<char>(value)); }

// What the map leaves in the work directory for each of its input cards when told to keep them.
void WriteWorkFiles(SeedWriter& seeds, size_t index, const test::RealisticMap& sample) {
  constexpr char kWorkDir[] = "work/";
  test::RunOptions options = sample.options;
  options.workDir = kWorkDir;
  options.overrides = [](std::vector<CardInfo>& cards) {
    for (CardInfo& card : cards) {
      if (card.byFlags & NEX_CARD_INPUT) card.byFlags |= NEX_CARD_REUSE_WORK_FILE;
    }
  };
  test::MapRunner runner(sample.compiled, options);
  runner.Run(sample.inputs);
  for (size_t card = 0; card < sample.inputs.size(); ++card) {
    const std::string name =
        WorkFileName(kWorkDir, true, static_cast<uint32_t>(fuzz::InputCardAt(runner.cards(), card) + 1));
    const auto kept = runner.host().files.find(name);
    if (kept == runner.host().files.end()) continue;
    seeds.Write("kept_work_file", sample.name + "-" + std::to_string(card),
                Choice(index) + Choice(card) + kept->second);
  }
}

void WriteFormats(SeedWriter& seeds) {
  const char* const numbers[] = {
      "L-'('3#','###10'.'2##4T-')'", "#,###.##", "{L-#','###.##}", "V2", "T-", "Z'zero'3", "[L-]10'.'[2]",
      "L+'plus'-'minus'Z'nought'#.#"};
  const char* const dates[] = {"{CCYY-MM-DD}[ {HH24:MM[:SS[.1-3]]}]",
                               "{MMM DD, CCYY}",
                               "{YYMMDD}",
                               "{HH12:MM AM/PM}",
                               "{WWW, DD MON CCYY}<CR><LF>",
                               "{CCYY<<2F>>MM<<2F>>DD}",
                               "{JJJ}",
                               "{CCYYMMDDHH24MMSS.0-6-ZZ:ZZ}"};
  size_t count = 0;
  // The first byte's lowest bit picks the number compiler, and the rest of it the size of the fixed room.
  for (const char* format : numbers)
    seeds.Write("format_compiler", "number-" + std::to_string(count++), "\xff" + std::string(format));
  for (const char* format : dates)
    seeds.Write("format_compiler", "date-" + std::to_string(count++), "\x40" + std::string(format));
}

void WriteRuleCalls(SeedWriter& seeds) {
  const std::string data =
      "abc;123.45;" + mapbuilder::Hex("01 23 45 6C") + ";" + mapbuilder::Hex("00 00 01 00") + ";2024-02-29";
  const std::string card = Choice(0) + Choice(data.size()) + data;  // flags, the text item's set, the card
  // Each function's arguments: the items in turn, then meaningful words.
  for (size_t function = 0; function < 160; ++function) {
    std::string items = Choice(function);
    std::string words = Choice(function);
    for (size_t argument = 0; argument < 4; ++argument) {
      items += Choice(5) + Choice(argument);
      words += Choice(6) + Choice(argument * 5) + Choice(0);
    }
    seeds.Write("rule_function", "items-" + std::to_string(function), Choice(0) + card + items);
    seeds.Write("rule_function", "words-" + std::to_string(function), Choice(0) + card + words);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 64;
  }
  SeedWriter seeds(argv[1]);
  const auto& maps = fuzz::MapsWithInputs();
  for (size_t index = 0; index < maps.size(); ++index) {
    const test::RealisticMap& sample = *maps[index];
    seeds.Write("map_file", sample.name, Choice(index) + sample.compiled);
    for (size_t card = 0; card < sample.inputs.size(); ++card) {
      seeds.Write("card_data", sample.name + "-" + std::to_string(card),
                  Choice(index) + Choice(card) + sample.inputs[card]);
    }
    WriteWorkFiles(seeds, index, sample);
  }
  WriteFormats(seeds);
  WriteRuleCalls(seeds);
  return 0;
}
