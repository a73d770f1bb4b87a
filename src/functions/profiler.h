// The map profiler: how long each card and each rule function of a run took, written as a report when the
// profiled instance is freed.
//
// A profile is kept for a top-level instance whose host asks for one, and for the runs that its RUN exits
// start on the same thread, which add their entries under their RUN level. Entries are held in chunks; a full
// chunk goes to two files beside the run's scratch file, which are read back and deleted for the report. An
// instance that is not profiled never touches the profile, so instances of other maps may run side by side;
// only one profiled top-level instance may exist at a time.
#pragma once

#include <cstdint>
#include <optional>

#include "mapfile/opcodes.h"
#include "nexapi/profile.h"
#include "runtime/instance.h"

namespace nexapi {

// Called as a run starts. With options, a top-level run starts a profile, or goes on with the one that an
// earlier run of the same instance keeps; a run started by a RUN exit joins the profile of the run that
// started it, whatever its options.
void StartProfiler(IS& is, const PROFOPTS* options);

// Writes the report, deletes the profile's files and frees its memory, when the instance is the one that the
// profile is kept for; `host` is that of the call that frees the instance. Otherwise does nothing, and so
// does a second call.
void EndProfile(IS& is, const HOSTIO& host);

// Forgets the profile without a report, when every instance is freed at once and no host is at hand.
void AbandonProfile();

// A loaded map was unloaded while a profile was kept: the report counts the maps of the run.
void NoteUnloadedMap(const MS& map);

// One entry of the profile for as long as it lives: the validation of an input card, the build of an output
// card, or the evaluation of a rule function. Costs one test while the instance is not profiled.
class [[nodiscard]] ProfileEntry {
 public:
  ProfileEntry(IS& is, Opcode opcode) {
    if (is.profiled) [[unlikely]]
      record_ = Open(is, opcode);
  }
  ~ProfileEntry() {
    if (record_) [[unlikely]]
      Close(*record_);
  }
  ProfileEntry(const ProfileEntry&) = delete;
  ProfileEntry& operator=(const ProfileEntry&) = delete;

 private:
  static std::optional<uint32_t> Open(IS& is, Opcode opcode);
  static void Close(uint32_t record);

  std::optional<uint32_t> record_;
};

}  // namespace nexapi
