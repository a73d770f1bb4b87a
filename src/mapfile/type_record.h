// One type of the type tree, decoded from its 88 bytes.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/flags.h"
#include "charset/charset_id.h"
#include "unicode/bidi_attrs.h"

namespace nexapi {

// The number of a type. Type 0 is the root of the tree and stands for "none".
using TypeId = uint16_t;
// The id of an entry of a string pool; 0 for none.
using PoolId = uint16_t;

enum class TypeTrait : uint8_t {
  RestrictionIsList = 0x01,
  AbsentWhenInvalid =
      0x02,  // an invalid required component makes the group absent, unless it is known to exist
  HasComponents = 0x04,
  IdentifiedByRestriction = 0x20,  // data outside the restriction list is not of this type
  IdentifiedByInitiator = 0x40,    // once the initiator is found, the object is known to exist
};

enum class TypeKind : uint8_t {
  Item = 0x01,
  Group = 0x02,
  Binary = 0x04,
  Fixed = 0x08,  // a group in which absent components keep their place and conditional pads apply
  Delimited = 0x10,
  Recorded = 0x20,  // objects become data items
  RecordedForAudit = 0x40,
  Partitioned = 0x80,
};

enum class ItemClass : uint8_t {
  Number = 0x01,
  Text = 0x02,
  DateTime = 0x04,
  Syntax = 0x08,           // the value found serves as a delimiter, initiator or the like of other objects
  PackedPlusSign = 0x10,   // write sign C for zero and above
  PackedMinusSign = 0x20,  // write sign D below zero
  Zoned = 0x40,            // in operands only
};

enum class BinaryKind : uint8_t { Integer, Float, Packed, BCD };

// The two lowest bits hold the BinaryKind.
enum class NumberKind : uint8_t {
  ContentWithoutPads = 0x04,
  Zoned = 0x08,
  Signed = 0x10,
  IgnoreCase = 0x20,  // when the restriction list is matched
  LittleEndian = 0x40,
  BigEndian = 0x80,
};

enum class Pad : uint8_t {
  Padded = 0x01,
  RightJustified = 0x02,
  BeforeSign = 0x04,
  OnlyInFixedGroup = 0x08,
  ReleaseCounts = 0x10,  // release characters count towards the size
  ToMinimum = 0x20,
  ContentMeetsMinimum = 0x40,  // with ToMinimum: the minimum applies to what is left without the pads
  ShortIsPresent = 0x80,       // with ToMinimum: an item below the minimum is there, but too short
};

enum class Restrict : uint8_t {
  Ranges = 0x01,
  Characters = 0x02,
  Exclude = 0x10,    // of a list: data that matches a member fails
  Translate = 0x10,  // of characters: sequences are replaced
};

enum class SizeUnit : uint8_t { Bytes = 0x01, Characters = 0x02 };

enum class Placement : uint8_t {
  Before = 0x01,
  Between = 0x02,
  After = 0x04,
  Positional = 0x08,  // empty positions keep their delimiter
};

enum class GroupFlag : uint8_t {
  Choice = 0x01,
  Unordered = 0x02,
  WhiteSpace = 0x04,     // skipped before components when reading, written when building
  EmptyAsSyntax = 0x08,  // an empty group is written as its initiator and terminator
  KeepsEmpty = 0x80,     // empty occurrences are recorded
};

// A release character, initiator, terminator or delimiter: a literal, or the value of a syntax item.
struct SyntaxObject {
  uint16_t value = 0;         // the literal's id or, when variable, the syntax item's type; 0 for none
  PoolId defaultLiteral = 0;  // for a syntax item that has not been found
  uint8_t flags = 0;

  explicit operator bool() const { return value != 0; }
  bool isVariable() const { return flags & 0x01; }
  bool usesLast() const { return flags & 0x02; }
  bool ignoresCase() const { return flags & 0x04; }
  CharSet charset() const { return static_cast<CharSet>(flags >> 4); }
};

// The literal that stands for an empty object.
struct NoneLiteral {
  PoolId value = 0;
  uint8_t flags = 0;

  explicit operator bool() const { return value != 0; }
  bool replacesSyntax() const { return flags & 0x01; }
  // On input an empty object needs the literal; on output it follows the initiator.
  bool isRequired() const { return flags & 0x02; }
  bool ignoresCase() const { return flags & 0x04; }
  CharSet charset() const { return static_cast<CharSet>(flags >> 4); }
};

// A maximum of 0 is no limit.
struct DigitLimits {
  uint8_t minTotal = 0;
  uint8_t maxTotal = 0;
  uint8_t minInteger = 0;
  uint8_t maxInteger = 0;
  uint8_t minPlaces = 0;  // also the implied places of packed and BCD numbers
  uint8_t maxPlaces = 0;
};

// In the file the fields of items and of groups share their bytes. Here each has its own place, and the ids
// and ranges of the kind that does not apply are 0.
struct TypeRec {
  static constexpr size_t kSize = 88;
  static TypeRec Decode(TypeId id, std::span<const uint8_t, kSize> record);

