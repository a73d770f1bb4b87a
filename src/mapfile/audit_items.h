// What the audit log lists: the audit items of a compiled map and the type paths that they name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "mapfile/compiled_map.h"

namespace nexapi {

// One audit item, in map order.
struct AUDITITEM {
  uint16_t wPath = 0;  // the unit of the item's entry in the audit-path pool, from 0
  uint8_t byKind = 0;  // which lines the instances get (AuditKind in the low four bits)
  uint8_t byDetail = 0;
};

// The low four bits of AUDITITEM::byKind.
enum class AuditKind : uint8_t { Every = 1, Warnings = 2, Errors = 4, Count = 8 };

// One step of an audited type path.
struct AuditPathStep {
  enum class Kind : uint8_t {
    Plain,     // at the level below the step before
    AnyDepth,  // this step and those after it may lie at any depth
    Marker,    // has no level of its own, and may carry an occurrence number
  };
  TypeId type = 0;
  Kind kind = Kind::Plain;
  bool hasIndex = false;  // an occurrence number was given; the search looks at every occurrence anyway
  uint16_t index = 0;
};

// An entry of the audit-path pool.
struct AuditPath {
  uint16_t card = 0;                 // among the cards of the executable map, from 0
  std::vector<AuditPathStep> steps;  // outermost first; none for the card's root object
  uint16_t lastWord = 0;             // the innermost type; the card for a root path
  std::string_view text;             // shown in the object and count lines
  bool isRoot() const { return steps.empty(); }
};

size_t AuditItemCount(const CompiledMap& map);
AUDITITEM GetAuditItem(const CompiledMap& map, size_t index);

// None for an entry that does not lie in the pool or does not decode.
std::optional<AuditPath> ReadAuditPath(const CompiledMap& map, uint16_t unit);

// Refuses a map whose audit items name a path, card or type that is not there.
void CheckAuditItems(const CompiledMap& map);

}  // namespace nexapi
