/*
 * Turns the command line into Options. CLI11 fills the plain fields directly, while the card files
 * are gathered as raw texts and split into number and file after parsing. Wrong usage of either
 * kind leaves as an Error with kUsageStatus. Whether a card number exists is not known here, as
 * the map has not been read yet.
 */
#include "host/nexrun/options.h"

#include <charconv>

#include <CLI/CLI.hpp>

namespace nexrun {
namespace {

std::vector<CardFile> ParseCardFiles(const std::vector<std::string>& arguments) {
  std::vector<CardFile> cards;
  for (const std::string& argument : arguments) {
    const char* end = argument.data() + argument.size();
    size_t number = 0;
    const char* rest = std::from_chars(argument.data(), end, number).ptr;
    // from_chars leaves number at 0 when there are no digits or too many for a size_t, so both are
    // refused together with a real 0. At least two characters must be left, the = and one of the
    // name, which also makes *rest valid to read. "2=a.csv" gives 2 and a.csv; "2=" is refused.
    if (number == 0 || end - rest < 2 || *rest != '=') {
      throw Error(kUsageStatus, "\"" + argument + "\" is not N=FILE, with N counted from 1");
    }
    cards.push_back({number, std::string(rest + 1, end)});
  }
  return cards;
}

}  // namespace

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;

  CLI::App app("Runs a compiled map over files.", "nexrun");
  app.footer("The exit status is the run code, or the status of a failed load, or 64 for wrong usage.");
  app.add_option("MAP", options.map, "The compiled map")->required()->type_name("FILE");
  app.add_flag("--cards", options.listCards, "List the map's cards and run nothing");
  // Each -i takes just one value and may be repeated. Otherwise a list option would also swallow
  // the words after it, such as the MAP in "-i 1=a.csv MAP".
  app.add_option("-i", inputs, "Read input N from FILE")->type_name("N=FILE")->allow_extra_args(false);
  app.add_option("-o", outputs, "Write output N to FILE")->type_name("N=FILE")->allow_extra_args(false);
  app.add_option("--work-dir", options.workDir, "Keep work files here and not in memory")->type_name("DIR");
  app.add_option("--trace", options.trace, "Write what validation finds and mapping builds")
      ->type_name("FILE");
  app.add_option("--audit", options.audit, "Write the audit log")->type_name("FILE");
  app.add_option("--profile", options.profile, "Write where the time goes")->type_name("FILE");
  app.add_option("--page-size", options.pageSize, "The size of a page of data or of a work file")
      ->type_name("BYTES")
      ->capture_default_str();
  app.add_option("--pages", options.pages, "The pages kept in memory")->type_name("N")->capture_default_str();

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& help) {
    app.exit(help);
    return std::nullopt;
  } catch (const CLI::ParseError& error) {
    throw Error(kUsageStatus, std::string(error.what()) + " (see nexrun --help)");
  }
  options.inputs = ParseCardFiles(inputs);
  options.outputs = ParseCardFiles(outputs);
  return options;
}

}  // namespace nexrun
