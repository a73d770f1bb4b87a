// The lines of the audit log. Columns count from the newline that begins a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "storage/data_item.h"

namespace nexapi {

// Where names and data begin on their lines.
inline constexpr size_t kAuditNameColumn = 70;
// Follows each type of a partition chain, in front of the name of what the partition stands for.
inline constexpr std::string_view kPartitionSeparator = "&lt;&gt;";

// How an object's status is shown: a letter (V, W or E) and a number of two digits.
struct AuditStatus {
  char letter = 'V';
  uint8_t number = 0;
};

// Without `exactSizes`, too short and too long show as a wrong size.
AuditStatus AuditStatusOf(ObjectStatus status, bool exactSizes);

// "<" and ">" as the entities of markup; everything else as it is.
std::string EscapeAngles(std::string_view text);

std::string ObjectLine(uint32_t index, uint32_t level, uint32_t size, AuditStatus status,
                       std::string_view name);
std::string CountLine(uint32_t total, uint32_t level, std::string_view text);

enum class DataForm : uint8_t {
  Text,
  Hex,           // of binary items: the first 16 bytes
  Unidentified,  // data that the parser could not place
};
std::string DataLine(DataForm form, ByteView bytes);
// A user message, of which the first 32 characters are shown as they are.
std::string UserLine(std::string_view text);

}  // namespace nexapi
