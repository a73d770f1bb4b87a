/*
 * Takes the cards of a compiled map into a list of its own, puts the files of the command line
 * into them and refuses a run whose output would land on the map or on an input. A file stands in
 * its card's szCommand, so checks, listing and messages see whatever name is there at the time;
 * files must therefore be assigned before the overwrite check. The list is split at inputCount_,
 * which relies on the inputs standing before the outputs.
 */
#include "host/nexrun/cards.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "host/nexrun/outcome.h"

namespace nexrun {
namespace {

bool IsInput(const CardInfo& card) { return (card.byFlags & NEX_CARD_INPUT) != 0; }

void Assign(std::span<CardInfo> cards, const std::vector<CardFile>& files, const std::string& kind) {
  for (const auto& [number, file] : files) {
    // ParseCardFiles has refused 0, so number - 1 below cannot wrap around. A card that is named
    // twice keeps the later file.
    if (number > cards.size()) {
      throw Error(kUsageStatus, "there is no " + kind + " " + std::to_string(number) + ": the map has " +
                                    std::to_string(cards.size()));
    }
    auto& command = cards[number - 1].szCommand;
    // The NUL needs a place too, so a name exactly as long as the array is already refused.
    if (file.size() >= sizeof command) throw Error(kUsageStatus, "the file name is too long: " + file);
    std::copy_n(file.c_str(), file.size() + 1, command);
  }
}

// Under whatever names. A device such as /dev/null may be both read and written.
bool IsSameFile(const std::string& first, const std::string& second) {
  // With an error code, a file that does not exist gives false and no exception. So a new output
  // passes, and so does a report that was not asked for.
  std::error_code missing;
  return std::filesystem::is_regular_file(first, missing) &&
         std::filesystem::equivalent(first, second, missing);
}

}  // namespace

Cards::Cards(filehost::FileHost& host, const std::string& map) {
  uint16_t count = 0;
  uint16_t status = NEX_OK;
  // The deleter frees the engine's array also when the load error below is thrown.
  const std::unique_ptr<CardInfo, decltype(&std::free)> cards(
      GetCardInfo(map.c_str(), &count, host.io(), nullptr, &status), std::free);
  if (status != NEX_OK) throw LoadError(status, map, host);
  cards_.assign(cards.get(), cards.get() + count);
  inputCount_ = std::count_if(cards_.begin(), cards_.end(), IsInput);
}

void Cards::AssignFiles(const Options& options) {
  Assign(all().first(inputCount_), options.inputs, "input");
  Assign(all().subspan(inputCount_), options.outputs, "output");
}

void Cards::CheckNothingIsOverwritten(const Options& options) const {
  const auto check = [&](const std::string& file, const std::string& what) {
    if (IsSameFile(file, options.map)) throw Error(kUsageStatus, what + " is the same file as the map");
    for (const CardInfo& input : inputs()) {
      if (IsSameFile(file, input.szCommand))
        throw Error(kUsageStatus, what + " is the same file as " + Describe(input));
    }
  };
  // An output that got no file from the command line is checked under the name that the map gave
  // it.
  for (const CardInfo& output : outputs()) check(output.szCommand, Describe(output));
  check(options.trace, "the trace");
  check(options.audit, "the audit log");
  check(options.profile, "the profile");
}

void Cards::Print() const {
  int nameWidth = 0;
  int typeWidth = 0;
  for (const CardInfo& card : cards_) {
    nameWidth = std::max(nameWidth, static_cast<int>(std::string_view(card.szName).size()));
    typeWidth = std::max(typeWidth, static_cast<int>(std::string_view(card.szTypeName).size()));
  }
  for (const CardInfo& card : cards_) {
    std::printf("%-9s  %-*s  %-*s  %s\n", Position(card).c_str(), nameWidth, card.szName, typeWidth,
                card.szTypeName, card.szCommand);
  }
}

std::string Cards::Describe(const CardInfo& card) const {
  return Position(card) + " \"" + card.szName + "\" (" + card.szCommand + ")";
}

std::string Cards::Position(const CardInfo& card) const {
  // wCard counts inputs and outputs together: with 2 inputs, card 3 is output 1.
  return IsInput(card) ? "input " + std::to_string(card.wCard)
                       : "output " + std::to_string(card.wCard - inputCount_);
}

}  // namespace nexrun
