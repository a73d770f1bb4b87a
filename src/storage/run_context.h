#pragma once

#include "base/error_record.h"
#include "base/host.h"
#include "storage/page.h"

namespace nexapi {

// What all parts of the storage know of the run that they serve.
struct RunContext {
  ErrorRecord& error;
  RUNSTATUS& status;
  const HOSTIO* host = nullptr;
  StatusProc statusProc = nullptr;
  PageGeometry geometry;
  // "FNL": the first and last tables as they stood at the end of each page of the card being recorded.
  HostFile sideFile;

  // Tells the host of the progress, and records its wish to cancel. False then.
  bool ReportProgress(const char* text = nullptr) const {
    if (!statusProc || statusProc(host->lpArg, text, &status) != 0) return true;
    error.Set(RunCode::Cancelled);
    return false;
  }
};

}  // namespace nexapi
