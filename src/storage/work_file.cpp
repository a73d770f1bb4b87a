#include "storage/work_file.h"

#include <algorithm>

namespace nexapi {

void WorkFile::Attach(HostFile file) {
  ++revision_;
  cache_.Forget(paged_);
  paged_.file = std::move(file);
  inMemory_ = !paged_.file.isOpen();
}

void WorkFile::Initialize() {
  ++revision_;
  cache_.Forget(paged_);
  foreign_ = false;
  next_ = kFirstDI;
  tables_.Reset(geometry().wTypes);
  snapshot_.Reset(geometry().wTypes);
  bitmap_.Reset(geometry().wTypes);
  BeginPage(0);
  page_.header().dwObjects = run_.status.dwValidated;
}

void WorkFile::Complete() {
  if (inMemory_ || !current_) return;
  std::fill_n(&page_[next_.slot()], geometry().wSlots - next_.slot(), DI{});
  cache_.WriteBack(paged_);
  WriteCurrentPage();
  current_ = {};
  page_ = {};
}

void WorkFile::Close() {
  cache_.Forget(paged_);
  paged_.file.Close();
}

void WorkFile::RemoveLast() {
  ++revision_;
  assert(inMemory_ || current_);
  next_ = DIADDR(next_.page(), next_.slot() - 1);
  const uint16_t type = page_[next_.slot()].wType;
  page_.Remove(next_.slot());
  if (const uint16_t last = page_.directory(type).wLast) {
    tables_.Set(type, tables_.first(type), DIADDR(next_.page(), last));
  } else {
    tables_.Set(type, snapshot_.first(type), snapshot_.last(type));
    bitmap_.Clear(type, next_.page());
  }
}

void WorkFile::ReturnToPage(uint16_t page) {
  ++revision_;
  if (!inMemory_) {
    // The cached copy may have changes that the file lacks.
    if (const SharedBytes* cached = cache_.Find(paged_, page)) {
      current_ = *cached;
    } else {
      current_.Renew(geometry().dwPageSize, Allocation::Page);
      cache_.Read(paged_, page, current_);
    }
    cache_.Forget(paged_, page);
  }
  next_ = DIADDR(page, geometry().wSlots);
  page_ = WFPage(Page(page).data(), geometry());
  bitmap_.EndWith(page);
  page == 0 ? snapshot_.Reset(geometry().wTypes) : RestoreTables(page - 1, snapshot_);
  RestoreTables(page, tables_);
}

bool WorkFile::TurnPage(uint32_t objects) {
  const uint16_t full = next_.page();
  if (full + 1 >= geometry().wPageLimit) {
    run_.error.Set(RunCode::WorkFileFull);
    return false;
  }
  page_.header().dwObjects = objects;
  if (!inMemory_) WriteCurrentPage();
  SaveTables(full);
  snapshot_ = tables_;
  bitmap_.EndWith(full + 1);
  BeginPage(full + 1);
  return true;
}

void WorkFile::BeginPage(uint16_t page) {
  if (inMemory_ && page == pool_.size()) Push(pool_, {}, Allocation::PageControls);
  SharedBytes& memory = inMemory_ ? pool_[page].memory : current_;
  memory.Renew(geometry().dwPageSize, Allocation::Page);
  page_ = WFPage(memory.data(), geometry());
  page_.Format(geometry());
  next_ = DIADDR(page, 1);
}

// A page in which items are pinned moves into the cache, so that what their holders change is not lost.
void WorkFile::WriteCurrentPage() {
  cache_.Write(paged_, next_.page(), current_);
  if (current_.otherHolders() != 0) cache_.Adopt(paged_, next_.page(), std::move(current_));
}

void WorkFile::SaveTables(uint16_t page) {
  const ByteView record = tables_.image();
  if (inMemory_) {
    pool_[page].tablesAtEnd.Reset(geometry().wTypes);
    CopyBytes(pool_[page].tablesAtEnd.image().data(), record);
  } else if (!run_.sideFile.Seek(page * record.size()) || !run_.sideFile.Write(record)) {
    run_.error.Raise(RunCode::WriteFailed);
  }
}

void WorkFile::RestoreTables(uint16_t page, FirstLastTables& into) {
  const MutableBytes record = into.image();
  if (inMemory_) {
    into = pool_[page].tablesAtEnd;
  } else if (!run_.sideFile.Seek(page * record.size()) || !run_.sideFile.ReadAll(record)) {
    run_.error.Raise(RunCode::ReadBackFailed);
  }
}

const SharedBytes& WorkFile::Load(uint16_t page) {
  const SharedBytes& memory = cache_.ReadWFPage(paged_, page);
  const uint16_t lastSlot = (page == next_.page() ? next_.slot() : geometry().wSlots) - 1;
  if (foreign_ && !WFPage(memory.data(), geometry()).IsSound(geometry(), lastSlot)) {
    cache_.Forget(paged_, page);
    run_.error.Raise(RunCode::WorkFileNotReusable);
  }
  return memory;
}

std::string WorkFileName(const std::string& directory, bool input, uint32_t number) {
  constexpr uint32_t kFirstLettered = 101;
  constexpr uint32_t kLetters = 26;
  const bool decimal = number < kFirstLettered;
  const uint32_t high = decimal ? '0' + number / 10 % 10 : '0' + (number - kFirstLettered) / kLetters;
  const uint32_t low = decimal ? '0' + number % 10 : 'A' + (number - kFirstLettered) % kLetters;
  return directory + (input ? 'I' : 'O') + static_cast<char>(high) + static_cast<char>(low);
}

}  // namespace nexapi
