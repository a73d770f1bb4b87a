// What the profiler keeps between the entries of a run and its report. Shared by the two files of the
// profiler only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/host.h"
#include "nexapi/profile.h"

namespace nexapi {

struct IS;

// Milliseconds of the time of day.
uint64_t ProfileClock();

// An entry as it is kept in memory and written to the first file: it names its map by an index into the
// profile's map names, and its type name is kept apart.
struct ProfileRecord {
  uint32_t mapName = 0;
  uint32_t iterations = 1;
  uint32_t depth = 0;
  uint16_t opcode = 0;
  uint16_t runLevel = 0;
};

// Time spent writing a chunk to the files, which is not counted against the entries around it.
struct Spill {
  uint64_t start = 0;
  uint64_t end = 0;
};

struct ProfileBlock {
  static constexpr uint32_t kChunkSize = 50'000;
  static constexpr uint32_t kNone = UINT32_MAX;

  const IS* owner = nullptr;  // the top-level instance; none while no profile is kept
  PROFOPTS options{};
  std::string mapFile;      // of the owner's map
  std::string scratchFile;  // that the two files are named after
  uint32_t unloadedMaps = 0;

  uint32_t chunkBase = 0;  // the number of the chunk's first record
  uint32_t records = 0;    // opened so far, the number of the next
  uint32_t depth = 0;
  uint32_t firstMapping = kNone;     // the first record opened while outputs were built
  std::vector<uint64_t> startTimes;  // by record number
  std::vector<uint64_t> elapsed;
  std::vector<ProfileRecord> chunk;
  std::vector<std::string> chunkTypes;  // the type names of the chunk's records
  std::vector<std::string> mapNames;
  std::vector<Spill> spills;
  bool failed = false;  // a chunk could not be written: no report

  // The host's handles of the two files: the records of full chunks, and their type names, each ended by a
  // 0 byte. The files outlive the call that created them, so each call uses its own host table.
  int32_t recordFile = HostFile::kClosed;
  int32_t typeFile = HostFile::kClosed;

  std::string FileName(int which) const { return scratchFile + (which == 1 ? ".prof1" : ".prof2"); }
};

// The one profile of the process.
ProfileBlock& TheProfile();

// Writes the report of the profile; the files of spilled chunks are read back and deleted. Returns false when
// it was cancelled or could not be written.
bool WriteProfileReport(ProfileBlock& profile, IS& is, const HOSTIO& host);

}  // namespace nexapi
