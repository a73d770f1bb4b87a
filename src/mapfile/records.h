// The records of cards, maps and components, decoded.
#pragma once

#include <array>
#include <cstdint>

#include "mapfile/type_record.h"

namespace nexapi {

enum class CardMode : uint8_t {
  Integral = 0x01,  // read whole in the first pass, not one fetch unit in each
};

enum class CardFlag : uint32_t {
  OpenForUpdate = 0xFF,  // any of these bits
  Input = 0x0100,
  NoItems = 0x0200,  // an output whose objects are not recorded
  RootIsItem = 0x0400,
  RootIsNotText = 0x0800,
  Append = 0x1000,
  ReuseWorkFile = 0x2000,
  DatabaseCreate = 0x4000,
};

// Which found objects are handed to the external parser of their type for a second check.
enum class ObjectCheck : uint8_t { None, All, Invalid, Valid };

struct CARDREC {
  static constexpr size_t kSize = 64;
  static constexpr uint8_t kDatabaseAdapter = 5;
  static CARDREC Decode(std::span<const uint8_t, kSize> record);

  PoolId nameId = 0;
  PoolId typeNameId = 0;
  TypeId rootType = 0;
  uint16_t sourceId = 0;  // a card of a functional map shares the data of the card with the same id
  PoolId commandId = 0;
  PoolId parserCmdId = 0;
  PoolId extraCmdId = 0;
  std::array<uint16_t, 4> settings{};
  Flags<CardMode> mode;
  uint8_t adapterKind = 0;
  Flags<CardFlag> flags;
  ObjectCheck byObjectCheck = ObjectCheck::None;
  uint8_t extraSetting = 0;
  uint32_t buildOffset = 0;
  uint32_t namespaceList = 0;
  uint32_t occurrenceLimit = 0;  // the fetch unit

  bool isInput() const { return flags.Has(CardFlag::Input); }
  bool isIntegral() const { return mode.Has(CardMode::Integral); }
  bool isDatabase() const { return adapterKind == kDatabaseAdapter; }
  // The data is read by an external parser or written by an external serializer.
  bool hasExternalAdapter() const { return adapterKind == 32 || (adapterKind >= 190 && adapterKind <= 200); }
};

// Record 0 is the executable map; the others are functional maps.
struct MAPREC {
  static constexpr size_t kSize = 16;
  static MAPREC Decode(std::span<const uint8_t, kSize> record);

  PoolId nameId = 0;
  uint16_t firstRP = 0;
  uint16_t inputCount = 0;
  uint16_t firstCard = 0;
  uint16_t outputCount = 0;
  uint16_t firstOutput = 0;
};

enum class CompFlag : uint8_t {
  Restart = 0x01,     // RESTART resumes here
  Identifier = 0x02,  // once its minimum is met, the group is known to exist
  Sized = 0x04,       // its value is the size of what follows in the group
  SizeIncludesSelf = 0x08,
  KnownByInitiator = 0x10,
};

struct COMP {
  static constexpr size_t kSize = 16;
  static COMP Decode(std::span<const uint8_t, kSize> record);

  TypeId type = 0;
  PoolId ruleId = 0;
  Flags<CompFlag> flags;
  uint8_t byNameDepth = 0;  // the ancestors named in an object's qualified name
  uint32_t minOccurs = 0;
  uint32_t maxOccurs = 0;  // 0 for any number
};

}  // namespace nexapi
