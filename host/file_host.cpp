/*
 * Serves the engine's file callbacks from POSIX files, with the descriptor doubling as the handle.
 * Each open stream has an origin, where the current pass begins in the file, and a position
 * relative to it; reads, writes and seeks work on their sum. CardDone notes how many bytes a card
 * used and says whether input remains, and PassDone then moves the origins on. Failed file
 * operations on a stream and card codes other than NEX_OK are collected in lists.
 */
#include "host/file_host.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "host/profile_labels.h"
#include "nexapi/run_codes.h"

namespace filehost {
namespace {

// The answers to the notice that a card is done.
constexpr int32_t kGoOn = 0;
constexpr int32_t kNoMoreData = 1;

// All ones is how the 32-bit seek fails.
constexpr int64_t kLastNarrowPosition = UINT32_MAX - 1;

// The engine's lists belong to the process, so every host takes the same lock.
std::mutex engineLock;

// Turns a member function into a plain callback; the argument types are deduced from the field it
// is assigned to. Being noexcept, it ends the process rather than let an exception unwind into the
// engine.
template <auto kMethod, typename... Arguments>
auto Forward(void* host, Arguments... arguments) noexcept {
  return (static_cast<FileHost*>(host)->*kMethod)(arguments...);
}

// Repeats pread or pwrite until all is moved or the file ends. Returns the bytes moved, or -1.
template <typename Call, typename Byte>
int32_t Transfer(Call call, int descriptor, Byte* bytes, uint32_t count, int64_t offset) {
  uint32_t done = 0;
  while (done < count) {
    const ssize_t moved = call(descriptor, bytes + done, count - done, offset + done);
    if (moved == 0) break;
    // An interrupted call is retried from the same place. Any other error gives -1 even after a
    // partial transfer, and the callers then leave the position unchanged.
    if (moved < 0 && errno != EINTR) return -1;
    if (moved > 0) done += static_cast<uint32_t>(moved);
  }
  return static_cast<int32_t>(done);
}

}  // namespace

FileHost::FileHost() {
  // Forward casts this pointer back to FileHost, so the object must stay at this address while the
  // table is in use.
  io_.lpArg = this;
  io_.lpfnOpen = Forward<&FileHost::Open>;
  io_.lpfnCreate = Forward<&FileHost::Create>;
  io_.lpfnSeek = Forward<&FileHost::Seek>;
  io_.lpfnSeek64 = Forward<&FileHost::Seek64>;
  io_.lpfnRead = Forward<&FileHost::Read>;
  io_.lpfnWrite = Forward<&FileHost::Write>;
  io_.lpfnClose = Forward<&FileHost::Close>;
  io_.lpfnDelete = Forward<&FileHost::Delete>;
  io_.lpfnCardDone = Forward<&FileHost::CardDone>;
  io_.lpfnPassDone = Forward<&FileHost::PassDone>;
  // The mutex is not recursive: a thread must unlock before it locks again.
  io_.lpfnLock = [](void*) { engineLock.lock(); };
  io_.lpfnUnlock = [](void*) { engineLock.unlock(); };
  io_.lpfnGetMessage = GetProfileLabel;
}

FileHost::~FileHost() {
  for (const auto& [handle, stream] : streams_) close(handle);
}

int32_t FileHost::Open(const char* name, FileClass fileClass, uint16_t share) {
  // The role stays Unknown until the first Read or Write settles it; CardDone reports the end of
  // data only for a Source.
  return AddStream({name, fileClass, Role::Unknown}, share == NEX_OPEN_UPDATE ? O_RDWR : O_RDONLY);
}

int32_t FileHost::Create(const char* name, FileClass fileClass, uint16_t) {
  return AddStream({name, fileClass, Role::Sink}, O_RDWR | O_CREAT | O_TRUNC);
}

uint32_t FileHost::Seek(int32_t handle, uint32_t offset, int32_t whence) {
  // From the start the offset is unsigned and reaches past 2 GB; otherwise it is signed, so
  // 0xFFFFFFF0 means 16 bytes back.
  const int64_t distance = whence == NEX_SEEK_SET ? int64_t{offset} : static_cast<int32_t>(offset);
  return static_cast<uint32_t>(MoveTo(handle, distance, whence, kLastNarrowPosition));
}

int64_t FileHost::Seek64(int32_t handle, uint32_t high, uint32_t low, int32_t whence) {
  return MoveTo(handle, static_cast<int64_t>(uint64_t{high} << 32 | low), whence, INT64_MAX);
}

int32_t FileHost::Read(int32_t handle, void* buffer, uint32_t count) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return -1;
  if (stream->role == Role::Unknown) stream->role = Role::Source;
  const int32_t done =
      Transfer(pread, handle, static_cast<char*>(buffer), count, stream->origin + stream->position);
  if (done < 0) return Fail(*stream, errno);
  stream->position += done;
  return done;
}

