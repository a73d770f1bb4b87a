// One card of an instance: its data, its items and what belongs to them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/flags.h"
#include "base/host.h"
#include "storage/actual_content.h"
#include "storage/data_item.h"
#include "storage/run_context.h"
#include "storage/user_messages.h"
#include "storage/window.h"
#include "storage/work_file.h"

namespace nexapi {

enum class DSFlag : uint8_t {
  EndSeen = 0x01,         // dwDataSize is the length of the data
  EndInPartition = 0x02,  // the end was reached inside a partition test
  Empty = 0x04,
  AllConsumed = 0x08,
  NoItems = 0x10,  // an output of which nothing is recorded
  Output = 0x20,   // clear while an output is validated again for the audit log
  Burst = 0x40,    // an input that is read in fetch units
};

// What the storage needs to know of a card to open it.
struct CardSource {
  uint16_t card = 0;    // its index among all cards of the executable map
  uint16_t number = 1;  // from 1 among the inputs, or among the outputs
  bool input = true;
  std::string name;    // as the host gets it; for a database, the finished reference
  FileClass kind = 0;  // the adapter kind
  bool database = false;

  // Inputs.
  bool burst = false;
  bool openForUpdate = false;
  bool reuseWorkFile = false;

  // Outputs.
  bool append = false;
  uint16_t createMode = 0;
  bool recordsItems = true;
};

// The state of a RESTART, as far as it concerns a rollback.
struct RestartState {
  bool inProgress = false;         // the host is told so
  bool keepsSkippedBytes = false;  // the top level started it: stop at the last item of kSkippedBytes
};

// Where a walk forward through the items last found the next item of a level: the first item on the level
// recorded after `from`, and the lowest level of those in between. It holds while the work file's revision
// stays the same.
struct LevelReach {
  DIADDR from;
  DIADDR found;
  uint8_t lowestBetween = 0;
  uint64_t revision = 0;
};

// The first item of a type inside a container, found before. It holds while the work file's revision stays
// the same: only a rollback or an edit changes the items recorded before the container.
struct FirstContained {
  DIADDR container;
  uint16_t type = 0;
  DIADDR found;  // none when the container holds no item of the type
  uint64_t revision = 0;
};

// The list of the occurrences of a type that a component rule asked for last: the valid ones recorded since
// an offset, and the last one whether valid or not, in recording order. A rule called at every occurrence of
// a long series adds only those recorded since. It holds while the work file's revision stays the same.
struct ComponentOccurrences {
  uint16_t type = 0;
  uint32_t start = 0;
  DIADDR last;
  bool lastInvalid = false;
  uint64_t revision = 0;
  std::vector<DIADDR> items;
};

// A data source. The Storage makes it and opens and closes it; it stays at its address for the whole run.
//
// Each has a current window. An input is validated through it and an output is built in it, and afterwards
// it goes on serving the bytes that it was left with.
class DS {
 public:
  DS(RunContext& run, PageCache& cache) : items(run, cache), run_(run) {}

  Flags<DSFlag> byFlags;
  uint32_t dwDataSize = 0;  // 0 while unknown
  // A byte that the run sets to 1 whenever it opens the card. The engine reads it no more: a serializer that
  // writes markup for an object of the card is given its address, and may keep a note of its own in it.
  uint8_t cardMark = 0;
  WorkFile items;
  ActualContent actualContent;
  UserMessages userMessages;
  // By level. Siblings share the object that contains them, and this spares each of them the walk to it.
  std::array<LevelReach, 256> levelReaches;
  // By container and type. Searches ask for the same first items over and over while they set out.
  std::array<FirstContained, 64> firstContained;
  ComponentOccurrences componentOccurrences;

  const CardSource& source() const { return source_; }
  const HostFile& hData() const { return data_; }
  // Where the card begins in its file: after the old data of an output that is appended to.
  uint32_t dwBase() const { return base_; }
  bool endSeen() const { return byFlags.Has(DSFlag::EndSeen); }
  bool isBeingBuilt() const { return building_; }
  // When the items are those of a kept work file: the number of objects that its run had validated.
  std::optional<uint32_t> reusedObjectCount() const { return reusedObjects_; }
  const Window& window() const { return window_; }

