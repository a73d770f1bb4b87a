// nexrun: runs a compiled map over files.
#include <cstdio>

#include "host/nexrun/run.h"

// The locals are destroyed before the handler runs, so the host has closed its files by the time
// the message is printed.
int main(int argc, char** argv) try {
  const std::optional<nexrun::Options> options = nexrun::ParseOptions(argc, argv);
  if (!options) return 0;

  LibMain(0);
  filehost::FileHost host;
  nexrun::Cards cards(host, options->map);
  cards.AssignFiles(*options);
  if (options->listCards) {
    cards.Print();
    return 0;
  }
  // Needs the files that AssignFiles has put into the cards. Listing returns earlier, as it writes
  // to none of them.
  cards.CheckNothingIsOverwritten(*options);
  nexrun::Run(host, *options, cards);
  return 0;
} catch (const nexrun::Error& error) {
  std::fprintf(stderr, "nexrun: %s\n", error.what());
  return error.status;
}
