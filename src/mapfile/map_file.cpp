#include "mapfile/map_file.h"

#include "mapfile/records.h"

namespace nexapi {
namespace {

constexpr std::string_view kSignature = "VOREXEC.MAP";
constexpr size_t kProbeSize = 14;  // as far as the version
constexpr unsigned kLargestShift = 24;

// Where the header keeps the entry count, the size and the unit shift of a pool.
struct PoolFields {
  uint8_t count;
  uint8_t size;
  uint8_t shift;
};

constexpr PoolFields kPoolFields[] = {
    {16, 64, 112},   // TypeNames
    {18, 68, 113},   // MemberValues
    {20, 72, 114},   // Literals
    {22, 76, 115},   // Rules
    {24, 80, 116},   // MapNames
    {26, 84, 117},   // CardNames
    {28, 88, 118},   // CardCommands
    {128, 52, 124},  // ElementInfo
    {130, 56, 125},  // Namespaces
    {46, 108, 121},  // DbInfo
    {30, 92, 122},   // AuditPaths
    {32, 96, 123},   // EditStrings
};

const PoolFields& FieldsOf(Section pool) {
  return kPoolFields[static_cast<size_t>(pool) - static_cast<size_t>(Section::TypeNames)];
}

Allocation AllocationFor(Section section) {
  if (section < Section::TypeNames) return Allocation::MainBlock;
  if (section == Section::BuildCode) return Allocation::BuildCode;
  return section == Section::DbInfo ? Allocation::DatabaseInfo : Allocation::StringPool;
}

}  // namespace

bool XCFHeader::Read(const HostFile& file, bool withSettings) {
  const MutableBytes bytes = bytes_;
  if (!file.ReadAll(bytes.first(kProbeSize)) || !file.Seek(0)) return false;
  return file.ReadAll(bytes.first(size() - (withSettings ? 0 : kSettingsSize))) &&
         StartsWith(bytes, AsBytes(kSignature));
}

void XCFHeader::BecomeCurrent() {
  if (isShort()) std::fill(&bytes_[size() - kSettingsSize], bytes_.end(), uint8_t{0});
  bytes_[13] = kCurrentMinor;
}

void XCFHeader::DescribePool(Section pool, const STRPOOL& held) {
  StoreBE32(&bytes_[FieldsOf(pool).size], static_cast<uint32_t>(held.blob().size()));
  bytes_[FieldsOf(pool).shift] = static_cast<uint8_t>(held.shift());
}

uint32_t XCFHeader::SizeOf(Section section) const {
  switch (section) {
    case Section::Types:
      return typeCount() * typeRecordSize();
    case Section::Cards:
      return cardCount() * CARDREC::kSize;
    case Section::Maps:
      return mapCount() * MAPREC::kSize;
    case Section::Comps:
      return compCount() * COMP::kSize;
    case Section::AuditItems:
      return auditItemCount() * sizeof(uint32_t);
    case Section::Restrictions:
      return LoadBE32(&bytes_[60]);
    case Section::BuildOffsets:
      return typeCount() * sizeof(uint32_t);
    case Section::MemberLists:
      return LoadBE32(&bytes_[100]);
    case Section::BuildCode:
      return LoadBE32(&bytes_[104]);
    case Section::End:
      return 0;
    case Section::ElementInfo:
    case Section::Namespaces:
      if (isShort()) return 0;
      [[fallthrough]];
    default:
      return Word(FieldsOf(section).count) != 0 ? LoadBE32(&bytes_[FieldsOf(section).size]) : 0;
  }
}

uint64_t XCFHeader::OffsetOf(Section section) const {
  uint64_t offset = size();
  for (uint8_t earlier = 0; earlier < static_cast<uint8_t>(section); ++earlier) {
    offset += SizeOf(static_cast<Section>(earlier));
  }
  return offset;
}

unsigned XCFHeader::ShiftOf(Section section) const {
  if (SizeOf(section) == 0) return 0;
  const unsigned shift = section == Section::MemberLists ? bytes_[120] + 1 : bytes_[FieldsOf(section).shift];
  Require(shift <= kLargestShift);
  return shift;
}

MapFile::MapFile(const HOSTIO& host, const std::string& name, bool withSettings)
    : file_(HostFile::Open(host, name, NEX_FILE_MAP, NEX_OPEN_READ)) {
  if (!file_.isOpen()) throw MapRefused{RunCode::MapNotOpened};
  Require(header_.Read(file_, withSettings));
}

// The section arrives in growing pieces, so that a damaged size costs no more memory than the file has bytes.
Buffer MapFile::Read(Section section, uint32_t size) const {
  constexpr size_t kFirstPiece = size_t{1} << 20;
  Buffer bytes;
  if (size == 0) return bytes;
  Require(size <= header_.SizeOf(section) && file_.Seek(header_.OffsetOf(section)));
  try {
    while (bytes.size() < size) {
      Require(
          file_.ReadAll(bytes.Extend(std::min(size - bytes.size(), std::max(bytes.size(), kFirstPiece)))));
    }
  } catch (const OutOfMemory&) {
    throw OutOfMemory(AllocationFor(section), size);
  }
  return bytes;
}

// A literal or a compiled edit string may end in a byte 0x20 that is no blank at all, or a blank that counts.
STRPOOL MapFile::ReadPool(Section section) const {
  return PoolOf(section, Read(section), header_.ShiftOf(section));
}

STRPOOL MapFile::PoolOf(Section section, Buffer blob, unsigned shift) {
  const bool named =
      section == Section::TypeNames || section == Section::MapNames || section == Section::CardNames;
  // A literal or an edit string means its blanks: a pad of spaces, a picture that ends in one.
  const bool keepsBlanks = section == Section::Literals || section == Section::EditStrings;
  return {std::move(blob), shift, named ? STRPOOL::Layout::Named : STRPOOL::Layout::Plain, keepsBlanks};
}

}  // namespace nexapi
