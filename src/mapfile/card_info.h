// The settings of a compiled map in the form in which the host sees them.
#pragma once

#include <optional>
#include <string>

#include "mapfile/compiled_map.h"
#include "nexapi/settings.h"

namespace nexapi {

// The record that a loaded map keeps for a card of its executable map.
CardInfo DescribeCard(const CompiledMap& map, uint16_t index);

struct CardList {
  HeapPtr<CardInfo[]> cards;
  uint16_t count = 0;
};

// Reads no more of the file than the settings need. `mapInfo` may be null. Throws MapRefused.
CardList ReadCardInfo(const HOSTIO& host, const std::string& fileName, MapInfo* mapInfo);

// The name under which a database card is opened: twelve hexadecimal digits.
struct DatabaseReference {
  PoolId entry = 0;       // in the pool of database information
  uint32_t instance = 0;  // the serial number of the instance that runs

  // The reference of a card whose command begins with the four digits of its entry.
  static std::string Format(std::string_view command, uint32_t instance);
  static std::optional<PoolId> ParseEntry(std::string_view text);
  static std::optional<DatabaseReference> Parse(std::string_view text);
};

// Copies of an entry of database information; null when there is no such entry. The second throws MapRefused.
HeapPtr<uint8_t[]> CopyDBInfo(const STRPOOL& dbInfo, PoolId entry);
HeapPtr<uint8_t[]> ReadDBInfo(const HOSTIO& host, const std::string& fileName, PoolId entry);

}  // namespace nexapi
