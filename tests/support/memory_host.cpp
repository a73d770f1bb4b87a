/*
 * Answers the engine's file, card, pass and lock callbacks out of strings held in memory. The
 * slots other than the message one reach a member through Forward, and the member asks Admit,
 * which checks the lock, applies planned faults and records the call. Handles lead to streams,
 * whose positions count from the start of the file while the engine's offsets count from the
 * stream's origin. CardDone notes how much was consumed and PassDone moves the origin past it, so
 * the next pass finds its data at offset 0.
 */
#include "support/memory_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace nexapi::test {
namespace {

// An exception could be swallowed by the engine's entry points.
void Require(bool condition, const char* misuse) {
  if (condition) return;
  std::fprintf(stderr, "MemoryHost: %s\n", misuse);
  std::abort();
}

// The argument types are deduced from the slot that the function is assigned to, so the member's
// return type must match the slot's exactly. The cast is unchecked: lpArg must stay a MemoryHost.
template <auto kMethod, typename... Arguments>
auto Forward(void* host, Arguments... arguments) {
  return (static_cast<MemoryHost*>(host)->*kMethod)(arguments...);
}

// The engine's lists belong to the process, so the hosts of all threads take the same lock.
std::mutex engineLock;

const char* KeyAsMessage(void*, const char* key, char* buffer, uint32_t size) {
  std::snprintf(buffer, size, "%s", key);
  return buffer;
}

}  // namespace

MemoryHost::MemoryHost() {
  io_.lpArg = this;
  io_.lpfnOpen = Forward<&MemoryHost::Open>;
  io_.lpfnCreate = Forward<&MemoryHost::Create>;
  io_.lpfnSeek = Forward<&MemoryHost::Seek32>;
  io_.lpfnSeek64 = Forward<&MemoryHost::Seek64>;
  io_.lpfnRead = Forward<&MemoryHost::Read>;
  io_.lpfnWrite = Forward<&MemoryHost::Write>;
  io_.lpfnClose = Forward<&MemoryHost::Close>;
  io_.lpfnDelete = Forward<&MemoryHost::Delete>;
  io_.lpfnCardDone = Forward<&MemoryHost::CardDone>;
  io_.lpfnPassDone = Forward<&MemoryHost::PassDone>;
  io_.lpfnLock = Forward<&MemoryHost::Lock>;
  io_.lpfnUnlock = Forward<&MemoryHost::Unlock>;
  io_.lpfnGetMessage = KeyAsMessage;
}

int32_t MemoryHost::CreateFile(const std::string& name) {
  files[name].clear();
  return AddStream({.file = name, .writable = true});
}

// Handles start at 0, so closing -1, as a run without an audit log does, erases nothing.
void MemoryHost::CloseFile(int32_t handle) { streams_.erase(handle); }

std::vector<std::string> MemoryHost::OpenFiles() const {
  std::vector<std::string> names;
  for (const auto& [handle, stream] : streams_) names.push_back(stream.file);
  return names;
}

std::vector<RecordedCall> MemoryHost::Calls(HostCall kind, const std::string& file) const {
  std::vector<RecordedCall> found;
  for (const RecordedCall& call : calls) {
    if (call.kind == kind && (file.empty() || call.file == file)) found.push_back(call);
  }
  return found;
}

// Relies on the order of HostCall: Open to Close must stay its first seven enumerators, or other
// kinds would count.
void MemoryHost::FailCall(size_t n) {
  faults_.push_back({[](const RecordedCall& call) { return call.kind <= HostCall::Close; }, n});
}

void MemoryHost::FailNth(HostCall kind, size_t n, const std::string& file) {
  faults_.push_back(
      {[=](const RecordedCall& call) { return call.kind == kind && (file.empty() || call.file == file); },
       n});
}

bool MemoryHost::HasFailed() const {
  return std::any_of(calls.begin(), calls.end(), [](const RecordedCall& call) { return call.failed; });
}

bool MemoryHost::Admit(RecordedCall call) {
  Require(locked_ == (call.kind == HostCall::Unlock), "a call under the lock, or an unlock without it");
  for (auto fault = faults_.begin(); fault != faults_.end();) {
    const bool applies = fault->applies(call);
    // A countdown of 0 fails each matching call; otherwise the fault strikes at 1. With
    // FailNth(Read, 2) the first read takes it from 2 to 1 and passes; the second fails, takes it
    // to 0 and erases the fault.
    call.failed |= applies && fault->countdown <= 1;
    const bool spent = applies && fault->countdown != 0 && --fault->countdown == 0;
    fault = spent ? faults_.erase(fault) : fault + 1;
  }
  calls.push_back(std::move(call));
  return !calls.back().failed;
}

bool MemoryHost::Admit(HostCall kind, const Stream& stream, uint64_t amount, uint32_t flag, uint16_t code) {
  return Admit({kind, stream.file, stream.fileClass, amount, flag, code});
}

MemoryHost::Stream& MemoryHost::StreamOf(int32_t handle) {
  const auto found = streams_.find(handle);
  Require(found != streams_.end(), "a handle that is not open");
  return found->second;
}

// Handles count up and are not given out twice, so one used after its close is caught by StreamOf.
int32_t MemoryHost::AddStream(Stream stream) {
  streams_[nextHandle_] = std::move(stream);
  return nextHandle_++;
}

