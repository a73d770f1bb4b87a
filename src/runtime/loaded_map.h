#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "mapfile/compiled_map.h"
#include "nexapi/host.h"
#include "runtime/run_options.h"

namespace nexapi {

// A compiled map with the host's callbacks and options, shared by its instances. Runs write nothing into it
// but the hit counts of break points.
struct MS : CompiledMap {
  static constexpr size_t kMaxBreakPoints = 256;

  // Throws MapRefused. Notes in each override whether its card is an external document.
  static std::unique_ptr<MS> Load(std::string_view fileName, const MapParms& parms, const HOSTIO& host);

  // The options of a run that was given `parms`.
  RunOptions OptionsFor(const MapParms& parms) const;
  // The component whose occurrences make up the fetch units of a card with this root; null when there is
  // none.
  const COMP* FetchedComponent(TypeId root) const;
  // Whether a fault in the input of that number ends the run at once.
  bool StopsAtInput(uint16_t number) const { return stopCard != 0 && stopCard <= number; }
  // False when the table is full.
  bool AddBreakPoint(const BreakPoint& breakPoint);

  StatusProc statusProc = nullptr;
  ExitProc exitProc = nullptr;
  std::string szMapFile;
  std::string szWorkDir;
  RunOptions options;
  uint16_t stopCard = 0;
  std::vector<CardInfo> cardInfos;  // of the executable map's cards
  mutable std::vector<BreakPoint> breakPoints;
};

}  // namespace nexapi
