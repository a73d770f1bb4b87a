// Everything that an instance keeps of its cards: their data, read and written through windows, and the data
// items that describe it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/error_record.h"
#include "storage/card_bytes.h"
#include "storage/data_item.h"
#include "storage/data_source.h"
#include "storage/page.h"
#include "storage/page_cache.h"
#include "storage/run_context.h"
#include "storage/window_table.h"

namespace nexapi {

struct StorageSettings {
  const HOSTIO* host = nullptr;
  StatusProc statusProc = nullptr;
  PageGeometry geometry;
  uint16_t cards = 0;
  uint16_t pageBudget = 1;
  uint16_t windowBudget = 1;
  std::string workDirectory;  // joined to file names as it is; empty keeps the items in memory
};

// What the end of a card or a pass found amiss, for the trace.
struct Leftovers {
  std::vector<uint32_t> pageLocks;    // the lock count of each page that was still locked
  std::vector<uint32_t> windowLocks;  // likewise
  size_t windowsOverBudget = 0;       // the size of the window table if it had outgrown its budget, else 0

  bool anyLocks() const { return !pageLocks.empty() || !windowLocks.empty(); }
};

// A run calls BeginRun and CreateSideFile; then for each card and pass OpenDS, CompleteDS and EndCard, with
// DS::FinishOutput before the last two for an output; EndPass after each pass; and EndRun however it ends.
//
// Failed transfers unwind. Failures to open or close set the run's error and return.
class Storage {
 public:
  Storage(ErrorRecord& error, RUNSTATUS& status) : run_{error, status}, pages_(run_), windows_(run_) {}
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // Pointers to the data sources of earlier runs are not good afterwards.
  void BeginRun(const StorageSettings& settings);
  // Creates "FNL" if there is a work directory. False when the host refuses.
  bool CreateSideFile();
  // Closes every card, and removes the side file.
  void EndRun();

  const PageGeometry& geometry() const { return run_.geometry; }
  uint32_t windowSize() const { return run_.geometry.dwPageSize; }
  bool hasWorkDirectory() const { return !workDirectory_.empty(); }
  void SetWindowPlacer(WindowPlacer placer) { windows_.SetPlacer(std::move(placer)); }

  // Cards.

  // Makes the card the current one, with no items unless a kept work file is reused, at offset 0. An input
  // has its first window read; an output is ready to be built. If the card is open from an earlier pass, a
  // burst input goes on to its next fetch unit and an output is begun anew on the same handle.
  // Null, with the run's error set, on failure.
  DS* OpenDS(const CardSource& source);
  // Makes a finished output the current card again, to be validated like an input into a fresh work file.
  // The caller sets DSFlag::Output again before it completes the card. False, with the run's error set, when
  // the work file cannot be created.
  bool ReopenForAudit(DS& ds);
  // Ends the recording of the card's items. An input that was read whole leaves a work file fit for reuse,
  // unless `reusable` is false: a later run takes such a file for a valid card without looking at the data.
  void CompleteDS(DS& ds, bool reusable = true) { ds.CompleteWorkFile(reusable); }
  // Closes the card's files and gives back its actual content and user messages. Harmless when it is closed.
  void CloseDS(DS& ds);

  // Null if the card has never been opened.
  DS* ds(uint16_t card) const { return card < sources_.size() ? sources_[card].get() : nullptr; }
  // The card being validated or built.
  DS* current() const { return current_; }
  DIADDR diNext() const { return current_ ? current_->diNext() : DIADDR(); }

  // Write changed pages back, take locked pages and windows out of use, and trim the window table.
  Leftovers EndCard();
  Leftovers EndPass() { return EndCard(); }
  // The bytes that a card's work file takes, as estimated for the host.
  uint32_t WorkFileSize(const DS& ds) const;

  // Data. These give fewer bytes than asked for only where the card ends, or the output built so far.

  // The bytes of the card itself.
  CardBytes GetData(DS& ds, uint32_t offset, uint32_t length) { return windows_.Read(ds, offset, length); }
  // At least those, and whatever more their window holds.
  CardBytes GetDPC(DS& ds, uint32_t offset, uint32_t length) {
    return windows_.ReadAtLeast(ds, offset, length);
  }
  // The content of an object: the item's actual content if it has any, else the bytes of the card. The handle
  // may be none.
  CardBytes GetDataPtr(DS& ds, DIADDR item, uint32_t offset, uint32_t length) {
    if (item && !ds.actualContent.empty()) {
      if (std::optional<CardBytes> content = ActualContentOf(ds, item)) return std::move(*content);
    }
    return GetData(ds, offset, length);
  }
  // Nothing unless the item is marked as having actual content, and has.
  static std::optional<CardBytes> ActualContentOf(DS& ds, DIADDR item);

  // Changes bytes of a card in the host's file and in every window, under the eyes of those who hold them.
  // `bytes` must not lie in a window.
  void Overwrite(DS& ds, uint32_t offset, ByteView bytes);

 private:
  DS& SourceOf(uint16_t card);
  bool Open(DS& ds, const CardSource& source);
  bool Reopen(DS& ds);

  RunContext run_;
  PageCache pages_;
  WindowTable windows_;
  std::string workDirectory_;
  uint16_t pageBudget_ = 0;
  uint16_t windowBudget_ = 0;
  std::vector<std::unique_ptr<DS>> sources_;
  DS* current_ = nullptr;
};

}  // namespace nexapi
