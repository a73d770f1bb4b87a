/*
 * Turns the card records and header settings of a compiled map into the fixed structures that the
 * host reads. A card gets there by two paths, from a map already in memory or straight from a
 * file, and both go through Describe, which needs only the card and two pools. The file path
 * checks the version and the pool ids itself before it looks up a text. The rest deals with
 * twelve-digit database names, whose first four digits number the pool entry that is copied out
 * for the caller.
 */
#include "mapfile/card_info.h"

#include <cstdio>

namespace nexapi {
namespace {

constexpr size_t kEntryDigits = 4;
constexpr size_t kInstanceDigits = 8;

uint32_t Bit(uint32_t bits, unsigned number) { return bits >> number & 1; }

// Flags of the card that have no row in the table are dropped, so the host sees just these five.
uint8_t HostFlagsOf(const CARDREC& card) {
  constexpr std::pair<CardFlag, uint8_t> kFlags[] = {
      {CardFlag::Input, NEX_CARD_INPUT},          {CardFlag::ReuseWorkFile, NEX_CARD_REUSE_WORK_FILE},
      {CardFlag::Append, NEX_CARD_APPEND},        {CardFlag::DatabaseCreate, NEX_CARD_DATABASE_CREATE},
      {CardFlag::OpenForUpdate, NEX_CARD_UPDATE},
  };
  uint8_t flags = 0;
  for (const auto& [ours, theirs] : kFlags) flags |= card.flags.Has(ours) ? theirs : 0;
  return flags;
}

// What the records of the loader and of GetCardInfo have in common. `info` is zero on entry.
void Describe(CardInfo& info, const CARDREC& card, uint16_t index, const STRPOOL& names,
              const STRPOOL& commands) {
  constexpr size_t kBytesBeforeName = 2;
  info.wCard = index + 1;
  info.wAdapterKind = card.adapterKind;
  info.byFlags = HostFlagsOf(card);
  SetFieldText(info.szName, AsText(Drop(names.Entry(card.nameId), kBytesBeforeName)));
  SetFieldText(info.szCommand, commands.Text(card.commandId));
  SetFieldText(info.szExtraCmd, commands.Text(card.extraCmdId));
  SetFieldText(info.szParserCmd, commands.Text(card.parserCmdId));
  info.dwIntegral = card.isIntegral();
  info.dwOccurrenceLimit = card.occurrenceLimit;
  info.byObjectCheck = static_cast<uint8_t>(card.byObjectCheck);

  // The host finds these options by position, so their order is fixed. Bit 4 of the mode goes in
  // inverted: the option is 1 when the bit is clear.
  const uint32_t mode = card.mode.bits();
  const uint32_t flags = card.flags.bits();
  std::ranges::copy(std::array{Bit(mode, 2), Bit(mode, 3), Bit(~mode, 4), Bit(mode, 5), Bit(flags, 16),
                               Bit(flags, 17), Bit(flags, 18)},
                    info.dwOptions);
  info.dwExtraOption = Bit(mode, 7);
  std::ranges::copy(card.settings, info.wSettings);
}

// The oldest files keep as single bits what later ones keep as bytes.
std::array<uint8_t, XCFHeader::kSettingsSize> SettingsOf(const XCFHeader& header) {
  std::array<uint8_t, XCFHeader::kSettingsSize> m;
  std::ranges::copy(header.settings(), m.begin());
  // The bits are read from bytes 56 to 59, which stay as they are, so the order of these lines is
  // free. With 0x14 in byte 56, bits 4 and 2 are set, and bytes 54 and 61 both become 1.
  if (header.minor() == XCFHeader::kOldestMinor) {
    m[54] = Bit(m[56], 4);
    m[55] = Bit(m[57], 7);
    m[60] = Bit(m[58], 0);
    m[61] = Bit(m[56], 2);
    m[62] = Bit(m[59], 6);
    m[63] = Bit(m[59], 7);
  }
  return m;
}

// The settings mean nothing to the engine, so they have positions here and no names.
MapInfo DescribeMap(const XCFHeader& header, const STRPOOL& commands) {
  const auto m = SettingsOf(header);
  MapInfo info{};
  // Each statement below moves `next` on, so their order is the layout of dwSettings; 36 values
  // are written in all.
  uint32_t* next = info.dwSettings;
  const auto putBits = [&](uint8_t bits, unsigned first, unsigned last) {
    for (unsigned number = first; number <= last; ++number) *next++ = Bit(bits, number);
  };
  for (size_t word = 0; word < 5; ++word) *next++ = LoadBE32(&m[4 * word]);
  // Bits 2 and 4 of byte 56 are left out of these runs because bytes 61 and 54 supply them. Byte
  // 61 shares its value with a bit of byte 51: 3 with that bit set gives 0x10003.
  putBits(m[56], 0, 1);
  *next++ = m[61] + (Bit(m[51], 0) << 16);
  putBits(m[56], 3, 3);
  for (const size_t byte : {54, 62, 63, 55}) *next++ = m[byte];
  putBits(m[56], 5, 7);
  putBits(m[57], 0, 5);
  *next++ = m[60] != 0 ? m[60] : Bit(m[58], 0);
  // Starts at 1 because bit 0 has just served as the fallback for a zero byte 60.
  putBits(m[58], 1, 7);
  putBits(m[59], 0, 5);

  for (size_t i = 0; i < std::size(info.wSettings); ++i) info.wSettings[i] = LoadBE16(&m[28 + 2 * i]);
  for (size_t i = 0; i < std::size(info.szTexts); ++i) {
    const PoolId id = LoadBE16(&m[44 + 2 * i]);
    // Id 0 stands for no text; any other id must be in the pool, or the map is refused.
    Require(id == 0 || commands.Contains(id));
    SetFieldText(info.szTexts[i], commands.Text(id));
  }
  return info;
}

// Takes upper-case digits only and ignores what follows them. The length test must come first, as
// substr throws for a position past the end. "00A3" gives 163.
std::optional<uint32_t> ParseHex(std::string_view text, size_t position, size_t digits) {
  if (text.size() < position + digits) return std::nullopt;
  uint32_t value = 0;
  for (const char digit : text.substr(position, digits)) {
    const size_t digitValue = std::string_view("0123456789ABCDEF").find(digit);
    if (digitValue == std::string_view::npos) return std::nullopt;
    value = value << 4 | static_cast<uint32_t>(digitValue);
  }
  return value;
}

}  // namespace

// Neither the index nor the root type is tested here, so the map must have passed its checks. The
// type name and namespaces stay empty on this path.
CardInfo DescribeCard(const CompiledMap& map, uint16_t index) {
  const CARDREC& card = map.cards[index];
  const TypeRec& root = map.types[card.rootType];
  CardInfo info{};
  Describe(info, card, index, map.cardNames, map.cardCommands);
  info.wExtraSetting = card.extraSetting;
  info.byExternalDocument = root.isExternal() && root.hasElementInfo();
  return info;
}

CardList ReadCardInfo(const HOSTIO& host, const std::string& fileName, MapInfo* mapInfo) {
  const MapFile file(host, fileName, mapInfo != nullptr);
  const XCFHeader& header = file.header();
  // The version comes first because the counts and section offsets used below depend on the
  // header's layout.
  if (!header.hasKnownMajor() || !header.hasKnownMinor()) throw MapRefused{RunCode::MapVersion};

  const uint16_t count = header.executableCardCount();
  const auto cards = file.ReadRecords<CARDREC>(Section::Cards, count);
  const STRPOOL typeNames = file.ReadPool(Section::TypeNames);
  const STRPOOL names = file.ReadPool(Section::CardNames);
  const STRPOOL commands = file.ReadPool(Section::CardCommands);
  const STRPOOL namespaces = file.ReadPool(Section::Namespaces);

  CardList list{AllocateZeroed<CardInfo>(count, Allocation::MainBlock), count};
  for (uint16_t index = 0; index < count; ++index) {
    const CARDREC& card = cards[index];
    const auto has = [](const STRPOOL& pool, uint32_t id) { return id == 0 || pool.Contains(id); };
    // Every id is tested before its text is fetched. An empty namespace pool is let through, since
    // a short header has no such section, whatever the card's field holds.
    Require(has(typeNames, card.typeNameId) && has(names, card.nameId) && has(commands, card.commandId) &&
            has(commands, card.parserCmdId) && has(commands, card.extraCmdId) &&
            (namespaces.blob().empty() || has(namespaces, card.namespaceList)));
    CardInfo& info = list.cards[index];
    Describe(info, card, index, names, commands);
    SetFieldText(info.szTypeName, typeNames.Text(card.typeNameId));
    SetFieldText(info.szNamespaces, namespaces.Text(card.namespaceList));
  }
  // Assigned last, so a refused map leaves the caller's structure untouched.
  if (mapInfo) *mapInfo = DescribeMap(header, commands);
  return list;
}

std::string DatabaseReference::Format(std::string_view command, uint32_t instance) {
  // One more than the digits, for the terminating zero. A command starting "0012" and instance 26
  // give "00120000001A".
  char digits[kInstanceDigits + 1];
  std::snprintf(digits, sizeof digits, "%08X", instance);
  return std::string(command.substr(0, kEntryDigits)) + digits;
}

std::optional<PoolId> DatabaseReference::ParseEntry(std::string_view text) {
  return ParseHex(text, 0, kEntryDigits);
}

// The entry is only parsed, not looked up; CopyDBInfo is where a number outside the pool yields
// null.
std::optional<DatabaseReference> DatabaseReference::Parse(std::string_view text) {
  const auto entry = ParseEntry(text);
  const auto instance = ParseHex(text, kEntryDigits, kInstanceDigits);
  if (!entry || !instance) return std::nullopt;
  return DatabaseReference{*entry, *instance};
}

HeapPtr<uint8_t[]> CopyDBInfo(const STRPOOL& dbInfo, PoolId entry) {
  if (!dbInfo.Contains(entry)) return nullptr;
  // The caller gets no length with the copy, only the bytes.
  auto copy = AllocateZeroed<uint8_t>(dbInfo.Entry(entry).size(), Allocation::DatabaseInfo);
  CopyBytes(copy.get(), dbInfo.Entry(entry));
  return copy;
}

HeapPtr<uint8_t[]> ReadDBInfo(const HOSTIO& host, const std::string& fileName, PoolId entry) {
  const MapFile file(host, fileName, false);
  // Needs just a known major version and a minor no older than the oldest, since a single pool is
  // read.
  Require(file.header().hasKnownMajor() && file.header().minor() >= XCFHeader::kOldestMinor);
  return CopyDBInfo(file.ReadPool(Section::DbInfo), entry);
}

}  // namespace nexapi
