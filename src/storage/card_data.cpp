// A data source's data: its file and its current window.
#include <algorithm>

#include "storage/data_source.h"

namespace nexapi {
namespace {

// The last committed bytes wait for the next flush. The builder takes a few back when a group turns out
// empty, and a file cannot be made shorter again.
uint32_t HeldBack(const PageGeometry& geometry) { return std::min(geometry.dwPageSize / 4, 1024U); }

HostFile OpenFile(const HOSTIO& host, const CardSource& source) {
  if (!source.input && !source.append) {
    return HostFile::Create(host, source.name, source.kind, source.createMode);
  }
  const bool update = !source.input || source.openForUpdate;
  return HostFile::Open(host, source.name, source.kind, update ? NEX_OPEN_UPDATE : NEX_OPEN_READ);
}

}  // namespace

bool DS::OpenData(const CardSource& source) {
  source_ = source;
  byFlags = {};
  byFlags.Assign(DSFlag::Burst, source.input && source.burst);
  byFlags.Assign(DSFlag::NoItems, !source.input && !source.recordsItems);
  dwDataSize = consumed_ = 0;
  data_ = OpenFile(*run_.host, source);
  const std::optional<uint32_t> base = !source.input && source.append ? data_.Size() : 0;
  base_ = base.value_or(0);
  if (data_.isOpen() && base) return true;
  data_.Close();
  run_.error.Set(source.input ? RunCode::InputFailed : RunCode::OutputFailed);
  return false;
}

void DS::CloseData() {
  building_ = false;
  ++edition_;
  if (data_.Close()) return;
  run_.error.SetIfClear(source_.database ? RunCode::DatabaseCloseFailed : RunCode::OutputFailed);
}

void DS::BeginInput() {
  building_ = false;
  window_.Clear();
  ReadMoreData(0);
}

bool DS::BeginFetchUnit() {
  const uint32_t windowSize = run_.geometry.dwPageSize;
  byFlags.KeepOnly(DSFlag::Burst);
  dwDataSize = 0;
  ++edition_;
  window_.MoveTo(std::exchange(consumed_, 0), windowSize, Allocation::CurrentWindow);
  window_.Rebase(0);
  return window_.end() >= windowSize / 2 || Fill(windowSize / 2, window_.end());
}

bool DS::Refill(uint32_t offset) {
  const uint32_t knownToExist = window_.end();
  window_.MoveTo(endSeen() ? std::min(offset, dwDataSize) : offset, run_.geometry.dwPageSize,
                 Allocation::CurrentWindow);
  size_t count = window_.room().size();
  if (endSeen()) count = std::min<size_t>(count, dwDataSize - std::min(dwDataSize, window_.end()));
  return Fill(count, knownToExist);
}

// Reads on behind the window's end.
bool DS::Fill(size_t count, uint32_t knownToExist) {
  if (count == 0) return true;
  const uint32_t offset = window_.end();
  const std::optional<size_t> read = ReadAt(offset, window_.room().first(count));
  if (!read) {
    dwDataSize = offset;
    byFlags.Set(DSFlag::EndSeen);
    run_.error.Set(RunCode::InputFailed);
    return false;
  }
  window_.ExtendTo(offset + *read);
  if (*read < count) {
    NoteEnd(window_.end(), *read > 0 || offset <= knownToExist);
    if (window_.start() > dwDataSize) window_.Rebase(dwDataSize);
  }
  return true;
}

// A read that gives nothing may have begun anywhere beyond the end.
void DS::NoteEnd(uint32_t end, bool exact) {
  dwDataSize = exact || end == 0 ? end : std::min(end, FindDataSize());
  byFlags.Set(DSFlag::EndSeen);
  if (dwDataSize == 0) byFlags.Set(DSFlag::Empty);
}

uint32_t DS::FindDataSize() {
  if (endSeen()) return dwDataSize;
  const std::optional<uint32_t> size = data_.Size();
  if (!size) run_.error.Raise(RunCode::InputFailed);
  return dwDataSize = *size - std::min(*size, base_);
}

// Data that goes on past what an offset can name is a failure too: not of the host's, but of the input's, and
// the run's error says so whichever reader came across it.
std::optional<size_t> DS::ReadAt(uint32_t offset, MutableBytes into) const {
  const uint64_t position = uint64_t{base_} + offset;
  if (!data_.Seek(position)) return std::nullopt;
  const std::optional<size_t> read = data_.Read(into);
  if (read && position + *read > kMaxCardSize) {
    run_.error.SetIfClear(RunCode::InputFailed);
    return std::nullopt;
  }
  return read;
}

void DS::WriteAt(uint32_t offset, ByteView bytes) const {
  if (bytes.empty()) return;
  if (!data_.Seek(uint64_t{base_} + offset) || !data_.Write(bytes)) {
    run_.error.RaiseIfClear(RunCode::WriteFailed);
  }
}

void DS::BeginOutput() {
  byFlags.Set(DSFlag::Output);
  byFlags.Clear({DSFlag::EndSeen, DSFlag::Empty});
  dwDataSize = 0;
  ++edition_;
  building_ = true;
  window_.Clear();
  MakeRoom(0, 0, 0);
}

void DS::MakeRoom(uint32_t position, uint32_t committed, size_t need) {
  const uint64_t largestEnd = kMaxCardSize - base_;
  if (position + need > largestEnd) run_.error.RaiseIfClear(RunCode::WriteFailed);

  uint32_t start = position;
  if (position < window_.start()) {
    // The output goes back over bytes that the host has already.
    window_.Clear();
    ++edition_;
  } else {
    window_.CutAt(std::max(position, committed));
    const uint32_t final = std::min(committed, position);
    start = std::clamp(final - std::min(final, HeldBack(run_.geometry)), window_.start(), window_.end());
    FlushOutput(start);
  }

  // While nothing is committed the window doubles; it goes back to its size when that is enough again.
  const size_t kept = std::max(position, window_.end()) - start;
  const size_t needed = std::max<size_t>(kept, position - start + need);
  const size_t usual = run_.geometry.dwPageSize;
  window_.MoveTo(start, needed <= usual ? usual : std::max(needed, 2 * kept), Allocation::OutputWindow);
  writeLimit_ = std::min(start + window_.capacity(), largestEnd);
}

void DS::FlushOutput(uint32_t end) {
  if (!building_ || end <= window_.start()) return;
  WriteAt(window_.start(), Take(window_.From(window_.start()), end - window_.start()));
}

void DS::FinishOutput(uint32_t length) {
  GetDataPageSpace(length, length, 0);
  FlushOutput(length);
  window_.CutAt(length);
  if (window_.capacity() > run_.geometry.dwPageSize) window_ = {};
  building_ = false;
  writeLimit_ = 0;
  dwDataSize = length;
  byFlags.Set(DSFlag::EndSeen);
}

}  // namespace nexapi
