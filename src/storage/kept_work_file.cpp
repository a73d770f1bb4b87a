/*
 * Stores what a finished work file needs to be opened again, and restores a card's items from it.
 * Writing puts a trailer behind the last page, then the bitmap, the tables and the actual content.
 * Reading goes the other way: it finds the trailer, which gives the page count, checks it against
 * the run's geometry, takes the end of the items from the last page, and loads the sections. An
 * unfinished file is reported as Missing, while one that contradicts the run or itself sets the
 * run's error.
 */
#include "storage/kept_work_file.h"

#include <algorithm>
#include <string_view>

namespace nexapi {
namespace {

constexpr std::string_view kMarker = "EndOfWF";
// One letter longer than acMarker, so its last letter falls on byVersion. FindTrailer therefore
// compares the raw bytes of the whole trailer.
constexpr std::string_view kObsoleteMarker = "EndOfWrk";
constexpr uint8_t kVersion = 1;
// Its page header begins with the whole page size, followed by the number of directory entries.
constexpr uint8_t kFirstVersion = 0;

template <typename Record>
bool ReadRecord(const HostFile& file, uint64_t offset, Record& record) {
  return file.Seek64(offset) && file.ReadAll({reinterpret_cast<uint8_t*>(&record), sizeof record});
}

}  // namespace

void KeptWorkFile::WriteTrailer(uint32_t objects) {
  const ByteView bitmap = items_.bitmap_.image();
  const ByteView tables = items_.tables_.image();
  const CardBytes content = ds_.actualContent.Image();
  trailer_ = {.byVersion = kVersion,
              .dwBitmapSize = static_cast<uint32_t>(bitmap.size()),
              .dwTablesSize = static_cast<uint32_t>(tables.size()),
              .dwRDHSize = static_cast<uint32_t>(content.bytes.size()),
              .dwObjects = objects};
  kMarker.copy(trailer_.acMarker, kMarker.size());
  if (!file().Seek64(geometry_.OffsetOf(items_.pageCount())) || !file().Write(ImageOf(trailer_)) ||
      !file().Write(bitmap) || !file().Write(tables) || !file().Write(content.bytes)) {
    run_.error.Raise(RunCode::WriteFailed);
  }
}

KeptWorkFile::Outcome KeptWorkFile::Reuse(const std::string& name) {
  items_.Attach(HostFile::Open(*run_.host, name, NEX_FILE_WORK, NEX_OPEN_UPDATE));
  items_.Initialize();
  WFPageHeader header;
  if (!ReadRecord(file(), 0, header)) return Outcome::Missing;
  if (!FindTrailer()) return run_.error.failed() ? Outcome::Failed : Outcome::Missing;
  // The order matters: SectionsFit rules out zero pages and too many of them before ReadRoot
  // subtracts one and narrows the result to 16 bits.
  if (!MatchesGeometry(header) || !SectionsFit() || !ReadRoot()) return Refuse();
  return ReadSections();
}

// The sections behind the trailer have any length, so it is sought at every page boundary from the end. It
// may end the file, or leave less than a whole trailer behind the last boundary.
bool KeptWorkFile::FindTrailer() {
  fileSize_ = file().Size64().value_or(0);
  // With pages of 4096 bytes, a file of 8200 has only 8 bytes behind offset 8192, too few for the
  // 24 of a trailer, so the search starts at 4096. The minimum keeps a file shorter than a trailer
  // from wrapping below zero.
  const uint64_t lastPossible = fileSize_ - std::min<uint64_t>(fileSize_, sizeof trailer_);
  for (pages_ = lastPossible / geometry_.dwPageSize;; --pages_) {
    if (!ReadRecord(file(), pages_ * geometry_.dwPageSize, trailer_)) return false;
    const std::string_view text = AsText(ImageOf(trailer_));
    if (text.starts_with(kMarker)) return true;
    // The result is not needed here: the error that this sets ends the search on the next line,
    // and Reuse turns it into Failed.
    if (text.starts_with(kObsoleteMarker)) Refuse();
    if (pages_ == 0 || run_.error.failed() || !run_.ReportProgress()) return false;
  }
}

bool KeptWorkFile::MatchesGeometry(const WFPageHeader& header) const {
  if (trailer_.byVersion == kFirstVersion) {
    return header.dwObjects == geometry_.dwPageSize && header.wPageHdr == geometry_.wDirEntries;
  }
  return trailer_.byVersion == kVersion && header.wPageHdr == geometry_.wPageHdr &&
         header.wDirEntries == geometry_.wDirEntries;
}

bool KeptWorkFile::SectionsFit() const {
  return pages_ > 0 && pages_ <= geometry_.wPageLimit &&
         trailer_.dwBitmapSize == PageBitmap::SizeFor(geometry_.wTypes, pages_) &&
         trailer_.dwTablesSize == items_.tables_.image().size() && trailer_.dwRDHSize % alignof(RDH) == 0;
}

// The root was recorded last. It tells where the items end, and must fit the data.
bool KeptWorkFile::ReadRoot() {
  const auto lastPage = static_cast<uint16_t>(pages_ - 1);
  items_.cache_.Read(items_.paged_, lastPage, items_.current_);
  const WFPage page(items_.current_.data(), geometry_);
  const uint16_t root = page.LastUsedSlot(geometry_);
  items_.next_ = DIADDR(lastPage, root + 1);
  // Lookups remembered for the card hold only for one revision, so this outdates them.
  ++items_.revision_;
  return root != 0 && page.IsSound(geometry_, root) && page[root].dwLength <= ds_.FindDataSize();
}

KeptWorkFile::Outcome KeptWorkFile::ReadSections() {
  const uint64_t start = geometry_.OffsetOf(pages_) + sizeof trailer_;
  // The sizes come from the file, so they are held against its length before dwRDHSize is used to
  // allocate memory.
  if (start + trailer_.dwBitmapSize + trailer_.dwTablesSize + trailer_.dwRDHSize > fileSize_) {
    return Outcome::Missing;
  }
  items_.bitmap_.EndWith(pages_ - 1);
  SharedBytes content(trailer_.dwRDHSize, Allocation::FirstLastTables);
  if (!file().Seek64(start) || !file().ReadAll(items_.bitmap_.image()) ||
      !file().ReadAll(items_.tables_.image()) || !file().ReadAll(content.bytes())) {
    return Outcome::Missing;
  }
  // The bitmap must have taken in its image before TablesAreSound asks it for pages.
  items_.bitmap_.ReadImage();
  if (!TablesAreSound() || !ds_.actualContent.Load(std::move(content))) return Refuse();
  items_.current_ = {};
  items_.page_ = {};
  items_.foreign_ = true;
  return Outcome::Reused;
}

// The tables must name items, on the first and the last page that the bitmap has for the type.
bool KeptWorkFile::TablesAreSound() const {
  for (uint16_t type = 1; type < geometry_.wTypes; ++type) {
    const DIADDR first = items_.firstDI(type);
    const DIADDR last = items_.lastDI(type);
    const std::optional<uint16_t> firstPage = items_.bitmap_.Lowest(type, 0, pages_ - 1);
    if (!firstPage && !first && !last) continue;
    // If the bitmap has a type on pages 1 and 3, its first item must lie on page 1 and its last on
    // page 3. A table entry for a type without pages fails too, as no page equals an empty result.
    if (!items_.Contains(first) || !items_.Contains(last) || first > last || first.page() != firstPage ||
        last.page() != items_.bitmap_.Highest(type, 0, pages_ - 1)) {
      return false;
    }
  }
  return !items_.firstDI(0) && !items_.lastDI(0);
}

KeptWorkFile::Outcome KeptWorkFile::Refuse() {
  run_.error.Set(RunCode::WorkFileNotReusable);
  return Outcome::Failed;
}

}  // namespace nexapi
