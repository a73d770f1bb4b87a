#include "base/host.h"

namespace nexapi {
namespace {

constexpr uint32_t kSeekFailed = UINT32_MAX;

// The host counts bytes in a signed 32-bit word, so longer transfers go in pieces.
constexpr size_t kLargestTransfer = size_t{1} << 30;

}  // namespace

HostFile HostFile::Open(const HOSTIO& host, const std::string& name, FileClass fileClass, uint16_t share) {
  return {host, host.lpfnOpen(host.lpArg, name.c_str(), fileClass, share), true};
}

HostFile HostFile::Create(const HOSTIO& host, const std::string& name, FileClass fileClass, uint16_t mode) {
  return {host, host.lpfnCreate(host.lpArg, name.c_str(), fileClass, mode), true};
}

HostFile& HostFile::operator=(HostFile&& other) noexcept {
  if (this != &other) {
    Close();
    host_ = other.host_;
    handle_ = std::exchange(other.handle_, kClosed);
    owned_ = other.owned_;
  }
  return *this;
}

bool HostFile::Seek(uint64_t offset) const {
  return isOpen() && offset < kSeekFailed &&
         host_->lpfnSeek(host_->lpArg, handle_, static_cast<uint32_t>(offset), NEX_SEEK_SET) != kSeekFailed;
}

bool HostFile::Seek64(uint64_t offset) const {
  if (!isOpen() || !host_->lpfnSeek64) return Seek(offset);
  return host_->lpfnSeek64(host_->lpArg, handle_, static_cast<uint32_t>(offset >> 32),
                           static_cast<uint32_t>(offset), NEX_SEEK_SET) >= 0;
}

std::optional<uint32_t> HostFile::Size() const {
  const uint32_t size = isOpen() ? host_->lpfnSeek(host_->lpArg, handle_, 0, NEX_SEEK_END) : kSeekFailed;
  if (size == kSeekFailed) return std::nullopt;
  return size;
}

std::optional<uint64_t> HostFile::Size64() const {
  if (!isOpen() || !host_->lpfnSeek64) return Size();
  const int64_t size = host_->lpfnSeek64(host_->lpArg, handle_, 0, 0, NEX_SEEK_END);
  if (size < 0) return std::nullopt;
  return size;
}

std::optional<size_t> HostFile::Read(MutableBytes into) const {
  if (!isOpen()) return std::nullopt;
  size_t done = 0;
  while (done < into.size()) {
    const auto wanted = static_cast<int32_t>(std::min(into.size() - done, kLargestTransfer));
    const int32_t read = host_->lpfnRead(host_->lpArg, handle_, into.data() + done, wanted);
    if (read < 0 || read > wanted) return std::nullopt;
    done += read;
    if (read < wanted) break;
  }
  return done;
}

bool HostFile::Write(ByteView bytes) const {
  if (!isOpen()) return false;
  for (; !bytes.empty(); bytes = Drop(bytes, kLargestTransfer)) {
    const auto count = static_cast<int32_t>(std::min(bytes.size(), kLargestTransfer));
    if (host_->lpfnWrite(host_->lpArg, handle_, bytes.data(), count) != count) return false;
  }
  return true;
}

bool HostFile::Close() {
  const int32_t handle = std::exchange(handle_, kClosed);
  return handle < 0 || !owned_ || host_->lpfnClose(host_->lpArg, handle, 0) != -1;
}

}  // namespace nexapi
