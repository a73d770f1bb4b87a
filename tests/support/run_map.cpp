/*
 * Loads a compiled map from a file on a MemoryHost, keeps one instance of it and runs that over
 * strings. The constructors give the host a pointer to `options`, through which the engine's
 * callbacks find the test's functions, and OpenInstance adds the instance and the card list. Run
 * stores the inputs under the names in the cards, runs the instance and collects outputs, trace
 * and audit from the host. The instance is freed before its map.
 */
#include "support/run_map.h"

#include <cstdlib>

namespace nexapi::test {
namespace {

const RunOptions& OptionsOf(void* host) {
  return *static_cast<const RunOptions*>(static_cast<MemoryHost*>(host)->context);
}

int32_t OnStatus(void* host, const char* text, const RUNSTATUS* status) {
  const RunOptions& options = OptionsOf(host);
  return !options.onStatus || options.onStatus(text, *status) ? 1 : 0;
}

int32_t OnExit(void* host, uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
  const RunOptions& options = OptionsOf(host);
  return options.onExit ? options.onExit(kind, text1, text2, parms) : 0;
}

bool IsInput(const CardInfo& card) { return (card.byFlags & NEX_CARD_INPUT) != 0; }

}  // namespace

MapRunner::MapRunner(const std::string& compiledMap, RunOptions runOptions) : options(std::move(runOptions)) {
  host_.context = &options;
  host_.files[kMapFile] = compiledMap;
  MapParms parms = Parms();
  // The engine gets OnExit only if `onExit` is set by now; one first set after the load is not
  // called.
  map_ = LoadVorlMap(kMapFile, OnStatus, &parms, host_.io(), options.onExit ? OnExit : nullptr, &loadStatus_);
  OpenInstance();
}

MapRunner::MapRunner(XMH loaded, const std::string& compiledMap, RunOptions runOptions)
    : options(std::move(runOptions)), map_(loaded), ownsMap_(false) {
  host_.context = &options;
  host_.files[kMapFile] = compiledMap;
  loadStatus_ = loaded != nullptr ? NEX_OK : NEX_BAD_MAP_HANDLE;
  OpenInstance();
}

void MapRunner::OpenInstance() {
  if (map_ == nullptr) return;
  instance_ = GetInstance(map_, host_.io());

  uint16_t count = 0;
  CardInfo* cards = GetCardInfo(kMapFile, &count, host_.io(), nullptr, &loadStatus_);
  cards_.assign(cards, cards + count);
  std::free(cards);
}

RunResult MapRunner::Run(const std::vector<std::string>& inputs) {
  if (loadStatus_ != NEX_OK) return {.code = loadStatus_};
  // Comes before the files are stored because an override may rename a card's file. The cards are
  // not fetched again, so each run changes what the last one left.
  if (options.overrides) options.overrides(cards_);
  size_t given = 0;
  for (const CardInfo& card : cards_) {
    // Input cards beyond the given data keep whatever file the host has for them.
    if (IsInput(card) && given < inputs.size()) host_.files[card.szCommand] = inputs[given++];
    // Old output is removed so that it cannot pass for this run's, except where the card appends
    // to it.
    if (!IsInput(card) && (card.byFlags & NEX_CARD_APPEND) == 0) host_.files.erase(card.szCommand);
  }

  host_.calls.clear();
  if (options.host) options.host(*host_.io());
  MapParms parms = Parms();
  const int32_t audit = options.audit ? host_.CreateFile(kAuditFile) : -1;
  const auto overrides = static_cast<uint16_t>(options.overrides ? cards_.size() : 0);
  FAILTEXT fail{};
  RunResult result;
  result.code = RunInstance(instance_, overrides != 0 ? cards_.data() : nullptr, overrides,
                            options.workDir.c_str(), audit, host_.io(), &fail, &parms);
  host_.CloseFile(audit);

  if (fail.lpText != nullptr) result.failText.assign(fail.lpText, fail.dwLen);
  std::free(fail.lpText);
  result.trace = Take(kTraceFile);
  result.audit = Take(kAuditFile);
  for (const CardInfo& card : cards_) {
    if (IsInput(card)) continue;
    // An output that was not written still takes its place, so that indexes follow the output
    // cards.
    result.outputs.push_back(host_.files.contains(card.szCommand) ? host_.files[card.szCommand] : "");
  }
  return result;
}

bool MapRunner::Free() {
  const bool freed = instance_ == nullptr || FreeInstance(instance_, host_.io()) == 1;
  // Cleared even when the engine refuses, so that a later call, such as the destructor's, does not
  // free it again.
  instance_ = nullptr;
  return freed;
}

bool MapRunner::Unload() {
  bool freed = Free();
  // The right side of `&=` runs whatever Free returned, so the map is unloaded even when the
  // instance was refused.
  if (map_ != nullptr && ownsMap_) freed &= UnLoadVorlMap(map_, host_.io()) == 1;
  map_ = nullptr;
  return freed;
}

MapParms MapRunner::Parms() const {
  MapParms parms{};
  parms.szWorkDir = options.workDir.c_str();
  parms.szTraceFile = kTraceFile;
  parms.szTempFile = kScratchFile;
  parms.dwPageSize = options.pageSize;
  parms.hAudit = -1;
  parms.wPages = options.pages;
  parms.byTrace = options.trace;
  parms.byIgnore = options.ignore;
  if (options.adjust) options.adjust(parms);
  return parms;
}

std::string MapRunner::Take(const char* file) {
  auto node = host_.files.extract(file);
  return node ? std::move(node.mapped()) : "";
}

RunResult RunMap(const mapbuilder::Map& map, const std::vector<std::string>& inputs, RunOptions options) {
  return MapRunner(map, std::move(options)).Run(inputs);
}

RunResult ValidateCard(const mapbuilder::Map& map, const std::string& data, uint32_t pageSize) {
  return RunMap(map, {data}, {.pageSize = pageSize, .trace = NEX_TRACE_VALIDATION});
}

}  // namespace nexapi::test
