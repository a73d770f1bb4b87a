/*
 * Decodes the audit entries of a compiled map from big-endian bytes. An item of four bytes holds
 * the unit number of a path, and the path is read from that unit as a card, a list of steps and a
 * NUL-terminated text. CheckAuditItems runs each item through the same two readers, and requires
 * card and type numbers to lie within the map's tables.
 */
#include "mapfile/audit_items.h"

#include <cstring>

#include "base/endian.h"

namespace nexapi {
namespace {

constexpr size_t kItemSize = 4;
constexpr size_t kWordsOffset = 4;  // of the count of words that follow: the card and the type path

// Words that introduce a step.
constexpr uint16_t kAnyDepth = 0;
constexpr uint16_t kAllOccurrences = 0xFFFC;
constexpr uint16_t kNumbered = 0xFFFD;
constexpr uint16_t kFirst = 0xFFFE;  // and 0xFFFF, the occurrence numbered 0

// Decodes the words after the card word, or none when a step is cut short.
std::optional<std::vector<AuditPathStep>> DecodeSteps(const uint8_t* words, size_t count) {
  // A plain word is a whole step, while an introducing word needs a type after it: 0xFFFD, 3, 12
  // gives type 12 with index 3, and 0xFFFD, 3 alone gives none.
  std::vector<AuditPathStep> steps;
  size_t at = 0;
  const auto next = [&](uint16_t& word) {
    if (at == count) return false;
    word = LoadBE16(words + 2 * at++);
    return true;
  };
  uint16_t word = 0;
  while (next(word)) {
    AuditPathStep step;
    if (word == kAnyDepth) {
      step.kind = AuditPathStep::Kind::AnyDepth;
    } else if (word >= kAllOccurrences) {
      step.kind = AuditPathStep::Kind::Marker;
      step.hasIndex = word != kAllOccurrences;
      if (word == kNumbered && !next(step.index)) return std::nullopt;
      if (word == kFirst) step.index = 1;
    } else {
      step.type = word;
      steps.push_back(step);
      continue;
    }
    if (!next(step.type)) return std::nullopt;
    steps.push_back(step);
  }
  return steps;
}

}  // namespace

size_t AuditItemCount(const CompiledMap& map) { return map.auditItems.size() / kItemSize; }

// The index is not tested here, so it must be below AuditItemCount.
AUDITITEM GetAuditItem(const CompiledMap& map, size_t index) {
  const uint8_t* at = map.auditItems.data() + index * kItemSize;
  return {.wPath = LoadBE16(at), .byKind = at[2], .byDetail = at[3]};
}

std::optional<AuditPath> ReadAuditPath(const CompiledMap& map, uint16_t unit) {
  // Widened before the addition, so that unit 65535 gives 65536 and does not wrap to 0.
  const ByteView raw = map.auditPaths.From(uint32_t{unit} + 1);
  if (raw.size() < kWordsOffset + 4) return std::nullopt;
  const size_t words = LoadBE16(&raw[kWordsOffset]);
  const size_t textStart = kWordsOffset + 2 + 2 * words;
  // The count includes the card word, so 0 leaves no card to read. With 3 words the text starts at
  // byte 12.
  if (words == 0 || textStart >= raw.size()) return std::nullopt;
  const void* nul = std::memchr(&raw[textStart], '\0', raw.size() - textStart);
  if (!nul) return std::nullopt;

  AuditPath path;
  path.card = LoadBE16(&raw[kWordsOffset + 2]);
  std::optional<std::vector<AuditPathStep>> steps = DecodeSteps(&raw[kWordsOffset + 4], words - 1);
  if (!steps) return std::nullopt;
  path.steps = std::move(*steps);
  // With a count of 1 this is the card word itself.
  path.lastWord = LoadBE16(&raw[textStart - 2]);
  const auto textLength = static_cast<size_t>(static_cast<const uint8_t*>(nul) - &raw[textStart]);
  path.text = {reinterpret_cast<const char*>(&raw[textStart]), textLength};
  return path;
}

void CheckAuditItems(const CompiledMap& map) {
  for (size_t index = 0; index < AuditItemCount(map); ++index) {
    const std::optional<AuditPath> path = ReadAuditPath(map, GetAuditItem(map, index).wPath);
    Require(path && path->card < map.executableCardCount());
    for (const AuditPathStep& step : path->steps) Require(step.type < map.types.size());
  }
}

}  // namespace nexapi
