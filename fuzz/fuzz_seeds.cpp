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
#include "rule_calls.h"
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

// What the map leaves in the work directory for each of its input cards when told to keep them, run in each
// of a few of the ways that the kept-work-file target knows.
void WriteWorkFiles(SeedWriter& seeds, size_t index, const test::RealisticMap& sample) {
  constexpr char kWorkDir[] = "work/";
  // Its own budget, one page, and two pages on its data four times over and sixteen times over.
  constexpr size_t kRuns[] = {0, 1, 6, 10};
  for (const size_t choice : kRuns) {
    const fuzz::WorkFileRun run(choice);
    test::RunOptions options = sample.options;
    run.Adjust(options);
    options.workDir = kWorkDir;
    options.overrides = [](std::vector<CardInfo>& cards) {
      for (CardInfo& card : cards) {
        if (card.byFlags & NEX_CARD_INPUT) card.byFlags |= NEX_CARD_REUSE_WORK_FILE;
      }
    };
    test::MapRunner runner(sample.compiled, options);
    runner.Run(run.Inputs(sample));
    for (size_t card = 0; card < sample.inputs.size(); ++card) {
      const std::string name =
          WorkFileName(kWorkDir, true, static_cast<uint32_t>(fuzz::InputCardAt(runner.cards(), card) + 1));
      const auto kept = runner.host().files.find(name);
      if (kept == runner.host().files.end()) continue;
      seeds.Write("kept_work_file", sample.name + "-" + std::to_string(card) + "-" + std::to_string(choice),
                  Choice(index) + Choice(card + choice * sample.inputs.size()) + kept->second);
    }
  }
}

void WriteFormats(SeedWriter& seeds) {
  const char* const numbers[] = {"L-'('3#','###10'.'2##4T-')'",
                                 "#,###.##",
                                 "{L-#','###.##}",
                                 "V2",
                                 "T-",
                                 "Z'zero'3",
                                 "[L-]10'.'[2]",
                                 "L+'plus'-'minus'Z'nought'#.#",
                                 "3#','###10['.'2##4]",
                                 "#','##10",
                                 "#','###999"};
  const char* const dates[] = {"{CCYY-MM-DD}[ {HH24:MM[:SS[.1-3]]}]",
                               "{MMM DD, CCYY}",
                               "{YYMMDD}",
                               "{HH12:MM AM/PM}",
                               "{WWW, DD MON CCYY}<CR><LF>",
                               "{CCYY<<2F>>MM<<2F>>DD}",
                               "{JJJ}",
                               "{CCYYMMDDHH24MMSS.0-6-ZZ:ZZ}",
                               "{HH24:MM:SS.3}<NL>",
                               "{HH24:MM:SS.1-}",
                               "{HH24:MM:SS.1-99}",
                               "{CCYY}<WSP>{MM}<KSP><SP><<7E>>"};
  size_t count = 0;
  // The first byte's lowest bit picks the number compiler, and the rest of it the size of the fixed room.
  for (const char* format : numbers)
    seeds.Write("format_compiler", "number-" + std::to_string(count++), "\xff" + std::string(format));
  for (const char* format : dates)
    seeds.Write("format_compiler", "date-" + std::to_string(count++), "\x40" + std::string(format));
}

// The bytes of a call as the rule-function target reads them: the function, then each argument as `argument`
// makes it. Where a condition is read, the first level tests with a condition of its own.
template <typename Argument>
std::string CallBytes(const fuzz::Callable& callable, size_t pick, const Argument& argument,
                      bool nested = false) {
  std::string bytes = Choice(pick);
  for (size_t index = 0; index < callable.arguments; ++index) {
    if ((callable.function.conditions >> index & 1) != 0) {
      if (!nested) {
        const size_t test = (pick + index) % fuzz::Conditions().size();
        bytes += Choice(fuzz::kConditionCall) + CallBytes(fuzz::Conditions()[test], test, argument, true);
        continue;
      }
      bytes += Choice(1);
    }
    bytes += argument(index);
  }
  return bytes;
}

