#include "storage/window_table.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace nexapi {
namespace {

constexpr size_t kGrowth = 8;
// What a read far apart from a card's windows takes in: enough for the neighbours of an item in a record.
constexpr uint32_t kFarSpan = 256;

// Where the card ends, if that is known. For an output that is being built: so far.
std::optional<uint32_t> CardEnd(const DS& ds) {
  if (ds.isBeingBuilt()) return ds.window().end();
  return ds.endSeen() ? std::optional(ds.dwDataSize) : std::nullopt;
}

// Where the bytes end that the host can be asked for.
std::optional<uint32_t> HostEnd(const DS& ds) {
  return ds.isBeingBuilt() ? ds.window().start() : CardEnd(ds);
}

uint32_t CutAt(std::optional<uint32_t> end, uint32_t offset, uint32_t length) {
  const uint32_t limit = end.value_or(UINT32_MAX);
  return std::min(length, limit - std::min(limit, offset));
}

}  // namespace

void WindowTable::Reset(uint16_t budget) {
  budget_ = budget;
  kept_ = {};
  far_ = {};
  frames_.Resize(budget);
  for (DPC& frame : frames_) {
    if (frame.locks() != 0) frame.window = {};
    frame.owner = nullptr;
  }
}

CardBytes WindowTable::ReadAtLeast(DS& ds, uint32_t offset, uint32_t length) {
  length = std::max(length, 1U);
  const auto atLeast = [&](CardBytes found, const Window& window) {
    const size_t rest = std::max<size_t>(found.bytes.size(), CutAt(CardEnd(ds), offset, UINT32_MAX));
    found.bytes = Take(window.From(offset), rest);
    return found;
  };
  // Most reads are of the card's current window.
  if (ds.window().Covers(offset, length)) return atLeast(ds.window().Lock(offset, length), ds.window());
  CardBytes found = Read(ds, offset, length);
  if (found.origin != BytesOrigin::Window || found.bytes.empty()) return found;
  const Window& window = *Nearby(ds, offset, found.bytes.size());
  return atLeast(std::move(found), window);
}

void WindowTable::Patch(const DS& ds, uint32_t offset, ByteView bytes) {
  // Whoever holds the copy keeps the bytes as they were; the next read gets them as they are.
  if (kept_.owner == &ds) kept_ = {};
  for (DPC& frame : frames_) {
    if (frame.owner == &ds && frame.edition == ds.edition_) frame.window.Patch(offset, bytes);
  }
}

std::vector<uint32_t> WindowTable::ReclaimLocks() {
  std::vector<uint32_t> counts;
  for (DPC& frame : frames_) {
    if (frame.locks() == 0) continue;
    counts.push_back(frame.locks());
    frame = {};
  }
  return counts;
}

size_t WindowTable::TrimToBudget() {
  const size_t held = frames_.size();
  frames_.Resize(budget_);
  return held > budget_ ? held : 0;
}

CardBytes WindowTable::Fetch(DS& ds, uint32_t offset, uint32_t length) {
  length = CutAt(CardEnd(ds), offset, length);
  if (length == 0) return {};
  if (ds.window().Covers(offset, length)) return ds.window().Lock(offset, length);
  if (length > run_.geometry.dwPageSize || CutAt(HostEnd(ds), offset, length) < length) {
    return Copy(ds, offset, length);
  }
  if (ReadsFarApart(ds, offset)) return Copy(ds, offset, length, kFarSpan);
  const Window& window = FindOrLoad(ds, offset, length);
  return {.bytes = Take(window.From(offset), length), .lock = window.Lock()};
}

// A card that holds half the windows and is read away from all of them, as a table searched for every record
// of another card is, would push out its own windows, which may well serve again, for one that serves once:
// such a read is copied. A read near the last such one goes on from there, and has a window.
bool WindowTable::ReadsFarApart(const DS& ds, uint32_t offset) {
  if (ds.isBeingBuilt()) return false;
  const auto near = [&](uint64_t start, uint64_t end, uint64_t distance) {
    return offset + distance > start && offset < end + distance;
  };
  size_t spare = 0;  // the card's windows that a new one could push out
  for (const DPC& frame : frames_) {
    if (!frame.owner) return false;
    if (frame.owner != &ds || frame.edition != ds.edition_) continue;
    if (near(frame.window.start(), frame.window.end(), kFarSpan)) return false;
    spare += frame.locks() == 0 ? 1 : 0;
  }
  const bool goesOn = far_.owner == &ds && far_.edition == ds.edition_ &&
                      near(far_.offset, far_.offset, run_.geometry.dwPageSize);
  far_ = {.owner = &ds, .edition = ds.edition_, .offset = offset};
  return !goesOn && spare * 2 >= frames_.size();
}

