// A data source's items: the life of its work file, and the rollback.
#include "storage/data_source.h"
#include "storage/kept_work_file.h"
#include "storage/navigation.h"

namespace nexapi {

bool DS::OpenWorkFile(const std::string& directory) {
  const bool inMemory = directory.empty() || byFlags.Has(DSFlag::NoItems);
  workFileName_ = inMemory ? std::string() : WorkFileName(directory, source_.input, source_.number);
  if (!inMemory && source_.input && source_.reuseWorkFile) {
    KeptWorkFile kept(run_, *this);
    const KeptWorkFile::Outcome outcome = kept.Reuse(workFileName_);
    if (outcome == KeptWorkFile::Outcome::Reused) reusedObjects_ = kept.objectCount();
    // Only Missing goes on to CreateWorkFile. A refused file makes the open fail instead, so it is
    // not replaced by a new one.
    if (outcome != KeptWorkFile::Outcome::Missing) return outcome == KeptWorkFile::Outcome::Reused;
  }
  return CreateWorkFile();
}

bool DS::CreateWorkFile() {
  // Reuse may have left a file of the same name attached, so that is closed before the new one is
  // created.
  items.Close();
  const bool inMemory = workFileName_.empty();
  items.Attach(inMemory ? HostFile() : HostFile::Create(*run_.host, workFileName_, NEX_FILE_WORK, 0));
  InitializeWorkFile();
  if (items.inMemory() == inMemory) return true;
  run_.error.Set(RunCode::WorkFileNotCreated);
  return false;
}

void DS::InitializeWorkFile() {
  items.Initialize();
  actualContent.Clear();
  userMessages.Clear();
  reusedObjects_.reset();
  objectsAtStart_ = run_.status.dwValidated;
}

void DS::CompleteWorkFile(bool reusable) {
  items.Complete();
  // A file left without a trailer is taken as Missing by a later Reuse; a reused one has its
  // trailer already.
  if (!reusable || items.inMemory() || reusedObjects_ || run_.error.failed()) return;
  if (byFlags.HasAny({DSFlag::Burst, DSFlag::Output})) return;
  KeptWorkFile(run_, *this).WriteTrailer(run_.status.dwValidated - objectsAtStart_);
}

void DS::CloseWorkFile() {
  items.Close();
  actualContent.Release();
  userMessages.Clear();
  reusedObjects_.reset();
}

void DS::ForgetItems() {
  items.Attach({});
  InitializeWorkFile();
}

void DS::RollBack(DIADDR mark, RestartState restart) {
  if (restart.keepsSkippedBytes) mark = SparingSkippedBytes(mark);
  uint32_t& objects = objectCount();
  // Later pages go at once, and the count is taken from the page returned to. With the mark at
  // page 2, slot 5 and the next item due at page 4, slot 3, the loop then removes single items of
  // page 2 down to slot 5.
  if (mark.page() != diNext().page()) {
    items.ReturnToPage(mark.page());
    objects = items.objectsAtPageEnd();
  }
  while (mark < diNext()) {
    items.RemoveLast();
    --objects;
    const uint32_t interval = run_.status.dwInterval;
    if (interval == 0 || objects % interval != 0) continue;
    if (!run_.ReportProgress(restart.inProgress ? "Attempting RESTART" : nullptr)) break;
  }
  // This starts at diNext() and not at the mark, because a cancelled loop leaves items after the
  // mark that still need their content.
  actualContent.DropFrom(diNext());
  userMessages.DropFrom(diNext());
}

// Searches backwards for the newest skipped bytes. With the mark at slot 4 and such an item at
// slot 6 of the same page, the new mark is slot 7, so slots 4 to 6 stay.
DIADDR DS::SparingSkippedBytes(DIADDR mark) {
  ItemRef item = GethpDI(*this, items.lastRecorded());
  for (; item && item.address() >= mark; item = ItemBefore(std::move(item))) {
    if (item->byStatus == kSkippedBytes) return DIADDR(item.address().page(), item.address().slot() + 1);
  }
  return mark;
}

}  // namespace nexapi
