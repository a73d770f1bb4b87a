/*
 * Takes the cards of a run from opening to closing. OpenDS picks a card's source, makes it
 * current, and either opens it from scratch or goes on with the handle it has. The cards share one
 * page cache and one window table, which EndCard settles. EndRun closes the sources but keeps
 * them, so that the next BeginRun may use their memory again.
 */
#include "storage/storage.h"

#include <algorithm>

#include "storage/navigation.h"

namespace nexapi {
namespace {

constexpr char kSideFileName[] = "FNL";

}  // namespace

void Storage::BeginRun(const StorageSettings& settings) {
  // Must come first: it removes the side file through the host and directory of the run before,
  // which are replaced below.
  EndRun();
  // Their memory is kept from run to run as long as the run's paging stays the same.
  if (settings.geometry != run_.geometry || settings.workDirectory.empty() != workDirectory_.empty() ||
      settings.pageBudget != pageBudget_ || settings.windowBudget != windowBudget_) {
    sources_.clear();
  }
  pageBudget_ = settings.pageBudget;
  windowBudget_ = settings.windowBudget;
  run_.host = settings.host;
  run_.statusProc = settings.statusProc;
  run_.geometry = settings.geometry;
  workDirectory_ = settings.workDirectory;
  windows_.Reset(std::max<uint16_t>(settings.windowBudget, 1));
  pages_.Reset(std::max<uint16_t>(settings.pageBudget, 1));
  Resize(sources_, settings.cards, Allocation::DataSource);
}

bool Storage::CreateSideFile() {
  if (!hasWorkDirectory()) return true;
  run_.sideFile = HostFile::Create(*run_.host, workDirectory_ + kSideFileName, NEX_FILE_WORK, 0);
  return run_.sideFile.isOpen();
}

void Storage::EndRun() {
  current_ = nullptr;
  windows_.DropKeptCopy();
  for (const std::unique_ptr<DS>& source : sources_) {
    if (source) CloseDS(*source);
  }
  // BeginRun comes here before the first run too, when there is no host yet; nothing is open then,
  // so the host is not touched.
  if (!run_.sideFile.isOpen()) return;
  run_.sideFile.Close();
  run_.host->lpfnDelete(run_.host->lpArg, (workDirectory_ + kSideFileName).c_str(), NEX_FILE_WORK);
}

DS* Storage::OpenDS(const CardSource& source) {
  DS& opened = SourceOf(source.card);
  current_ = &opened;
  const bool goesOn = opened.hData().isOpen() && (source.burst || !source.input);
  return (goesOn ? Reopen(opened) : Open(opened, source)) ? &opened : nullptr;
}

bool Storage::ReopenForAudit(DS& ds) {
  current_ = &ds;
  if (!ds.CreateWorkFile()) {
    CloseDS(ds);
    return false;
  }
  ds.byFlags.Clear({DSFlag::EndInPartition, DSFlag::Output});
  ds.byFlags.Assign(DSFlag::Empty, ds.dwDataSize == 0);
  ds.BeginInput();
  return true;
}

void Storage::CloseDS(DS& ds) {
  ds.CloseWorkFile();
  ds.CloseData();
}

Leftovers Storage::EndCard() {
  pages_.WriteBackAll();
  // Braces evaluate from left to right, so locked windows are out of use before the table is
  // trimmed.
  return {pages_.ReclaimLocks(), windows_.ReclaimLocks(), windows_.TrimToBudget()};
}

uint32_t Storage::WorkFileSize(const DS& ds) const {
  constexpr uint32_t kPageControlSize = 40;
  if (ds.byFlags.Has(DSFlag::NoItems)) return 0;
  const uint64_t perPage = geometry().dwPageSize + kPageControlSize + 2 * sizeof(DIADDR) * geometry().wTypes;
  // The cap counts for large cards: 65,000 pages at 70,000 bytes make 4,550,000,000, which does
  // not fit 32 bits.
  return std::min<uint64_t>(perPage * ds.items.pageCount(), UINT32_MAX);
}

std::optional<CardBytes> Storage::ActualContentOf(DS& ds, DIADDR item) {
  std::optional<CardBytes> content = ds.actualContent.Find(item);
  if (!content) return std::nullopt;
  const ItemRef recorded = GethpDI(ds, item);
  return recorded && recorded->hasActualContent() ? std::move(content) : std::nullopt;
}

void Storage::Overwrite(DS& ds, uint32_t offset, ByteView bytes) {
  // Added in 64 bits, since 32 could wrap: offset 4,294,967,290 and 10 bytes would come to 4 and
  // pass.
  if (uint64_t{offset} + bytes.size() > kMaxCardSize) run_.error.Raise(RunCode::WriteFailed);
  // The file goes first, so that a write that fails unwinds before any window shows the new bytes.
  ds.WriteAt(offset, bytes);
  ds.items.MarkBytesOverwritten();
  ds.window_.Patch(offset, bytes);
  windows_.Patch(ds, offset, bytes);
}

DS& Storage::SourceOf(uint16_t card) {
  std::unique_ptr<DS>& source = sources_[card];
  if (!source) source.reset(new (std::nothrow) DS(run_, pages_));
  if (source) return *source;
  LogFailedAllocation();
  throw OutOfMemory(Allocation::DataSource, sizeof(DS));
}

bool Storage::Open(DS& ds, const CardSource& source) {
  CloseDS(ds);
  if (ds.OpenData(source)) {
    source.input ? ds.BeginInput() : ds.BeginOutput();
    if (ds.OpenWorkFile(workDirectory_)) return true;
  }
  // A card that could not be opened has no items, whatever it had before.
  CloseDS(ds);
  ds.ForgetItems();
  return false;
}

// OpenDS comes here only while the data handle is open. Without a new work file the card is
// closed, so a later OpenDS starts from scratch.
bool Storage::Reopen(DS& ds) {
  // The trailer of a reused file must not outlive the items that it describes.
  if (!ds.reusedObjectCount()) {
    ds.InitializeWorkFile();
  } else if (!ds.CreateWorkFile()) {
    CloseDS(ds);
    return false;
  }
  if (ds.source().input) return ds.BeginFetchUnit();
  ds.BeginOutput();
  return true;
}

}  // namespace nexapi
