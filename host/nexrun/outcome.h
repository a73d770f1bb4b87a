// Says in one line what went wrong, and with which card or file.
#pragma once

#include <string>

#include "host/file_host.h"
#include "host/nexrun/cards.h"
#include "host/nexrun/monitor.h"

namespace nexrun {

struct Outcome {
  uint16_t code = NEX_OK;
  CurrentCard lastCard;
  std::string failText;
};

Error LoadError(uint16_t status, const std::string& map, const filehost::FileHost& host);
Error RunError(const Outcome& outcome, const Cards& cards, const filehost::FileHost& host);

}  // namespace nexrun
