// Card data at any offset, for whoever needs bytes that a card's current window does not hold.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "storage/card_bytes.h"
#include "storage/data_source.h"
#include "storage/frame_table.h"
#include "storage/run_context.h"
#include "storage/window.h"

namespace nexapi {

// Proposes where a window that must hold the card offsets [offset, end) had best start: at an enclosing
// object, say, whose other components will be wanted next. A start that does not serve is ignored. It may
// read data items, but no card data.
using WindowPlacer = std::function<uint32_t(DS& ds, uint32_t offset, uint32_t end)>;

// A budget of windows, for all cards together, which grows while all of them are locked. They only ever hold
// what the host has too, so none needs writing back.
class WindowTable {
 public:
  explicit WindowTable(RunContext& run) : run_(run) {}

  // Forgets all data. Keeps the memory that is still of use.
  void Reset(uint16_t budget);
  // Gives back the copy kept for another read, so that it does not outlive the run.
  void DropKeptCopy() { kept_ = {}; }
  void SetPlacer(WindowPlacer placer) { placer_ = std::move(placer); }

  // The bytes at the offset, fewer only where the card ends.
  CardBytes Read(DS& ds, uint32_t offset, uint32_t length) {
    const Window* window = Nearby(ds, offset, length);
    return window ? window->Lock(offset, length) : Fetch(ds, offset, length);
  }
  // The same, and after them whatever more of the card their window holds.
  CardBytes ReadAtLeast(DS& ds, uint32_t offset, uint32_t length);

  void Patch(const DS& ds, uint32_t offset, ByteView bytes);

  // Leaves every locked window to its holders, and returns how many each had.
  std::vector<uint32_t> ReclaimLocks();
  // Returns the number of windows that there were if that was over the budget, else 0.
  size_t TrimToBudget();

 private:
  struct DPC : FrameUsage {
    Window window;
    const DS* owner = nullptr;
    uint64_t edition = 0;

    size_t locks() const { return window.locks(); }
    bool Serves(const DS& ds, uint32_t offset, uint32_t length) const {
      return owner == &ds && edition == ds.edition_ && window.Covers(offset, length);
    }
  };

  // The card's current window or the one that served it last, if it has the bytes.
  const Window* Nearby(const DS& ds, uint32_t offset, uint32_t length) {
    if (ds.window().Covers(offset, length)) return &ds.window();
    if (ds.recentWindow_ >= frames_.size()) return nullptr;
    DPC& recent = frames_[ds.recentWindow_];
    if (!recent.Serves(ds, offset, length)) return nullptr;
    ++recent.dwUses;
    return &recent.window;
  }

  // The last copy of an input's bytes, kept for one more read of them: the rule that maps an item reads what
  // its validation read. Another copy, a patch of the card, a new edition of it, and the run's end drop it.
  struct KeptCopy {
    SharedBytes memory;
    ByteView bytes;
    const DS* owner = nullptr;
    uint64_t edition = 0;
    uint32_t offset = 0;
  };

  CardBytes Fetch(DS& ds, uint32_t offset, uint32_t length);
  bool ReadsFarApart(const DS& ds, uint32_t offset);
  const Window& FindOrLoad(DS& ds, uint32_t offset, uint32_t length);
  DPC& Load(DS& ds, uint32_t offset, uint32_t length);
  uint32_t Place(DS& ds, uint32_t offset, uint32_t end) const;
  // Reads `span` bytes from the offset, at least the length, and keeps them for the next read.
  CardBytes Copy(DS& ds, uint32_t offset, uint32_t length, uint32_t span = 0);
  // The kept copy, if it holds the bytes; it is dropped either way.
  std::optional<CardBytes> TakeKeptCopy(const DS& ds, uint32_t offset, uint32_t length);
  size_t ReadFromHost(DS& ds, uint32_t offset, MutableBytes into);

  RunContext& run_;
  FrameTable<DPC> frames_;
  uint16_t budget_ = 0;
  WindowPlacer placer_;
  KeptCopy kept_;
  // Where the last read that went past the windows of its card, far apart from them, began.
  struct FarRead {
    const DS* owner = nullptr;
    uint64_t edition = 0;
    uint32_t offset = 0;
  } far_;
};

}  // namespace nexapi