int32_t MemoryHost::Open(const char* name, FileClass fileClass, uint16_t share) {
  const Stream stream{.file = name, .fileClass = fileClass, .writable = share == NEX_OPEN_UPDATE};
  // Admit comes first, so an open of a missing file is recorded too, though not as failed: that
  // mark is for planned faults.
  return Admit(HostCall::Open, stream, 0, share) && files.contains(name) ? AddStream(stream) : -1;
}

int32_t MemoryHost::Create(const char* name, FileClass fileClass, uint16_t mode) {
  const Stream stream{.file = name, .fileClass = fileClass, .writable = true};
  if (!Admit(HostCall::Create, stream, 0, mode)) return -1;
  files[name].clear();
  return AddStream(stream);
}

int64_t MemoryHost::Seek(HostCall kind, int32_t handle, int64_t offset, int32_t whence) {
  Stream& stream = StreamOf(handle);
  if (!Admit(kind, stream, offset, whence)) return -1;
  // With origin 100 and position 130, a move of 5 from the current place gives 35 for the engine
  // and 135 in the file. A result before the origin is refused and leaves the position alone; one
  // past the end is accepted.
  if (whence == NEX_SEEK_CUR) offset += stream.position - stream.origin;
  if (whence == NEX_SEEK_END) offset += files[stream.file].size() - stream.origin;
  if (offset < 0) return -1;
  stream.position = stream.origin + offset;
  return offset;
}

uint32_t MemoryHost::Seek32(int32_t handle, uint32_t offset, int32_t whence) {
  // From the start the 32 bits are unsigned, which reaches offsets up to 4 GB; otherwise they are
  // a signed distance, so 0xFFFFFFF6 moves back by 10.
  const int64_t distance = whence == NEX_SEEK_SET ? int64_t{offset} : static_cast<int32_t>(offset);
  return static_cast<uint32_t>(Seek(HostCall::Seek, handle, distance, whence));
}

int64_t MemoryHost::Seek64(int32_t handle, uint32_t high, uint32_t low, int32_t whence) {
  return Seek(HostCall::Seek64, handle, static_cast<int64_t>(uint64_t{high} << 32 | low), whence);
}

int32_t MemoryHost::Read(int32_t handle, void* buffer, uint32_t count) {
  Stream& stream = StreamOf(handle);
  // The record holds the count asked for, not the bytes delivered, which may be fewer near the
  // end.
  if (!Admit(HostCall::Read, stream, count)) return -1;
  const std::string& data = files[stream.file];
  if (stream.position >= data.size()) return 0;
  const size_t read = data.copy(static_cast<char*>(buffer), count, stream.position);
  stream.position += read;
  return static_cast<int32_t>(read);
}

int32_t MemoryHost::Write(int32_t handle, const void* buffer, uint32_t count) {
  Stream& stream = StreamOf(handle);
  if (!Admit(HostCall::Write, stream, count) || !stream.writable) return -1;
  std::string& data = files[stream.file];
  if (data.size() < stream.position + count) data.resize(stream.position + count);
  std::copy_n(static_cast<const char*>(buffer), count, data.data() + stream.position);
  stream.position += count;
  return static_cast<int32_t>(count);
}

int32_t MemoryHost::Close(int32_t handle, uint16_t) {
  const bool admitted = Admit(HostCall::Close, StreamOf(handle), 0);
  streams_.erase(handle);
  return admitted ? 0 : -1;
}

int32_t MemoryHost::Delete(const char* name, FileClass fileClass) {
  return Admit({HostCall::Delete, name, fileClass}) && files.erase(name) != 0 ? 0 : -1;
}

int32_t MemoryHost::CardDone(int32_t handle, uint32_t count, uint32_t flag, uint16_t code) {
  // A card whose data could not be opened is reported too.
  Stream unopened;
  Stream& stream = streams_.contains(handle) ? streams_[handle] : unopened;
  const bool admitted = Admit(HostCall::CardDone, stream, count, flag, code);
  // What was consumed is gone from the stream, whatever the host answers about the rest.
  if (flag != 0) stream.done = count;
  if (!admitted) return failedCardDone;
  if (onCardDone) return onCardDone(calls.back());
  if (flag == 0 || stream.writable || &stream == &unopened) return 0;
  // 1 says that the input is finished. In a file of 100 bytes with origin 40, a count of 60 gives
  // 1 and a count of 30 gives 0.
  return count == 0 || stream.origin + count >= files[stream.file].size() ? 1 : 0;
}

uint16_t MemoryHost::PassDone(uint16_t code, uint16_t last) {
  for (auto& [handle, stream] : streams_) {
    // With origin 40 and 30 bytes consumed, origin and position both become 70. Clearing `done`
    // keeps the next pass from moving them again.
    if (stream.done != 0) stream.position = stream.origin += std::exchange(stream.done, 0);
  }
  Admit({.kind = HostCall::PassDone, .flag = last, .code = code});
  return onPassDone ? onPassDone(calls.back()) : 0;
}

void MemoryHost::Lock() {
  engineLock.lock();
  // Must come before `locked_` is set, as Admit refuses a Lock under the lock; Unlock clears the
  // flag after its own Admit for the same reason.
  Admit({HostCall::Lock});
  locked_ = true;
}

void MemoryHost::Unlock() {
  Admit({HostCall::Unlock});
  locked_ = false;
  engineLock.unlock();
}

}  // namespace nexapi::test
