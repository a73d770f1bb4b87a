#pragma once

#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "nexapi/host.h"

namespace filehost {

// A file operation that the system refused.
struct Failure {
  std::string file;
  FileClass fileClass;
  std::error_code error;
};

// A card that was done with a code other than NEX_OK.
struct Verdict {
  std::string file;
  uint16_t code;
};

// The engine's host table over plain files: whatever a card's adapter, its command is the name of a file. It
// serves no exits. A FileHost serves one call of the engine at a time; give each thread its own.
class FileHost {
 public:
  FileHost();
  // Closes what is still open.
  ~FileHost();
  FileHost(const FileHost&) = delete;
  FileHost& operator=(const FileHost&) = delete;

  // Its lpArg is this object.
  HOSTIO* io() { return &io_; }

  // Both oldest first. The engine gives only a code; these tell which file it is about, and why.
  const std::vector<Failure>& failures() const { return failures_; }
  const std::vector<Verdict>& verdicts() const { return verdicts_; }

  // For the status callback, which receives nothing but lpArg.
  void* context = nullptr;

 private:
  enum class Role { Unknown, Source, Sink };

  // An open file. The handle is its descriptor.
  struct Stream {
    std::string file;
    FileClass fileClass;
    Role role;             // settled by the first transfer
    int64_t origin = 0;    // the place in the file that the engine knows as offset 0
    int64_t position = 0;  // from the origin
    uint32_t done = 0;     // how far the origin moves at the end of this pass
  };

  int32_t Open(const char* name, FileClass fileClass, uint16_t share);
  int32_t Create(const char* name, FileClass fileClass, uint16_t mode);
  uint32_t Seek(int32_t handle, uint32_t offset, int32_t whence);
  int64_t Seek64(int32_t handle, uint32_t high, uint32_t low, int32_t whence);
  int32_t Read(int32_t handle, void* buffer, uint32_t count);
  int32_t Write(int32_t handle, const void* buffer, uint32_t count);
  int32_t Close(int32_t handle, uint16_t reserved);
  int32_t Delete(const char* name, FileClass fileClass);
  int32_t CardDone(int32_t handle, uint32_t count, uint32_t flag, uint16_t code);
  uint16_t PassDone(uint16_t code, uint16_t last);

  int32_t AddStream(Stream stream, int openFlags);
  // NULL for a handle that is not open.
  Stream* Find(int32_t handle);
  int64_t MoveTo(int32_t handle, int64_t offset, int32_t whence, int64_t limit);
  // Notes the failure and returns -1.
  int32_t Fail(const Stream& stream, int error);

  HOSTIO io_{};
  std::map<int32_t, Stream> streams_;
  std::vector<Failure> failures_;
  std::vector<Verdict> verdicts_;
};

}  // namespace filehost
