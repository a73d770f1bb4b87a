// The host's table of services, and the files reached through it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/bytes.h"
#include "nexapi/host.h"

namespace nexapi {

// An open file of the host's. It keeps the table that opened it, so it must be closed before the entry point
// that was given the table returns; the destructor closes it otherwise.
class HostFile {
 public:
  // The handle that the host is told for a file that is not open.
  static constexpr int32_t kClosed = -2;

  HostFile() = default;
  // The result is not open when the host refuses.
  static HostFile Open(const HOSTIO& host, const std::string& name, FileClass fileClass, uint16_t share);
  static HostFile Create(const HOSTIO& host, const std::string& name, FileClass fileClass, uint16_t mode);
  // A handle that stays the host's to close. A negative one is not open.
  static HostFile Borrow(const HOSTIO& host, int32_t handle) { return {host, handle, false}; }

  HostFile(HostFile&& other) noexcept { *this = std::move(other); }
  HostFile& operator=(HostFile&& other) noexcept;
  ~HostFile() { Close(); }

  bool isOpen() const { return handle_ >= 0; }
  int32_t handle() const { return handle_; }

  // Seek and Size go through the 32-bit seek; the other two through the 64-bit one where the host has it.
  // Size and Size64 leave the position at the end.
  [[nodiscard]] bool Seek(uint64_t offset) const;
  [[nodiscard]] bool Seek64(uint64_t offset) const;
  std::optional<uint32_t> Size() const;
  std::optional<uint64_t> Size64() const;

  // The bytes read, fewer at the end of the data; nothing when the read fails.
  std::optional<size_t> Read(MutableBytes into) const;
  [[nodiscard]] bool ReadAll(MutableBytes into) const { return Read(into) == into.size(); }
  [[nodiscard]] bool Write(ByteView bytes) const;

  // False when the host reports a failure. Does nothing when the file is not open.
  bool Close();

 private:
  HostFile(const HOSTIO& host, int32_t handle, bool owned)
      : host_(&host), handle_(handle < 0 ? kClosed : handle), owned_(owned) {}

  const HOSTIO* host_ = nullptr;
  int32_t handle_ = kClosed;
  bool owned_ = false;
};

// Holds the host's lock, when it has one.
class [[nodiscard]] HostLock {
 public:
  explicit HostLock(const HOSTIO& host) : host_(host) {
    if (host_.lpfnLock) host_.lpfnLock(host_.lpArg);
  }
  HostLock(const HostLock&) = delete;
  HostLock& operator=(const HostLock&) = delete;
  ~HostLock() {
    if (host_.lpfnUnlock) host_.lpfnUnlock(host_.lpArg);
  }

 private:
  const HOSTIO& host_;
};

}  // namespace nexapi
