// Finding the instances of an audited type path among a card's data items, one after the other.
//
// A path becomes a chain of steps, outermost first. Each step remembers its current item and how many items
// of its type it has visited inside the current item of the step before, so that the listing resumes every
// path where it stopped and walks a card's items once per path.
#pragma once

#include <cstdint>
#include <vector>

#include "mapfile/audit_items.h"
#include "runtime/instance.h"
#include "storage/item_ref.h"

namespace nexapi {

enum class AuditStepFlag : uint8_t {
  Numbered = 0x02,  // an occurrence number came with the step
  AllOccurrences = 0x04,
  FirstOfPath = 0x40,
  LastOfPath = 0x80,
};

struct AUDITSTEP {
  TypeId wType = 0;
  Flags<AuditStepFlag> byFlags;
  uint8_t byLevel = 0;  // that the last step's items must have; 0 for any
  uint16_t wIndex = 0;  // kept with the step, though every occurrence is searched
  DIADDR diCur;         // none before the first search and once exhausted
  uint32_t dwCount = 0;
};

inline constexpr uint32_t kNoInstance = 0xFFFFFFFF;

// One audited path of the card being listed, and where its current instance lies.
struct AUDITENT {
  const AuditPath* lpPath = nullptr;
  uint32_t dwOffset = kNoInstance;
  uint32_t dwLength = kNoInstance;
  uint16_t wFirstStep = 0;  // from 1; 0 until the steps are made, and for a root path
  uint8_t byKind = 0;
  uint8_t byDetail = 0;

  bool exhausted() const { return dwLength == kNoInstance; }
  void Exhaust() { dwOffset = dwLength = kNoInstance; }
};

class AuditSearch {
 public:
  explicit AuditSearch(IS& is) : is_(is) {}

  // The steps of the paths of the card before are forgotten.
  void BeginCard() { steps_.clear(); }

  // Moves the entry to the next instance of its path, or exhausts it.
  void GetAuditInstance(AUDITENT& entry);
  // Whether the current instance is the last of its type inside the object that holds it.
  bool TestCountLast(const AUDITENT& entry);

  // The step whose items are the instances; none for a root path.
  const AUDITSTEP* LastStep(const AUDITENT& entry) const;

  // Whether the item passes the step's level test, if a step is given, and the entry's filter.
  static bool IsAppropriate(const AUDITENT& entry, const AUDITSTEP* step, const DI& item);

 private:
  void MakeSteps(const Card& card, AUDITENT& entry);
  bool GetAppropriateInstance(DS& ds, AUDITENT& entry, uint16_t step);
  bool Advance(AUDITENT& entry, AUDITSTEP& step, ItemRef item, DIADDR bound);
  bool Descend(DS& ds, AUDITENT& entry, uint16_t step, DIADDR bound);
  DIADDR BoundOf(uint16_t step) const;
  bool IsAncestor(TypeId ancestor, TypeId type) const;

  IS& is_;
  std::vector<AUDITSTEP> steps_;
};

}  // namespace nexapi
