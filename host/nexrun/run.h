#pragma once

#include "host/file_host.h"
#include "host/nexrun/cards.h"
#include "host/nexrun/options.h"

namespace nexrun {

// Loads the map and runs it once on the cards' files. Throws Error unless the run code is NEX_OK.
void Run(filehost::FileHost& host, const Options& options, Cards& cards);

}  // namespace nexrun