  // Recording.

  DIADDR diNext() const { return items.diNext(); }
  // Adds an item, whose links are filled in here, and returns its handle. None when the work file is full,
  // which sets the run's error, and for type 0.
  DIADDR Record(const DI& item) { return items.Append(item, objectCount()); }
  // Drops the items at or after a mark taken from diNext(), with their actual content and user messages, and
  // counts the run's objects down. Stops early when the host cancels.
  void ReleaseDIsAfter(DIADDR mark, RestartState restart = {}) {
    if (mark < diNext()) RollBack(std::max(mark, kFirstDI), restart);
  }

  // Reading through the current window.

  // Moves the window to the offset and fills it, unless it reaches the end of the data already. A short read
  // tells where that end is. Unwinds when the host fails.
  void ReadMoreData(uint32_t offset) {
    if (endSeen() && window_.end() == dwDataSize) return;
    if (!Refill(offset)) run_.error.Raise(RunCode::InputFailed);
  }
  // The same, but it always moves the window, and a failure sets the run's error and returns false.
  bool Refill(uint32_t offset);
  // The length of the data. Until the end has been seen, asks the host and stores the answer in dwDataSize,
  // leaving the flags alone. Unwinds when the host fails.
  uint32_t FindDataSize();

  // Tells a burst input where its next fetch unit begins. The bytes read beyond that are carried over,
  // unless they are discarded.
  void SetConsumed(uint32_t consumed) { consumed_ = consumed; }
  void DiscardUnconsumed() { window_.CutAt(consumed_); }

  // Writing an output.

  // Room for `need` bytes at the output position, good until the next call. The bytes before `committed` are
  // final, and go to the host when the window is full.
  MutableBytes GetDataPageSpace(uint32_t position, uint32_t committed, size_t need) {
    if (position < window_.start() || position + need > writeLimit_) [[unlikely]]
      MakeRoom(position, committed, need);
    window_.ExtendTo(static_cast<uint32_t>(position + need));
    return {window_.At(position), need};
  }
  // Sees to it that the host has the output up to that offset. The building can go on.
  void FlushOutput(uint32_t end);
  // Writes the rest of an output of that length, whose end is known from now on.
  void FinishOutput(uint32_t length);

 private:
  friend class Storage;
  friend class WindowTable;

  bool OpenData(const CardSource& source);
  void CloseData();
  void BeginInput();
  bool BeginFetchUnit();
  void BeginOutput();
  void MakeRoom(uint32_t position, uint32_t committed, size_t need);
  bool Fill(size_t count, uint32_t knownToExist);
  std::optional<size_t> ReadAt(uint32_t offset, MutableBytes into) const;
  void WriteAt(uint32_t offset, ByteView bytes) const;
  void NoteEnd(uint32_t end, bool exact);
  // The run's count of the objects that the items stand for: those validated, or while building those built.
  uint32_t& objectCount() const { return building_ ? run_.status.dwBuilt : run_.status.dwValidated; }

  bool OpenWorkFile(const std::string& directory);
  bool CreateWorkFile();
  void InitializeWorkFile();
  void CompleteWorkFile(bool reusable);
  void CloseWorkFile();
  void ForgetItems();
  void RollBack(DIADDR mark, RestartState restart);
  DIADDR SparingSkippedBytes(DIADDR mark);

  RunContext& run_;
  CardSource source_;
  HostFile data_;
  uint32_t base_ = 0;
  uint32_t consumed_ = 0;

  Window window_;
  bool building_ = false;
  uint64_t writeLimit_ = 0;  // how far the output can go without making room
  // Changes whenever offsets come to mean other bytes, which outdates the card's windows in the table.
  uint64_t edition_ = 0;
  uint32_t recentWindow_ = 0;  // in the table

  std::string workFileName_;  // empty for a work file in memory
  uint32_t objectsAtStart_ = 0;
  std::optional<uint32_t> reusedObjects_;
};

}  // namespace nexapi
