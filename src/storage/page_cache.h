// The pages of host work files that are held in memory.
#pragma once

#include <cstdint>
#include <vector>

#include "storage/frame_table.h"
#include "storage/run_context.h"
#include "storage/shared_bytes.h"

namespace nexapi {

// A host file of pages, as the cache sees it.
struct PagedFile {
  HostFile file;
  std::vector<uint32_t> pageMap;  // for each page, 1 + the index of its frame; 0 when it is not in memory
};

// Holds a budget of pages, for all cards together. A page is locked while anyone else holds its memory. When
// all are locked the cache grows by another budget, which the run's result reports.
class PageCache {
 public:
  explicit PageCache(RunContext& run) : run_(run) {}

  // No page may be cached. Keeps the memory that is still of use.
  void Reset(uint16_t budget);

  // Null when the page is not in memory.
  const SharedBytes* Find(PagedFile& file, uint16_t page) {
    PC* frame = FrameOf(file, page);
    if (!frame) return nullptr;
    ++frame->dwUses;
    return &frame->memory;
  }
  // The next two are for a page that is not in memory. The reference lasts until the cache is used again.
  const SharedBytes& ReadWFPage(PagedFile& file, uint16_t page);
  void Adopt(PagedFile& file, uint16_t page, SharedBytes memory);

  // Has the page written back before it leaves the cache.
  void MarkChanged(PagedFile& file, uint16_t page);
  void WriteBack(const PagedFile& file);
  void WriteBackAll();
  // Drops the pages from `firstPage` on without writing them.
  void Forget(PagedFile& file, uint32_t firstPage = 0);

  // Leaves every locked page to its holders, and returns how many each had.
  std::vector<uint32_t> ReclaimLocks();

  // Transfers that pass the cache by. They unwind when they fail.
  void Read(const PagedFile& file, uint16_t page, const SharedBytes& into) const;
  void Write(const PagedFile& file, uint16_t page, const SharedBytes& from) const;

 private:
  struct PC : FrameUsage {
    SharedBytes memory;
    PagedFile* owner = nullptr;
    uint16_t wPage = 0;
    bool changed = false;

    size_t locks() const { return memory.otherHolders(); }
  };

  PC* FrameOf(const PagedFile& file, uint16_t page) {
    const uint32_t id = page < file.pageMap.size() ? file.pageMap[page] : 0;
    return id != 0 ? &frames_[id - 1] : nullptr;
  }
  PC& Vacate();
  PC& Grow();
  void Attach(PC& frame, PagedFile& file, uint16_t page);
  void Clean(PC& frame);
  static void Detach(PC& frame);

  RunContext& run_;
  FrameTable<PC> frames_;
  uint16_t budget_ = 0;
};

}  // namespace nexapi
