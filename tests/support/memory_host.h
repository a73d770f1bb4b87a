#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "nexapi/host.h"

namespace nexapi::test {

enum class HostCall {
  Open,
  Create,
  Seek,
  Seek64,
  Read,
  Write,
  Close,
  Delete,
  CardDone,
  PassDone,
  Lock,
  Unlock
};

// One call that the engine made. Fields that its kind does not have are 0.
struct RecordedCall {
  HostCall kind;
  std::string file;
  uint16_t fileClass = 0;
  uint64_t amount = 0;  // the byte count, or the offset of a seek
  uint32_t flag = 0;    // share, mode, whence, or the flag of a card or pass
  uint16_t code = 0;    // of a card or pass
  bool failed = false;  // on demand
};

// A host whose files are strings. It records every call and fails those that it is told to. Misuse by the
// engine, such as a handle that is not open or a call under the lock, aborts the test. One host serves one
// thread; the lock that all of them take is the same.
class MemoryHost {
 public:
  MemoryHost();
  MemoryHost(const MemoryHost&) = delete;
  MemoryHost& operator=(const MemoryHost&) = delete;

  // May be changed, for debugger hooks or to take optional slots away. Its lpArg is this object.
  HOSTIO* io() { return &io_; }

  // A handle such as the audit log needs. Neither call is recorded.
  int32_t CreateFile(const std::string& name);
  void CloseFile(int32_t handle);
  // The names of the files that are open, once for each handle.
  std::vector<std::string> OpenFiles() const;

  // The calls of one kind: all, or those for one file.
  std::vector<RecordedCall> Calls(HostCall kind, const std::string& file = {}) const;

  // Fails the n-th call from now, counted from 1, among the opens, creates, seeks, reads, writes and closes.
  void FailCall(size_t n);
  // Fails the n-th call of a kind from now, or every one; with a file, only calls for that file count. A
  // failed card-done returns `failedCardDone`.
  void FailNth(HostCall kind, size_t n, const std::string& file = {});
  void FailAll(HostCall kind, const std::string& file = {}) { FailNth(kind, 0, file); }
  void FailNothing() { faults_.clear(); }
  // Whether a call has been failed on demand.
  bool HasFailed() const;

  std::map<std::string, std::string> files;
  std::vector<RecordedCall> calls;
  // What a failed card-done answers: -1 discards the rest of an input, any other value but 0 says that no
  // more data will come, and either refuses an output.
  int32_t failedCardDone = -1;
  // Replace the answers to the notices. By default an input is finished when all of it has been consumed, or
  // none; an output is accepted; a pass adds no code.
  std::function<int32_t(const RecordedCall&)> onCardDone;
  std::function<uint16_t(const RecordedCall&)> onPassDone;
  // For callbacks that receive nothing but the host's argument.
  void* context = nullptr;

 private:
  struct Stream {
    std::string file;
    uint16_t fileClass = 0;
    bool writable = false;
    uint64_t origin = 0;  // what the engine knows as offset 0
    uint64_t done = 0;    // how far the origin moves when the pass is done
    uint64_t position = 0;
  };

  struct Fault {
    std::function<bool(const RecordedCall&)> applies;
    size_t countdown;  // 0 for every call
  };

  // Records the call, and tells whether it may go ahead.
  bool Admit(RecordedCall call);
  bool Admit(HostCall kind, const Stream& stream, uint64_t amount, uint32_t flag = 0, uint16_t code = 0);
  Stream& StreamOf(int32_t handle);
  int32_t AddStream(Stream stream);

  int32_t Open(const char* name, FileClass fileClass, uint16_t share);
  int32_t Create(const char* name, FileClass fileClass, uint16_t mode);
  int64_t Seek(HostCall kind, int32_t handle, int64_t offset, int32_t whence);
  uint32_t Seek32(int32_t handle, uint32_t offset, int32_t whence);
  int64_t Seek64(int32_t handle, uint32_t high, uint32_t low, int32_t whence);
  int32_t Read(int32_t handle, void* buffer, uint32_t count);
  int32_t Write(int32_t handle, const void* buffer, uint32_t count);
  int32_t Close(int32_t handle, uint16_t reserved);
  int32_t Delete(const char* name, FileClass fileClass);
  int32_t CardDone(int32_t handle, uint32_t count, uint32_t flag, uint16_t code);
  uint16_t PassDone(uint16_t code, uint16_t last);
  void Lock();
  void Unlock();

  HOSTIO io_{};
  std::map<int32_t, Stream> streams_;
  int32_t nextHandle_ = 0;
  std::vector<Fault> faults_;
  bool locked_ = false;
};

}  // namespace nexapi::test
