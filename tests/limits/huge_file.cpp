/*
 * Puts its own callbacks into a MemoryHost's table, so that files given to Serve are answered from
 * a size and a few bytes, while other names and handles go on to the saved originals. Open and
 * Create turn a name into a handle; later calls use it to find the file's entry, whose one
 * position is shared by reads, writes and seeks. The host must outlive the object, as the
 * destructor writes the old table back.
 */
#include "limits/huge_file.h"

#include <algorithm>
#include <cstring>

namespace nexapi::test {
namespace {

// The table's own argument stays the host, so the originals can be called with arg unchanged.
HugeFiles& Of(void* arg) { return *static_cast<HugeFiles*>(static_cast<MemoryHost*>(arg)->context); }

}  // namespace

// original_ has to copy the table before the body replaces entries, or forwarded calls would come
// back here.
HugeFiles::HugeFiles(MemoryHost& host) : host_(host), original_(*host.io()) {
  host_.context = this;
  HOSTIO& io = *host_.io();
  io.lpfnOpen = Open;
  io.lpfnCreate = Create;
  io.lpfnSeek = Seek;
  io.lpfnSeek64 = Seek64;
  io.lpfnRead = Read;
  io.lpfnWrite = Write;
  io.lpfnClose = Close;
}

HugeFiles::~HugeFiles() {
  *host_.io() = original_;
  host_.context = nullptr;
}

// Handles are indexes, so they survive the growth of the list, unlike a pointer from Find. Of two
// files with one name, the first is used.
void HugeFiles::Serve(HugeFile file) { files_.push_back({.file = std::move(file)}); }

uint64_t HugeFiles::size(const std::string& name) const {
  for (const Served& served : files_) {
    if (served.file.name == name) return served.file.size;
  }
  return 0;
}

int32_t HugeFiles::HandleOf(const char* name) const {
  for (size_t index = 0; index < files_.size(); ++index) {
    if (files_[index].file.name == name) return kFirstHandle + static_cast<int32_t>(index);
  }
  return -1;
}

HugeFiles::Served* HugeFiles::Find(int32_t handle) {
  // Widened first, since a very low handle less 1 << 30 would overflow 32 bits.
  const int64_t index = int64_t{handle} - kFirstHandle;
  return index >= 0 && index < static_cast<int64_t>(files_.size()) ? &files_[index] : nullptr;
}

int32_t HugeFiles::Open(void* arg, const char* name, uint16_t fileClass, uint16_t share) {
  HugeFiles& self = Of(arg);
  const int32_t handle = self.HandleOf(name);
  if (handle < 0) return self.original_.lpfnOpen(arg, name, fileClass, share);
  Served& served = *self.Find(handle);
  served.position = 0;
  served.writable = share == NEX_OPEN_UPDATE;
  return handle;
}

int32_t HugeFiles::Create(void* arg, const char* name, uint16_t fileClass, uint16_t mode) {
  HugeFiles& self = Of(arg);
  const int32_t handle = self.HandleOf(name);
  if (handle < 0) return self.original_.lpfnCreate(arg, name, fileClass, mode);
  Served& served = *self.Find(handle);
  // Empties the file: only its name stays, which HandleOf needs.
  served.file = {.name = served.file.name};
  served.position = 0;
  served.writable = true;
  return handle;
}

namespace {

// A move past the end is allowed; one before the start returns -1 and leaves the position alone.
int64_t SeekIn(uint64_t& position, uint64_t size, int64_t offset, int32_t whence) {
  if (whence == NEX_SEEK_CUR) offset += static_cast<int64_t>(position);
  if (whence == NEX_SEEK_END) offset += static_cast<int64_t>(size);
  if (offset < 0) return -1;
  position = static_cast<uint64_t>(offset);
  return offset;
}

}  // namespace

uint32_t HugeFiles::Seek(void* arg, int32_t handle, uint32_t offset, int32_t whence) {
  HugeFiles& self = Of(arg);
  Served* served = self.Find(handle);
  if (!served) return self.original_.lpfnSeek(arg, handle, offset, whence);
  // From the start, the offset is unsigned and reaches past 2 GB; otherwise it is signed, so
  // 0xFFFFFFFF means one byte back.
  const int64_t distance = whence == NEX_SEEK_SET ? int64_t{offset} : static_cast<int32_t>(offset);
  const int64_t to = SeekIn(served->position, served->file.size, distance, whence);
  // UINT32_MAX reports failure, so an offset of 4 GB - 1 cannot be returned either.
  return to < 0 || to >= int64_t{UINT32_MAX} ? UINT32_MAX : static_cast<uint32_t>(to);
}

int64_t HugeFiles::Seek64(void* arg, int32_t handle, uint32_t high, uint32_t low, int32_t whence) {
  HugeFiles& self = Of(arg);
  Served* served = self.Find(handle);
  if (!served) return self.original_.lpfnSeek64(arg, handle, high, low, whence);
  return SeekIn(served->position, served->file.size, static_cast<int64_t>(uint64_t{high} << 32 | low),
                whence);
}

int32_t HugeFiles::Read(void* arg, int32_t handle, void* buffer, uint32_t count) {
  HugeFiles& self = Of(arg);
  Served* served = self.Find(handle);
  if (!served) return self.original_.lpfnRead(arg, handle, buffer, count);
  const HugeFile& file = served->file;
  const uint64_t start = served->position;
  // A start past the end gives an empty read.
  const uint64_t end = std::max(start, std::min<uint64_t>(file.size, start + count));
  const uint64_t tailStart = file.size - std::min<uint64_t>(file.size, file.tail.size());
  auto* out = static_cast<char*>(buffer);
  // With size 10, head "5:" and tail "#ab", the tail starts at 7: four bytes from 5 are two
  // fillers in one memset, then "#a". The head wins where the two overlap.
  for (uint64_t at = start; at < end;) {
    if (at < file.head.size()) {
      *out++ = file.head[at++];
    } else if (at >= tailStart) {
      *out++ = file.tail[at++ - tailStart];
    } else {
      const uint64_t run = std::min(end, tailStart) - at;
      std::memset(out, file.filler, run);
      out += run;
      at += run;
    }
  }
  served->position = end;
  self.read_ += end - start;
  return static_cast<int32_t>(end - start);
}

int32_t HugeFiles::Write(void* arg, int32_t handle, const void* buffer, uint32_t count) {
  HugeFiles& self = Of(arg);
  Served* served = self.Find(handle);
  if (!served) return self.original_.lpfnWrite(arg, handle, buffer, count);
  if (!served->writable) return -1;
  served->position += count;
  // Writing inside the file leaves its size alone.
  served->file.size = std::max(served->file.size, served->position);
  return static_cast<int32_t>(count);
}

int32_t HugeFiles::Close(void* arg, int32_t handle, uint16_t reserved) {
  HugeFiles& self = Of(arg);
  if (!self.Find(handle)) return self.original_.lpfnClose(arg, handle, reserved);
  return 0;
}

}  // namespace nexapi::test