std::string ItemArgument(size_t item) { return Choice(fuzz::kItem) + Choice(item); }
std::string WordArgument(size_t word) {
  return Choice(fuzz::kWord) + Choice(word % std::size(fuzz::kWords)) + Choice(0);
}

// Three rows of every kind of item, the last with none of those that may be left out.
std::string Rows() {
  const std::string packed = mapbuilder::Hex("01 23 45 6C");
  const std::string integer = mapbuilder::Hex("00 00 01 00");
  const std::string bcd = mapbuilder::Hex("01 23 45");
  const std::string real = mapbuilder::Hex("00 00 00 00 00 00 F8 3F");
  return "abc;123.45;" + packed + ";" + integer + ";2024-02-29;12345;" + bcd + ";" + real + ";12:30:45;xyz|" +
         "ABC;-0.5;" + mapbuilder::Hex("00 00 12 3D") + ";" + integer + ";1999-12-31;00001;" + bcd + ";" +
         real + ";23:59:59;abc|" + "x y;7;" + packed + ";" + integer + ";2000-01-01";
}

void WriteRuleCalls(SeedWriter& seeds) {
  enum : uint8_t { kRows = 8, kProfiled = 16 };
  const std::string data =
      "abc;123.45;" + mapbuilder::Hex("01 23 45 6C") + ";" + mapbuilder::Hex("00 00 01 00") + ";2024-02-29";
  const std::string row = Choice(0) + Choice(data.size()) + data;  // the text item's set, the card
  const std::string rows = Choice(0) + Choice(0) + Choice(Rows().size()) + Rows();  // and the other text's
  // The items of the rows that a first argument takes in turn: a text, a number, a date, a zoned number, a
  // BCD number, a float, a time, the rows, the second number, the card.
  const size_t firstItems[] = {0, 1, 4, 5, 6, 7, 8, 10, 11, 14};
  // A list of words, and a text that a functional map gives back.
  const std::string list = Choice(fuzz::kList) + Choice(2) + Choice(6) + Choice(7) + Choice(8);
  const std::string echoed = Choice(fuzz::kMapCall) + ItemArgument(0);
  for (size_t pick = 0; pick < fuzz::Callables().size(); ++pick) {
    const fuzz::Callable& callable = fuzz::Callables()[pick];
    const std::string name = std::to_string(pick);
    // Each function's arguments: the items in turn, then meaningful words.
    seeds.Write(
        "rule_function", "items-" + name,
        Choice(0) + row + CallBytes(callable, pick, [](size_t index) { return ItemArgument(index); }));
    seeds.Write(
        "rule_function", "words-" + name,
        Choice(0) + row + CallBytes(callable, pick, [](size_t index) { return WordArgument(index * 5); }));
    for (size_t first : firstItems) {
      const auto argument = [first](size_t index) {
        return index == 0 ? ItemArgument(first) : WordArgument(first * 3 + index * 7);
      };
      const uint8_t flags = first == 10 ? kRows | kProfiled : kRows;
      seeds.Write("rule_function", "rows-" + name + "-" + std::to_string(first),
                  Choice(flags) + rows + CallBytes(callable, pick, argument));
    }
    // The value written as each kind of output.
    for (uint8_t output = 1; output < 8; ++output) {
      seeds.Write("rule_function", "output-" + name + "-" + std::to_string(output),
                  Choice(kRows | output << 5) + rows + CallBytes(callable, pick, [output](size_t index) {
                    return ItemArgument(index * 3 + output);
                  }));
    }
    seeds.Write("rule_function", "lists-" + name,
                Choice(kRows) + rows + CallBytes(callable, pick, [&](size_t index) {
                  return index == 0 ? ItemArgument(1) : index == 1 ? list : echoed;
                }));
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
