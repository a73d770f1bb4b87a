// A host whose files are strings, written as a user would write one for the timing programs: each host holds
// its own files and open streams and records nothing, so that its costs stay small beside the engine's. The
// lock around the engine's lists is the only thing that the hosts of several threads share, as the interface
// asks.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "nexapi/host.h"

namespace nexapi::bench {

class BenchHost {
 public:
  BenchHost();
  BenchHost(const BenchHost&) = delete;
  BenchHost& operator=(const BenchHost&) = delete;

  // Its lpArg is this object.
  HOSTIO* io() { return &io_; }

  std::map<std::string, std::string, std::less<>> files;

 private:
  struct Stream {
    std::string* data = nullptr;  // null while the handle is free
    bool writable = false;
    uint64_t origin = 0;    // what the engine knows as offset 0
    uint64_t done = 0;      // how far the origin moves when the pass is done
    uint64_t position = 0;  // from the start of the file
  };

  int32_t Open(const char* name, FileClass fileClass, uint16_t share);
  int32_t Create(const char* name, FileClass fileClass, uint16_t mode);
  int64_t Seek(int32_t handle, int64_t offset, int32_t whence);
  uint32_t Seek32(int32_t handle, uint32_t offset, int32_t whence);
  int64_t Seek64(int32_t handle, uint32_t high, uint32_t low, int32_t whence);
  int32_t Read(int32_t handle, void* buffer, uint32_t count);
  int32_t Write(int32_t handle, const void* buffer, uint32_t count);
  int32_t Close(int32_t handle, uint16_t reserved);
  int32_t Delete(const char* name, FileClass fileClass);
  int32_t CardDone(int32_t handle, uint32_t count, uint32_t flag, uint16_t code);
  uint16_t PassDone(uint16_t code, uint16_t last);

  int32_t AddStream(std::string& data, bool writable);
  // Null for a handle that is not open.
  Stream* StreamOf(int32_t handle);

  HOSTIO io_{};
  std::vector<Stream> streams_;  // by handle
};

}  // namespace nexapi::bench
