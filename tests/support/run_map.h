// Runs a described map through the C interface, on a MemoryHost.
//
//   const RunResult result = RunMap(map, {"a,1\nb,2\n"});
//   EXPECT_EQ(result.code, NEX_OK);
//   EXPECT_EQ(result.output(), "3.00");
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mapbuilder/mapbuilder.h"
#include "nexapi/nexapi.h"
#include "support/memory_host.h"

namespace nexapi::test {

// The names of the run's own files on the host.
inline constexpr char kMapFile[] = "test.map";
inline constexpr char kTraceFile[] = "test.trace";
inline constexpr char kAuditFile[] = "test.audit";
inline constexpr char kScratchFile[] = "test.tmp";

struct RunOptions {
  uint32_t pageSize = 0;  // 0 takes the map's
  uint16_t pages = 16;
  std::string workDir;
  uint8_t trace = 0;  // NEX_TRACE_...
  uint8_t ignore = 0;
  bool audit = false;
  // Changes the options, after those above are filled in, for the load and for every run.
  std::function<void(MapParms&)> adjust;
  // When set, the cards as GetCardInfo gives them are changed by it and passed to every run as overrides.
  std::function<void(std::vector<CardInfo>&)> overrides;
  // Returns false to cancel the run.
  std::function<bool(const char* text, const RUNSTATUS& status)> onStatus;
  std::function<int32_t(uint16_t kind, const char* text1, const char* text2, ExitParms* parms)> onExit;
  // Changes the host's table before every run: to give it a debugger's hooks, say.
  std::function<void(HOSTIO&)> host;
};

struct RunResult {
  const std::string& output(size_t index = 0) const { return outputs.at(index); }

  uint16_t code = 0;                 // the status of a failed load, else the run code
  std::vector<std::string> outputs;  // one for each output card
  std::string trace;
  std::string audit;
  std::string failText;
};

// A loaded map with one instance, for tests that run it more than once or look at the host.
class MapRunner {
 public:
  MapRunner(const std::string& compiledMap, RunOptions runOptions = {});
  MapRunner(const mapbuilder::Map& described, RunOptions runOptions = {})
      : MapRunner(described.Bytes(), std::move(runOptions)) {}
  // An instance of a map that was loaded from these bytes elsewhere, with a host of its own: a thread's share
  // of one loaded map. The map is not unloaded with it.
  MapRunner(XMH loaded, const std::string& compiledMap, RunOptions runOptions = {});
  ~MapRunner() { Unload(); }

  // Gives the first input cards this data, and runs the instance. The calls recorded on the host are then
  // those of this run.
  RunResult Run(const std::vector<std::string>& inputs = {});
  // Frees the instance, which writes its profile; false when the engine did not take it back.
  bool Free();
  // Frees the instance and the map when it loaded it; false when the engine did not take back either.
  bool Unload();

  MemoryHost& host() { return host_; }
  // NULL when the load failed.
  XMH map() const { return map_; }
  XIH instance() const { return instance_; }
  // The cards of the map, with what the last run wrote into them if they were its overrides.
  const std::vector<CardInfo>& cards() const { return cards_; }

  RunOptions options;  // may be changed between runs

 private:
  void OpenInstance();
  MapParms Parms() const;
  std::string Take(const char* file);

  MemoryHost host_;
  std::vector<CardInfo> cards_;
  uint16_t loadStatus_ = 0;
  XMH map_ = nullptr;
  XIH instance_ = nullptr;
  bool ownsMap_ = true;
};

// Loads the map, runs it once and unloads it.
RunResult RunMap(const mapbuilder::Map& map, const std::vector<std::string>& inputs = {},
                 RunOptions options = {});

// Runs the map once on one input card with the validation trace on; a page size of 0 takes the map's.
RunResult ValidateCard(const mapbuilder::Map& map, const std::string& data, uint32_t pageSize = 0);

}  // namespace nexapi::test
