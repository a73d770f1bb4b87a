#include "host/nexrun/run.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/nexrun/monitor.h"
#include "host/nexrun/outcome.h"

namespace nexrun {
namespace {

// A directory of our own for the scratch file, which the profiler's files stand beside.
class ScratchDirectory {
 public:
  explicit ScratchDirectory(const std::string& workDir) {
    const char* temporary = std::getenv("TMPDIR");
    const std::string parent = !workDir.empty()                             ? workDir
                               : temporary != nullptr && *temporary != '\0' ? temporary
                                                                            : "/tmp";
    path_ = parent + "/nexrun-XXXXXX";
    if (mkdtemp(path_.data()) == nullptr) {
      throw Error(NEX_WORK_FILE_NOT_CREATED, parent + ": cannot create a work file: " + std::strerror(errno));
    }
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string File() const { return path_ + "/scratch"; }

 private:
  std::string path_;
};

// The options in the engine's form, and the texts that those point to.
class Parameters {
 public:
  explicit Parameters(const Options& options)
      : scratch_(options.workDir),
        scratchFile_(scratch_.File()),
        workDir_(options.workDir.empty() || options.workDir.ends_with('/') ? options.workDir
                                                                           : options.workDir + '/'),
        profile_{.wFnSummary = 1, .wTypeSummary = 1, .lpszReportFile = options.profile.c_str()} {
    parms_.szWorkDir = workDir_.c_str();
    parms_.szTempFile = scratchFile_.c_str();
    parms_.dwPageSize = options.pageSize;
    parms_.wPages = options.pages;
    parms_.hAudit = -1;
    if (!options.trace.empty()) {
      parms_.szTraceFile = options.trace.c_str();
      parms_.byTrace = NEX_TRACE_VALIDATION | NEX_TRACE_MAPPING | NEX_TRACE_SUMMARY;
    }
    if (!options.profile.empty()) parms_.lpProfOpts = &profile_;
  }

  MapParms* get() { return &parms_; }

 private:
  ScratchDirectory scratch_;
  std::string scratchFile_;
  std::string workDir_;
  PROFOPTS profile_;
  MapParms parms_{};
};

// The audit log is opened by the host and not by the engine, so it has no class.
constexpr FileClass kAuditClass = 0;

// Every card is passed as an override, with or without a file from the command line: an override also brings
// the card's fetch unit into force, and naming another file must not change how the card is read.
Outcome RunLoaded(XMH map, HOSTIO& io, const Options& options, Cards& cards, MapParms* parms) {
  int32_t audit = -1;
  if (!options.audit.empty()) {
    audit = io.lpfnCreate(io.lpArg, options.audit.c_str(), kAuditClass, 0);
    if (audit < 0) return {.code = NEX_WRITE_FAILED};
  }
  FAILTEXT fail{};
  Outcome outcome;
  outcome.code = RunVorlMap(map, cards.all().data(), static_cast<uint16_t>(cards.all().size()), nullptr,
                            audit, &io, &fail, parms);
  if (fail.lpText != nullptr) outcome.failText.assign(fail.lpText, fail.dwLen);
  std::free(fail.lpText);
  if (audit >= 0 && io.lpfnClose(io.lpArg, audit, 0) < 0 && outcome.code == NEX_OK)
    outcome.code = NEX_WRITE_FAILED;
  return outcome;
}

// The engine's code does not tell when it had to go without a report that was asked for.
void WarnOfLostReport(const filehost::FileHost& host, const std::string& report) {
  for (const filehost::Failure& failure : host.failures()) {
    if (failure.file != report) continue;
    std::fprintf(stderr, "nexrun: %s: cannot write: %s\n", report.c_str(), failure.error.message().c_str());
    return;
  }
}

}  // namespace

void Run(filehost::FileHost& host, const Options& options, Cards& cards) {
  Parameters parms(options);
  Outcome outcome;
  {
    Monitor monitor(host);
    uint16_t status = NEX_OK;
    const XMH map =
        LoadVorlMap(options.map.c_str(), Monitor::OnStatus, parms.get(), host.io(), nullptr, &status);
    if (map == nullptr) throw LoadError(status, options.map, host);
    outcome = RunLoaded(map, *host.io(), options, cards, parms.get());
    outcome.lastCard = monitor.currentCard();
    UnLoadVorlMap(map, host.io());
  }
  if (outcome.code != NEX_OK) throw RunError(outcome, cards, host);
  WarnOfLostReport(host, options.trace);
  WarnOfLostReport(host, options.profile);
}

}  // namespace nexrun
