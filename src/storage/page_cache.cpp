/*
 * Keeps pages of several files in a shared table of frames, and each file's pageMap leads from a
 * page to its frame. A page comes in through ReadWFPage or Adopt: Vacate frees a frame, writing
 * its old page back if that was changed, and Attach enters the new one in the map. Frame and map
 * entry must change together, which Attach and Detach see to.
 */
#include "storage/page_cache.h"

namespace nexapi {

void PageCache::Reset(uint16_t budget) {
  budget_ = budget;
  frames_.Resize(budget);
}

const SharedBytes& PageCache::ReadWFPage(PagedFile& file, uint16_t page) {
  PC& frame = Vacate();
  frame.memory.Renew(run_.geometry.dwPageSize, Allocation::Page);
  Read(file, page, frame.memory);
  // Attached only after the read: if that unwinds, the map does not lead to a frame without the
  // page's contents.
  Attach(frame, file, page);
  return frame.memory;
}

void PageCache::Adopt(PagedFile& file, uint16_t page, SharedBytes memory) {
  PC& frame = Vacate();
  frame.memory = std::move(memory);
  Attach(frame, file, page);
}

void PageCache::MarkChanged(PagedFile& file, uint16_t page) {
  if (PC* frame = FrameOf(file, page)) frame->changed = true;
}

void PageCache::WriteBack(const PagedFile& file) {
  for (PC& frame : frames_) {
    if (frame.owner == &file) Clean(frame);
  }
}

void PageCache::WriteBackAll() {
  for (PC& frame : frames_) Clean(frame);
}

void PageCache::Forget(PagedFile& file, uint32_t firstPage) {
  for (size_t page = firstPage; page < file.pageMap.size(); ++page) {
    if (PC* frame = FrameOf(file, page)) Detach(*frame);
  }
  // The map is cut last because Detach still writes to the entries of the dropped pages.
  if (firstPage < file.pageMap.size()) file.pageMap.resize(firstPage);
}

std::vector<uint32_t> PageCache::ReclaimLocks() {
  std::vector<uint32_t> counts;
  for (PC& frame : frames_) {
    if (frame.locks() == 0) continue;
    counts.push_back(frame.locks());
    // Must come before Detach, which clears the owner and the changed mark that the write depends
    // on.
    Clean(frame);
    Detach(frame);
  }
  return counts;
}

void PageCache::Read(const PagedFile& file, uint16_t page, const SharedBytes& into) const {
  if (!file.file.Seek64(run_.geometry.OffsetOf(page)) || !file.file.ReadAll(into.bytes())) {
    run_.error.Raise(RunCode::ReadBackFailed);
  }
}

void PageCache::Write(const PagedFile& file, uint16_t page, const SharedBytes& from) const {
  if (!file.file.Seek64(run_.geometry.OffsetOf(page)) || !file.file.Write(from.bytes())) {
    run_.error.Raise(RunCode::WriteFailed);
  }
}

PageCache::PC& PageCache::Vacate() {
  PC* victim = frames_.ChooseVictim();
  if (!victim) return Grow();
  Clean(*victim);
  Detach(*victim);
  return *victim;
}

PageCache::PC& PageCache::Grow() {
  run_.error.Warn(RunCode::PageBudgetExceeded);
  try {
    return frames_.Grow(budget_);
  } catch (const OutOfMemory& failure) {
    run_.error.SetOutOfMemory(failure);
    run_.error.Raise(RunCode::PageCacheFull);
  }
}

void PageCache::Attach(PC& frame, PagedFile& file, uint16_t page) {
  if (page >= file.pageMap.size()) Resize(file.pageMap, page + 1, Allocation::PageMap);
  // Stored plus one, so that 0 can mean not in memory: the frame at index 0 is entered as 1.
  file.pageMap[page] = frames_.IndexOf(frame) + 1;
  frame.owner = &file;
  frame.wPage = page;
  frame.dwScore = 0;
  // Counts the request that brought the page in; Find adds the later ones.
  frame.dwUses = 1;
}

void PageCache::Clean(PC& frame) {
  if (!frame.changed) return;
  Write(*frame.owner, frame.wPage, frame.memory);
  // Reached only when the write succeeded, so a page whose write unwinds stays marked as changed.
  frame.changed = false;
}

void PageCache::Detach(PC& frame) {
  if (frame.owner) frame.owner->pageMap[frame.wPage] = 0;
  // Locked memory is left to its other holders, so the frame's next page cannot overwrite what
  // they see. Unlocked memory stays with the frame for reuse.
  if (frame.locks() != 0) frame.memory = {};
  frame.owner = nullptr;
  frame.changed = false;
}

}  // namespace nexapi
