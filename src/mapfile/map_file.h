// A compiled map file: its header, and the sections behind it.
#pragma once

#include <array>
#include <cstdint>

#include "base/endian.h"
#include "base/flags.h"
#include "base/host.h"
#include "base/run_code.h"
#include "mapfile/string_pool.h"

namespace nexapi {

enum class MapFlag : uint8_t {
  DoubleByte = 0x01,       // the map's own character set is Shift_JIS
  UnicodeLiterals = 0x02,  // rule literals are native UTF-16
  LiteralsHaveCharset = 0x04,
  WideDefaultLength = 0x08,  // the default text of a number format has a two-byte length
  Strict = 0x40,             // no restricted functions, no NUL in text, no year 0000
};

// The sections of the file, in their order.
enum class Section : uint8_t {
  Types,
  Cards,
  Maps,
  Comps,
  AuditItems,
  Restrictions,
  BuildOffsets,
  MemberLists,
  TypeNames,
  MemberValues,
  Literals,
  Rules,
  MapNames,
  CardNames,
  CardCommands,
  ElementInfo,
  Namespaces,
  DbInfo,
  AuditPaths,
  EditStrings,
  BuildCode,
  End,
};

class XCFHeader {
 public:
  static constexpr uint8_t kOldestMinor = 2;
  static constexpr uint8_t kCurrentMinor = 7;
  static constexpr size_t kSettingsSize = 64;

  // Reads the header of an open file; false when it is short or lacks the signature. Without its settings,
  // the last 64 bytes of the header are not read.
  [[nodiscard]] bool Read(const HostFile& file, bool withSettings = true);

  bool hasKnownMajor() const { return bytes_[12] == 2; }
  bool hasKnownMinor() const { return minor() >= kOldestMinor && minor() <= kCurrentMinor; }
  uint8_t minor() const { return bytes_[13]; }
  Flags<MapFlag> flags() const { return Flags<MapFlag>::FromBits(bytes_[14]); }
  uint8_t loopDepth() const { return bytes_[15]; }
  uint16_t mapCount() const { return Word(34); }
  uint16_t cardCount() const { return Word(36); }
  uint16_t typeCount() const { return Word(38); }
  uint16_t compCount() const { return Word(40); }
  uint16_t executableCardCount() const { return Word(44); }
  uint16_t auditItemCount() const { return Word(48); }
  uint16_t restrictionCount() const { return Word(50); }
  // The map does not let the host choose what is traced.
  bool ignoresTraceOptions() const { return bytes_[119] != 0; }
  // What ICU does with characters that it cannot convert: 0 drops them, anything else substitutes.
  uint8_t icuSubst() const { return bytes_[197]; }
  // The settings that the map carries for the host.
  std::span<const uint8_t, kSettingsSize> settings() const {
    return std::span<const uint8_t, kSettingsSize>(&bytes_[size() - kSettingsSize], kSettingsSize);
  }

  // Makes the header of an older map describe it as current, once its sections are brought to the current
  // layout. The settings of a short header are not taken over: there they are only listed with the cards,
  // and the map runs with settings of 0.
  void BecomeCurrent();
  // Gives the size and unit shift of a pool as it now is in memory.
  void DescribePool(Section pool, const STRPOOL& held);

  size_t typeRecordSize() const { return minor() < 3 ? 64 : minor() < 5 ? 72 : TypeRec::kSize; }
  uint64_t OffsetOf(Section section) const;
  // A pool without entries is absent, whatever size the header gives it.
  uint32_t SizeOf(Section section) const;
  // Of a pool or of the member lists.
  unsigned ShiftOf(Section section) const;

 private:
  bool isShort() const { return minor() < 5; }
  size_t size() const { return isShort() ? 192 : 208; }
  uint16_t Word(size_t offset) const { return LoadBE16(&bytes_[offset]); }

  std::array<uint8_t, 208> bytes_{};
};

// A compiled map file whose sections can be read in any order. What cannot be read throws MapRefused.
class MapFile {
 public:
  // Opens the file and reads its header; the version is the caller's to judge. A reader that has no use for
  // the settings may leave them unread.
  MapFile(const HOSTIO& host, const std::string& name, bool withSettings = true);

  const XCFHeader& header() const { return header_; }
  Buffer Read(Section section) const { return Read(section, header_.SizeOf(section)); }
  // The first `size` bytes of the section.
  Buffer Read(Section section, uint32_t size) const;
  STRPOOL ReadPool(Section section) const;
  // A pool of the section made of these bytes.
  static STRPOOL PoolOf(Section section, Buffer blob, unsigned shift);

  // The first `count` records of the section.
  template <typename Record>
  std::vector<Record> ReadRecords(Section section, uint16_t count) const {
    const Buffer bytes = Read(section, count * Record::kSize);
    std::vector<Record> records;
    Reserve(records, count, Allocation::MainBlock);
    for (ByteView rest = bytes; !rest.empty(); rest = rest.subspan(Record::kSize)) {
      records.push_back(Record::Decode(rest.template first<Record::kSize>()));
    }
    return records;
  }

 private:
  HostFile file_;
  XCFHeader header_;
};

// Ends the reading of a map file; the entry point that began it returns the status.
struct MapRefused {
  RunCode status = RunCode::MapDamaged;
};

// Refuses the map as damaged unless it is sound.
inline void Require(bool sound) {
  if (!sound) throw MapRefused{};
}

}  // namespace nexapi
