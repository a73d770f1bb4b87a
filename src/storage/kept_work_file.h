// A work file that outlasts its run, so that a later run need not validate the card again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "storage/data_source.h"
#include "storage/run_context.h"

namespace nexapi {

// Follows the last page. After it come the page bitmap, the first and last tables and the actual content.
struct WFTrailer {
  char acMarker[7];
  uint8_t byVersion;
  uint32_t dwBitmapSize;
  uint32_t dwTablesSize;
  uint32_t dwRDHSize;
  uint32_t dwObjects;
};
static_assert(sizeof(WFTrailer) == 24);

// The pages of a reused file are checked one by one as they are read, so damage to one of them ends the run
// then, with the same code as a refusal here.
class KeptWorkFile {
 public:
  enum class Outcome {
    Reused,
    Missing,  // or never finished: a new one is to be made
    Failed,   // the run's error is set
  };

  KeptWorkFile(RunContext& run, DS& ds) : run_(run), ds_(ds), items_(ds.items), geometry_(run.geometry) {}

  // The work file must be complete.
  void WriteTrailer(uint32_t objects);

  // Makes the file's items those of the card, whose data is open.
  Outcome Reuse(const std::string& name);
  uint32_t objectCount() const { return trailer_.dwObjects; }

 private:
  const HostFile& file() const { return items_.paged_.file; }

  bool FindTrailer();
  bool MatchesGeometry(const WFPageHeader& header) const;
  bool SectionsFit() const;
  bool ReadRoot();
  Outcome ReadSections();
  bool TablesAreSound() const;
  Outcome Refuse();

  RunContext& run_;
  DS& ds_;
  WorkFile& items_;
  const PageGeometry& geometry_;
  WFTrailer trailer_{};
  uint64_t fileSize_ = 0;
  uint64_t pages_ = 0;
};

}  // namespace nexapi
