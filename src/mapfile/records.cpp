/*
 * Turns the big-endian records of a compiled map into structs, taking each field from a fixed
 * offset. Cards, maps and components have one layout each, but in a type record the same bytes
 * serve different fields according to the kind of type. TypeRec::Decode therefore fills the common
 * fields first, and the two helpers then ask the type itself what else to read. Ids and ranges are
 * taken over as they stand; CheckRecords judges them once the whole map is loaded.
 */
#include "mapfile/records.h"

#include "base/endian.h"

namespace nexapi {
namespace {

void DecodeItemFields(TypeRec& type, const uint8_t* at) {
  type.presentation = Flags<ItemClass>::FromBits(at[50]);
  type.numberKind = Flags<NumberKind>::FromBits(at[51]);
  type.padFlags = Flags<Pad>::FromBits(at[52]);
  type.restrictFlags = Flags<Restrict>::FromBits(at[53]);
  type.minSize = LoadBE16(at + 56);
  type.fixedSize = LoadBE16(at + 58);
  type.maxSize = LoadBE16(at + 60);
  type.digitLimits = {at[64], at[65], at[66], at[67], at[68], at[69]};
  // These two words are the last four of the digit limits read in pairs: bytes 0, 5, 0, 9 at 66 to
  // 69 give a minimum of 5 and a maximum of 9.
  type.minChars = LoadBE16(at + 66);
  type.maxChars = LoadBE16(at + 68);
  type.sizeFlags = Flags<SizeUnit>::FromBits(at[72]);
  type.bidiAttrs = BidiAttrs::FromBytes(at[84], at[85]);
  // In a type with components, bytes 48, 54 and 62 belong to the delimiter, the first component
  // and the white space, so the three item fields below keep their defaults.
  if (type.hasComponents()) return;
  type.restriction = LoadBE16(at + 48);
  type.padLiteral = LoadBE16(at + 54);
  type.editString = LoadBE16(at + 62);
}

void DecodeGroupFields(TypeRec& type, const uint8_t* at) {
  type.delimiter = {LoadBE16(at + 48), LoadBE16(at + 50), at[58]};
  type.floatComp = LoadBE16(at + 52);
  type.groupSyntax = Flags<Placement>::FromBits(at[59]);
  type.groupFlags = Flags<GroupFlag>::FromBits(at[60]);
  type.whiteSpace = LoadBE16(at + 62);
  // Without components the range isn't read, and the two fields keep their defaults.
  if (!type.hasComponents()) return;
  type.firstComp = LoadBE16(at + 54);
  type.compCount = LoadBE16(at + 56);
}

}  // namespace

TypeRec TypeRec::Decode(TypeId id, std::span<const uint8_t, kSize> record) {
  const uint8_t* at = record.data();
  TypeRec type{
      .id = id,
      .nameId = LoadBE16(at),
      .parent = LoadBE16(at + 4),
      .nextPartition = LoadBE16(at + 8),
      .partitionCount = LoadBE16(at + 10),
      .firstPartition = LoadBE16(at + 12),
      .auditLink = LoadBE16(at + 28),
      .flagsA = Flags<TypeTrait>::FromBits(at[30]),
      .flagsB = Flags<TypeKind>::FromBits(at[31]),
      .language = at[32],
      .charset = static_cast<CharSet>(at[33]),
      .releaseChar = {LoadBE16(at + 16), LoadBE16(at + 18), at[34]},
      .initiator = {LoadBE16(at + 20), LoadBE16(at + 22), at[35]},
      .terminator = {LoadBE16(at + 24), LoadBE16(at + 26), at[36]},
      .noneLiteral = {LoadBE16(at + 38), at[37]},
      .syntaxCharset = static_cast<CharSet>(at[65]),
      .defaultValue = LoadBE16(at + 70),
      .docType = LoadBE16(at + 40),
      .importerType = LoadBE16(at + 42),
      .parserCmd = LoadBE16(at + 44),
      .elementInfo = LoadBE16(at + 74),
      .namespaceId = LoadBE16(at + 76),
      .formDefault = at[79],
  };
  // Both helpers depend on the flags set above, so they can't run earlier. An item without
  // components gets the item fields only; an item with components, and any type that is not an
  // item, goes through both helpers.
  DecodeItemFields(type, at);
  if (!type.isItem() || type.hasComponents()) DecodeGroupFields(type, at);
  return type;
}

// The flags are one 32-bit word, so bytes 00 00 01 00 at 36 to 39 give 0x0100, which is
// CardFlag::Input. Bytes that no field names, such as 10 to 15, are passed over.
CARDREC CARDREC::Decode(std::span<const uint8_t, kSize> record) {
  const uint8_t* at = record.data();
  return {
      .nameId = LoadBE16(at),
      .typeNameId = LoadBE16(at + 2),
      .rootType = LoadBE16(at + 4),
      .sourceId = LoadBE16(at + 6),
      .commandId = LoadBE16(at + 8),
      .parserCmdId = LoadBE16(at + 16),
      .extraCmdId = LoadBE16(at + 18),
      .settings = {LoadBE16(at + 20), LoadBE16(at + 22), LoadBE16(at + 24), LoadBE16(at + 26)},
      .mode = Flags<CardMode>::FromBits(at[34]),
      .adapterKind = at[35],
      .flags = Flags<CardFlag>::FromBits(LoadBE32(at + 36)),
      .byObjectCheck = static_cast<ObjectCheck>(at[44]),
      .extraSetting = at[45],
      .buildOffset = LoadBE32(at + 48),
      .namespaceList = LoadBE32(at + 52),
      .occurrenceLimit = LoadBE32(at + 56),
  };
}

// Inputs and outputs are each described by a count and then the first card, and only the first 12
// of the 16 bytes are used.
MAPREC MAPREC::Decode(std::span<const uint8_t, kSize> record) {
  const uint8_t* at = record.data();
  return {
      .nameId = LoadBE16(at),
      .firstRP = LoadBE16(at + 2),
      .inputCount = LoadBE16(at + 4),
      .firstCard = LoadBE16(at + 6),
      .outputCount = LoadBE16(at + 8),
      .firstOutput = LoadBE16(at + 10),
  };
}

// Bytes 2 and 3 are skipped; the occurrence limits are full 32-bit words, unlike the 16-bit ids.
COMP COMP::Decode(std::span<const uint8_t, kSize> record) {
  const uint8_t* at = record.data();
  return {
      .type = LoadBE16(at),
      .ruleId = LoadBE16(at + 4),
      .flags = Flags<CompFlag>::FromBits(at[6]),
      .byNameDepth = at[7],
      .minOccurs = LoadBE32(at + 8),
      .maxOccurs = LoadBE32(at + 12),
  };
}

}  // namespace nexapi
