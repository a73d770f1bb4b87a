#include "functions/profiler.h"

#include <chrono>
#include <utility>

#include "base/scoped.h"
#include "external/run_level.h"
#include "functions/profile_block.h"

namespace nexapi {
namespace {

ProfileBlock profile;

// Whether the top-level run in progress on this thread is profiled. Runs that its RUN exits start join its
// profile; those of an instance that is not profiled never touch the profile, whichever thread they are on.
thread_local bool threadProfiled = false;

// The name of the type that an entry of a rule function is about: while outputs are built, the type whose
// rule runs; while an input is validated, the component under test at the innermost level.
std::string TypeNameFor(const IS& is) {
  if (is.isBuilding()) return is.map().BuildTypeName(is.output.wOutType);
  const LS& level = is.parser.levels.top();
  if (level.wCurComp >= level.wCompCount) return {};
  return is.map().BuildTypeName(is.lpComps[level.wFirstComp + level.wCurComp].type);
}

uint32_t MapNameIndex(const IS& is) {
  const std::string_view name = is.map().MapName(is.output.MapLS.wMap);
  for (uint32_t index = static_cast<uint32_t>(profile.mapNames.size()); index-- > 0;) {
    if (profile.mapNames[index] == name) return index;
  }
  profile.mapNames.emplace_back(name);
  return static_cast<uint32_t>(profile.mapNames.size() - 1);
}

bool WriteAll(const HOSTIO& host, int32_t handle, ByteView bytes) {
  return HostFile::Borrow(host, handle).Write(bytes);
}

// Writes the full chunk to the two files, which the first spill creates. Returns false when the host refuses.
bool SpillChunk(const HOSTIO& host) {
  const uint64_t start = ProfileClock();
  if (profile.recordFile < 0) {
    profile.recordFile = host.lpfnCreate(host.lpArg, profile.FileName(1).c_str(), NEX_FILE_PROFILE, 0);
    if (profile.recordFile < 0) return false;
    profile.typeFile = host.lpfnCreate(host.lpArg, profile.FileName(2).c_str(), NEX_FILE_PROFILE, 0);
    if (profile.typeFile < 0) return false;
  }
  const auto* records = reinterpret_cast<const uint8_t*>(profile.chunk.data());
  if (!WriteAll(host, profile.recordFile, {records, profile.chunk.size() * sizeof(ProfileRecord)}))
    return false;
  std::string types;
  for (const std::string& name : profile.chunkTypes) types.append(name).push_back('\0');
  if (!WriteAll(host, profile.typeFile, AsBytes(types))) return false;
  profile.chunk.clear();
  profile.chunkTypes.clear();
  profile.chunkBase += ProfileBlock::kChunkSize;
  profile.spills.push_back({.start = start, .end = ProfileClock()});
  return true;
}

void CloseFile(const HOSTIO& host, int32_t& handle, int which) {
  if (handle < 0) return;
  host.lpfnClose(host.lpArg, std::exchange(handle, HostFile::kClosed), 0);
  host.lpfnDelete(host.lpArg, profile.FileName(which).c_str(), NEX_FILE_PROFILE);
}

}  // namespace

uint64_t ProfileClock() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

ProfileBlock& TheProfile() { return profile; }

void StartProfiler(IS& is, const PROFOPTS* options) {
  is.profiled = false;
  if (ThreadRunLevel() > 0) {
    is.profiled = threadProfiled && profile.owner != nullptr;
    is.watched |= is.profiled;
    return;
  }
  if (options) {
    // The runs of one instance add to one profile, which is written when the instance is freed.
    if (profile.owner != &is) {
      if (profile.owner) EndProfile(const_cast<IS&>(*profile.owner), *is.lpHost);
      profile = {};
      profile.owner = &is;
      is.keepsProfile = true;
      profile.mapFile = is.map().szMapFile;
      profile.scratchFile = is.options.szTempFile;
      profile.chunk.reserve(ProfileBlock::kChunkSize);
    }
    profile.options = *options;
    is.profiled = true;
  }
  threadProfiled = is.profiled;
  is.watched |= is.profiled;
}

std::optional<uint32_t> ProfileEntry::Open(IS& is, Opcode opcode) {
  if (profile.failed) return std::nullopt;
  // A number that is no opcode is counted as UNKNOWN.
  const uint16_t number = InfoOf(opcode).name == InfoOf(Opcode::UNKNOWN).name
                              ? static_cast<uint16_t>(Opcode::UNKNOWN)
                              : static_cast<uint16_t>(opcode);
  std::string type;
  if (is.isBuilding() && profile.firstMapping == ProfileBlock::kNone) profile.firstMapping = profile.records;
  if (number > static_cast<uint16_t>(Opcode::UNKNOWN)) type = TypeNameFor(is);

  const uint64_t now = ProfileClock();
  // The same function on the same type, again at the same depth, counts as one entry.
  if (!profile.chunk.empty() && !type.empty()) {
    ProfileRecord& last = profile.chunk.back();
    if (last.opcode == number && last.depth == profile.depth && profile.chunkTypes.back() == type) {
      const uint32_t record = profile.records - 1;
      ++profile.depth;
      ++last.iterations;
      profile.startTimes[record] = now;
      return record;
    }
  }

  const uint32_t record = profile.records;
  profile.chunk.push_back({.mapName = MapNameIndex(is),
                           .depth = profile.depth++,
                           .opcode = number,
                           .runLevel = ThreadRunLevel()});
  profile.chunkTypes.push_back(std::move(type));
  profile.startTimes.push_back(now);
  profile.elapsed.push_back(0);
  ++profile.records;
  if (profile.chunk.size() == ProfileBlock::kChunkSize && !SpillChunk(*is.lpHost)) {
    // Without its files the profile would be incomplete; it is given up, and what it has written is deleted.
    profile.failed = true;
    CloseFile(*is.lpHost, profile.recordFile, 1);
    CloseFile(*is.lpHost, profile.typeFile, 2);
  }
  return record;
}

void ProfileEntry::Close(uint32_t record) {
  if (record < profile.elapsed.size()) profile.elapsed[record] += ProfileClock() - profile.startTimes[record];
  --profile.depth;
}

// Instances are freed on any thread, while a profiled one may be running on another: only the instance that
// keeps the profile looks at it.
void EndProfile(IS& is, const HOSTIO& host) {
  if (!std::exchange(is.keepsProfile, false) || profile.owner != &is) return;
  // However the report fares, the profile ends with its instance: its files go, and nothing is left that
  // refers to the instance.
  const ScopeExit ended([&host] {
    CloseFile(host, profile.recordFile, 1);
    CloseFile(host, profile.typeFile, 2);
    profile = {};
  });
  if (!profile.failed) WriteProfileReport(profile, is, host);
}

void AbandonProfile() { profile = {}; }

void NoteUnloadedMap(const MS&) {
  if (threadProfiled && ThreadRunLevel() > 0 && profile.owner) ++profile.unloadedMaps;
}

}  // namespace nexapi