const Window& WindowTable::FindOrLoad(DS& ds, uint32_t offset, uint32_t length) {
  const auto hit =
      std::ranges::find_if(frames_, [&](DPC& frame) { return frame.Serves(ds, offset, length); });
  DPC& frame = hit != frames_.end() ? *hit : Load(ds, offset, length);
  ++frame.dwUses;
  ds.recentWindow_ = frames_.IndexOf(frame);
  return frame.window;
}

WindowTable::DPC& WindowTable::Load(DS& ds, uint32_t offset, uint32_t length) {
  const uint32_t size = run_.geometry.dwPageSize;
  const uint32_t start = Place(ds, offset, offset + length);
  DPC* victim = frames_.ChooseVictim();
  DPC& frame = victim ? *victim : frames_.Grow(kGrowth);
  frame.owner = &ds;
  frame.edition = ds.edition_;
  frame.dwScore = frame.dwUses = 0;

  Window& window = frame.window;
  window.Clear();
  window.MoveTo(start, size, victim ? Allocation::Page : Allocation::DataPage);
  window.ExtendTo(start + ReadFromHost(ds, start, window.room().first(CutAt(HostEnd(ds), start, size))));
  return frame;
}

uint32_t WindowTable::Place(DS& ds, uint32_t offset, uint32_t end) const {
  const uint32_t size = run_.geometry.dwPageSize;
  uint32_t start = offset != 0 && placer_ ? placer_(ds, offset, end) : offset;
  if (start > offset || end - start > size) start = offset;
  // Near the end, a window is filled up with the bytes before.
  if (const std::optional<uint32_t> limit = HostEnd(ds))
    start = std::min(start, *limit - std::min(*limit, size));
  return start;
}

CardBytes WindowTable::Copy(DS& ds, uint32_t offset, uint32_t length, uint32_t span) {
  if (std::optional<CardBytes> kept = TakeKeptCopy(ds, offset, length)) return std::move(*kept);
  span = std::max(span, length);
  SharedBytes copy(span, Allocation::Buffer);
  size_t size = ReadFromHost(ds, offset, copy.bytes().first(CutAt(HostEnd(ds), offset, span)));
  if (ds.isBeingBuilt()) {
    const ByteView unwritten = Take(ds.window().From(offset + size), length - size);
    CopyBytes(copy.data() + size, unwritten);
    size += unwritten.size();
  }
  const ByteView bytes = copy.bytes().first(size);
  // An output that is being built goes on changing.
  if (!ds.isBeingBuilt()) kept_ = {copy, bytes, &ds, ds.edition_, offset};
  return {Take(bytes, length), WindowLock(std::move(copy)), BytesOrigin::Copy};
}

std::optional<CardBytes> WindowTable::TakeKeptCopy(const DS& ds, uint32_t offset, uint32_t length) {
  KeptCopy kept = std::exchange(kept_, {});
  if (kept.owner != &ds || kept.edition != ds.edition_ || offset < kept.offset ||
      uint64_t{offset - kept.offset} + length > kept.bytes.size()) {
    return std::nullopt;
  }
  const ByteView bytes = kept.bytes.subspan(offset - kept.offset, length);
  return CardBytes{bytes, WindowLock(std::move(kept.memory)), BytesOrigin::Copy};
}

// Coming up short tells where the card ends. If that was known already, bytes have been lost.
size_t WindowTable::ReadFromHost(DS& ds, uint32_t offset, MutableBytes into) {
  const std::optional<size_t> read = ds.ReadAt(offset, into);
  if (!read) run_.error.RaiseIfClear(RunCode::ReadBackFailed);  // data past the largest card has said so
  if (*read < into.size() && HostEnd(ds)) run_.error.Raise(RunCode::ReadBackFailed);
  if (*read < into.size()) ds.NoteEnd(offset + *read, *read > 0 || offset <= ds.window().end());
  return *read;
}

}  // namespace nexapi
