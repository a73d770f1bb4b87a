// Files far larger than memory, for runs at the limit of what a card's offsets can name. The bytes of such a
// file are made as they are read: a head given as it stands, then a filler byte up to the file's size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/memory_host.h"

namespace nexapi::test {

struct HugeFile {
  std::string name;
  std::string head;
  uint64_t size = 0;
  char filler = ' ';
  std::string tail;  // the last bytes of the file
};

// Serves huge files on a MemoryHost, beside the host's own. Their 32-bit seek, like that of a real file
// system, fails where the offset it would return does not fit. What is written to them is not kept: only how
// far it reached.
class HugeFiles {
 public:
  explicit HugeFiles(MemoryHost& host);
  ~HugeFiles();

  // A file to read; or, with only a name, one that the run creates.
  void Serve(HugeFile file);
  // The size of a file, and the bytes read from all of them.
  uint64_t size(const std::string& name) const;
  uint64_t read() const { return read_; }

 private:
  static int32_t Open(void* arg, const char* name, uint16_t fileClass, uint16_t share);
  static int32_t Create(void* arg, const char* name, uint16_t fileClass, uint16_t mode);
  static uint32_t Seek(void* arg, int32_t handle, uint32_t offset, int32_t whence);
  static int64_t Seek64(void* arg, int32_t handle, uint32_t high, uint32_t low, int32_t whence);
  static int32_t Read(void* arg, int32_t handle, void* buffer, uint32_t count);
  static int32_t Write(void* arg, int32_t handle, const void* buffer, uint32_t count);
  static int32_t Close(void* arg, int32_t handle, uint16_t reserved);
  struct Served {
    HugeFile file;
    uint64_t position = 0;
    bool writable = false;
  };
  Served* Find(int32_t handle);
  int32_t HandleOf(const char* name) const;

  static constexpr int32_t kFirstHandle = 1 << 30;

  MemoryHost& host_;
  HOSTIO original_;
  std::vector<Served> files_;
  uint64_t read_ = 0;
};

}  // namespace nexapi::test