  TypeId id = 0;
  PoolId nameId = 0;
  TypeId parent = 0;
  TypeId nextPartition = 0;
  uint16_t partitionCount = 0;
  TypeId firstPartition = 0;
  TypeId auditLink = 0;  // recorded together with this type while the audit log is written
  Flags<TypeTrait> flagsA;
  Flags<TypeKind> flagsB;
  uint8_t language = 0;
  CharSet charset = CharSet::NATIVE;
  SyntaxObject releaseChar;
  SyntaxObject initiator;
  SyntaxObject terminator;
  NoneLiteral noneLiteral;
  CharSet syntaxCharset =
      CharSet::NATIVE;      // of a group's literals; of a binary item, 0x80 packed or 0x81 BCD
  PoolId defaultValue = 0;  // a member value; may name no entry

  // For external parsers and serializers.
  uint16_t docType = 0;
  uint16_t importerType = 0;
  PoolId parserCmd = 0;
  PoolId elementInfo = 0;
  PoolId namespaceId = 0;
  uint8_t formDefault = 0;

  // Items.
  uint16_t restriction = 0;  // a member value, a member list or a RESTRICT record
  Flags<ItemClass> presentation;
  Flags<NumberKind> numberKind;
  Flags<Pad> padFlags;
  Flags<Restrict> restrictFlags;
  PoolId padLiteral = 0;
  uint16_t minSize = 0;
  uint16_t fixedSize = 0;  // the fixed or largest size; 0 for no limit
  uint16_t maxSize = 0;    // the size padded to
  PoolId editString = 0;
  DigitLimits digitLimits;
  uint16_t minChars = 0;  // of a text
  uint16_t maxChars = 0;
  Flags<SizeUnit> sizeFlags;
  BidiAttrs bidiAttrs;

  // Groups.
  SyntaxObject delimiter;
  TypeId floatComp = 0;
  uint16_t firstComp = 0;
  uint16_t compCount = 0;
  Flags<Placement> groupSyntax;
  Flags<GroupFlag> groupFlags;
  PoolId whiteSpace = 0;

  bool isItem() const { return flagsB.Has(TypeKind::Item); }
  bool isGroup() const { return flagsB.Has(TypeKind::Group); }
  bool isBinary() const { return flagsB.Has(TypeKind::Binary); }
  bool isFixed() const { return flagsB.Has(TypeKind::Fixed); }
  bool isDelimited() const { return flagsB.Has(TypeKind::Delimited); }
  bool isPartitioned() const { return flagsB.Has(TypeKind::Partitioned); }
  bool hasComponents() const { return flagsA.Has(TypeTrait::HasComponents); }

  bool isNumber() const { return presentation.Has(ItemClass::Number); }
  bool isText() const { return presentation.Has(ItemClass::Text); }
  bool isDateTime() const { return presentation.Has(ItemClass::DateTime); }
  bool isSyntaxItem() const { return isItem() && presentation.Has(ItemClass::Syntax); }
  bool isZoned() const { return numberKind.Has(NumberKind::Zoned); }
  bool isSigned() const { return numberKind.Has(NumberKind::Signed); }
  BinaryKind binaryKind() const { return static_cast<BinaryKind>(numberKind.bits() & 0x03); }
  // The bytes that an item of fixed size takes. The fixed size of a packed or BCD date counts its digits:
  // packed digits take a byte for every two and one for the sign, BCD digits a byte for every two.
  uint32_t fixedBytes() const {
    if (!isBinary() || !isDateTime()) return fixedSize;
    if (binaryKind() == BinaryKind::Packed) return fixedSize / 2u + 1u;
    if (binaryKind() == BinaryKind::BCD) return (fixedSize + 1u) / 2u;
    return fixedSize;
  }
  bool isPadded() const { return padFlags.Has(Pad::Padded); }
  bool isRightJustified() const { return padFlags.Has(Pad::RightJustified); }
  bool countsCharacters() const { return sizeFlags.Has(SizeUnit::Characters); }

  bool isChoice() const { return groupFlags.Has(GroupFlag::Choice); }
  bool isUnordered() const { return groupFlags.Has(GroupFlag::Unordered); }
  // As a component, the group is tried without a look at the syntax that stands at its position.
  bool isTriedDirectly() const { return delimiter.flags & 0x80; }

  // Everything inside the object is recorded for the audit log. The bit is shared with releaseChar.charset().
  bool isAuditedWithContents() const { return releaseChar.flags & 0x80; }
  // Served by an external parser or serializer.
  bool isExternal() const { return docType >= 2; }
  bool hasElementInfo() const { return docType & 0x100; }
};

}  // namespace nexapi