int32_t FileHost::Write(int32_t handle, const void* buffer, uint32_t count) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return -1;
  if (stream->role == Role::Unknown) stream->role = Role::Sink;
  const int32_t done =
      Transfer(pwrite, handle, static_cast<const char*>(buffer), count, stream->origin + stream->position);
  if (done < 0) return Fail(*stream, errno);
  stream->position += done;
  return done;
}

int32_t FileHost::Close(int32_t handle, uint16_t) {
  // The entry leaves the map before the close, so the destructor cannot close the descriptor
  // twice, and the node keeps the stream alive for Fail.
  const auto node = streams_.extract(handle);
  if (node.empty()) return -1;
  return close(handle) == 0 ? 0 : Fail(node.mapped(), errno);
}

int32_t FileHost::Delete(const char* name, FileClass) { return unlink(name); }

int32_t FileHost::CardDone(int32_t handle, uint32_t count, uint32_t flag, uint16_t code) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return kGoOn;  // a card that was never opened
  if (code != NEX_OK) {
    // The same code for the same file is recorded once, however many passes report it.
    const auto same = [&](const Verdict& known) { return known.code == code && known.file == stream->file; };
    if (std::none_of(verdicts_.begin(), verdicts_.end(), same)) verdicts_.push_back({stream->file, code});
  }
  if (flag == 0) return kGoOn;  // an input that is read whole

  stream->done = count;
  if (stream->role != Role::Source) return kGoOn;
  // With origin 100 and count 50, a file of 150 bytes is used up. A count of 0 also ends the
  // input, since another pass would start at the same place.
  return count == 0 || stream->origin + count >= lseek(handle, 0, SEEK_END) ? kNoMoreData : kGoOn;
}

// The offsets of a card start at 0 again in the next pass. Until now, rules could still read its bytes.
uint16_t FileHost::PassDone(uint16_t, uint16_t) {
  for (auto& [handle, stream] : streams_) {
    if (stream.done == 0) continue;
    // Clearing done keeps a later pass from advancing the origin twice for one card.
    stream.origin += std::exchange(stream.done, 0);
    stream.position = 0;
  }
  return NEX_OK;
}

int32_t FileHost::AddStream(Stream stream, int openFlags) {
  const int descriptor = open(stream.file.c_str(), openFlags | O_CLOEXEC, 0666);
  if (descriptor < 0) return Fail(stream, errno);
  // The stream is moved only after the open succeeds, as Fail still needs its name.
  streams_.emplace(descriptor, std::move(stream));
  return descriptor;
}

FileHost::Stream* FileHost::Find(int32_t handle) {
  const auto found = streams_.find(handle);
  return found != streams_.end() ? &found->second : nullptr;
}

int64_t FileHost::MoveTo(int32_t handle, int64_t offset, int32_t whence, int64_t limit) {
  Stream* stream = Find(handle);
  if (stream == nullptr) return -1;
  int64_t base = whence == NEX_SEEK_CUR ? stream->position : 0;
  if (whence == NEX_SEEK_END) {
    const int64_t size = lseek(handle, 0, SEEK_END);
    if (size < 0) return Fail(*stream, errno);
    // The end is measured from the origin, like every position, so it is negative if the file is
    // now shorter than the origin.
    base = size - stream->origin;
  }
  if (offset < -base) return Fail(*stream, EINVAL);
  // Subtracting from the limit avoids overflow in base + offset. Both checks come before the
  // assignment, so a refused seek leaves the position as it was.
  if (offset > limit - std::max<int64_t>(base, 0)) return Fail(*stream, EFBIG);
  return stream->position = base + offset;
}

int32_t FileHost::Fail(const Stream& stream, int error) {
  failures_.push_back({stream.file, stream.fileClass, std::error_code(error, std::generic_category())});
  return -1;
}

}  // namespace filehost
