/*
 * Serves the engine's file calls from strings in memory. The constructor fills the callback table,
 * whose file calls reach this host's methods through Forward. Open and Create give out an index
 * into streams_ as the handle, and calls that take a handle look it up with StreamOf until Close
 * frees it. CardDone notes how much of a stream was consumed, and PassDone then moves its origin
 * there, so that the next pass starts at offset 0 again.
 */
#include "bench_host.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace nexapi::bench {
namespace {

// The Arguments are deduced from the type of the io_ field being assigned, so one template fits
// every signature. The void pointer must be the BenchHost in lpArg.
template <auto kMethod, typename... Arguments>
auto Forward(void* host, Arguments... arguments) {
  return (static_cast<BenchHost*>(host)->*kMethod)(arguments...);
}

// The engine's lists of maps and instances belong to the process.
std::mutex listLock;

void Lock(void*) { listLock.lock(); }
void Unlock(void*) { listLock.unlock(); }

const char* KeyAsMessage(void*, const char* key, char* buffer, uint32_t size) {
  std::snprintf(buffer, size, "%s", key);
  return buffer;
}

}  // namespace

BenchHost::BenchHost() {
  io_.lpArg = this;
  io_.lpfnOpen = Forward<&BenchHost::Open>;
  io_.lpfnCreate = Forward<&BenchHost::Create>;
  io_.lpfnSeek = Forward<&BenchHost::Seek32>;
  io_.lpfnSeek64 = Forward<&BenchHost::Seek64>;
  io_.lpfnRead = Forward<&BenchHost::Read>;
  io_.lpfnWrite = Forward<&BenchHost::Write>;
  io_.lpfnClose = Forward<&BenchHost::Close>;
  io_.lpfnDelete = Forward<&BenchHost::Delete>;
  io_.lpfnCardDone = Forward<&BenchHost::CardDone>;
  io_.lpfnPassDone = Forward<&BenchHost::PassDone>;
  io_.lpfnLock = Lock;
  io_.lpfnUnlock = Unlock;
  io_.lpfnGetMessage = KeyAsMessage;
}

int32_t BenchHost::AddStream(std::string& data, bool writable) {
  // The first free handle is used again: with 0, 1 and 2 open and 1 closed, the next stream gets
  // 1. The assignment below also resets its origin, done and position.
  auto free = std::find_if(streams_.begin(), streams_.end(), [](const Stream& s) { return !s.data; });
  if (free == streams_.end()) free = streams_.insert(free, Stream{});
  *free = {.data = &data, .writable = writable};
  return static_cast<int32_t>(free - streams_.begin());
}

BenchHost::Stream* BenchHost::StreamOf(int32_t handle) {
  if (handle < 0 || static_cast<size_t>(handle) >= streams_.size()) return nullptr;
  Stream& stream = streams_[handle];
  return stream.data ? &stream : nullptr;
}

int32_t BenchHost::Open(const char* name, FileClass, uint16_t share) {
  const auto found = files.find(std::string_view(name));
  return found == files.end() ? -1 : AddStream(found->second, share == NEX_OPEN_UPDATE);
}

int32_t BenchHost::Create(const char* name, FileClass, uint16_t) {
  // An existing file is emptied in place, so a pointer to its string, such as OneRow's output_,
  // stays valid.
  std::string& data = files[name];
  data.clear();
  return AddStream(data, true);
}

int64_t BenchHost::Seek(int32_t handle, int64_t offset, int32_t whence) {
  Stream* stream = StreamOf(handle);
  if (!stream) return -1;
  // Offsets count from the origin: with origin 40 and position 50, moving 5 from the current place
  // returns 15 and sets position 55.
  if (whence == NEX_SEEK_CUR) offset += stream->position - stream->origin;
  if (whence == NEX_SEEK_END) offset += stream->data->size() - stream->origin;
  if (offset < 0) return -1;
  stream->position = stream->origin + offset;
  return offset;
}

uint32_t BenchHost::Seek32(int32_t handle, uint32_t offset, int32_t whence) {
  // From the start the offset is unsigned; from elsewhere it is signed, so 0xFFFFFFFC means 4
  // bytes back.
  const int64_t distance = whence == NEX_SEEK_SET ? int64_t{offset} : static_cast<int32_t>(offset);
  return static_cast<uint32_t>(Seek(handle, distance, whence));
}

int64_t BenchHost::Seek64(int32_t handle, uint32_t high, uint32_t low, int32_t whence) {
  return Seek(handle, static_cast<int64_t>(uint64_t{high} << 32 | low), whence);
}

int32_t BenchHost::Read(int32_t handle, void* buffer, uint32_t count) {
  Stream* stream = StreamOf(handle);
  if (!stream) return -1;
  // string::copy throws for a position past the end, so this test must come first.
  if (stream->position >= stream->data->size()) return 0;
  const size_t read = stream->data->copy(static_cast<char*>(buffer), count, stream->position);
  stream->position += read;
  return static_cast<int32_t>(read);
}

int32_t BenchHost::Write(int32_t handle, const void* buffer, uint32_t count) {
  Stream* stream = StreamOf(handle);
  if (!stream || !stream->writable) return -1;
  std::string& data = *stream->data;
  // Writing past the end fills the gap with zero bytes.
  if (data.size() < stream->position + count) data.resize(stream->position + count);
  std::copy_n(static_cast<const char*>(buffer), count, data.data() + stream->position);
  stream->position += count;
  return static_cast<int32_t>(count);
}

int32_t BenchHost::Close(int32_t handle, uint16_t) {
  Stream* stream = StreamOf(handle);
  if (!stream) return -1;
  stream->data = nullptr;
  return 0;
}

int32_t BenchHost::Delete(const char* name, FileClass) {
  const auto found = files.find(std::string_view(name));
  // Dereferences found, so the test for end() must come before it is called.
  const auto open = [&](const Stream& stream) { return stream.data == &found->second; };
  if (found == files.end() || std::any_of(streams_.begin(), streams_.end(), open)) return -1;
  files.erase(found);
  return 0;
}

int32_t BenchHost::CardDone(int32_t handle, uint32_t count, uint32_t flag, uint16_t) {
  // A card whose data could not be opened is reported too.
  Stream* stream = StreamOf(handle);
  if (!stream) return 0;
  // What was consumed is gone from the stream once the pass is done.
  if (flag != 0) stream->done = count;
  // An output's done is already stored by now, so its origin moves with the pass too.
  if (flag == 0 || stream->writable) return 0;
  // An input is finished when all of it has been consumed, or none of it.
  return count == 0 || stream->origin + count >= stream->data->size() ? 1 : 0;
}

uint16_t BenchHost::PassDone(uint16_t, uint16_t) {
  for (Stream& stream : streams_) {
    // Clearing done makes each report move the origin once. If 40 of 100 bytes were consumed,
    // origin and position become 40, and a count of 60 in the next pass finishes the input.
    if (stream.data && stream.done != 0) stream.position = stream.origin += std::exchange(stream.done, 0);
  }
  return 0;
}

}  // namespace nexapi::bench
