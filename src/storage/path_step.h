// Finding the occurrences of one step of a rule's path of types among the recorded items of a card.
//
// A rule refers to objects by a path of types, and each step of the path stands on one occurrence at a time.
// These searches give the step its first, its last or its n-th occurrence, either inside the occurrence that
// the step's parent stands on or anywhere in the card. An occurrence must be valid, unless the step counts
// invalid ones too, and must lie where the step says: directly in its parent, or with nothing invalid between
// it and its parent. The results are handles; no item stays pinned.
#pragma once

#include <cstdint>
#include <span>

#include "base/flags.h"
#include "mapfile/type_record.h"
#include "storage/data_item.h"
#include "storage/data_source.h"

namespace nexapi {

enum class StepFlag : uint8_t {
  UnderCard = 0x01,      // the step's parent is the card itself
  Previous = 0x02,       // the step stands one occurrence behind another of its type
  Direct = 0x04,         // the step must be a component of its parent, not something deeper
  CountsInvalid = 0x40,  // invalid and absent objects are occurrences too, for the rules that inspect errors
};

struct PathStep {
  TypeId type = 0;
  Flags<StepFlag> flags;
  // Unless the parent is the card: the parent step's type, and the occurrence it stands on (none if none).
  TypeId parentType = 0;
  DIADDR parentItem;
};

// A group of an output that is being built and is not finished yet.
struct OpenGroup {
  TypeId type = 0;
  uint32_t offset = 0;  // where its data begins
};

// The card whose items are searched, and where the run stands.
struct StepCard {
  DS& ds;
  std::span<const TypeRec> types;  // of the map, by number
  TypeId rootType = 0;
  DIADDR root;  // the object that spans the card, once the card is complete
  // The card's whole data.
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  bool building = false;                  // output cards are being built
  uint32_t levelStart = 0;                // while a card is validated: where the current level began
  std::span<const OpenGroup> openGroups;  // of the output builder, outermost first

  bool isInput() const { return ds.source().input; }
};

// Which occurrence a search asks for: the first, the last, or with n >= 2 the (n - 1)-th.
inline constexpr uint16_t kFirstOccurrence = 0;
inline constexpr uint16_t kLastOccurrence = 1;

// An occurrence in the card. Once the card's root item is known, among the items inside it; before that,
// among those that start from `lo` and before `hi` (0 for no limit).
DIADDR GetFirstDI(const StepCard& card, uint32_t lo, uint32_t hi, uint16_t which, const PathStep& step);

// An occurrence inside a container. The record may stand for an object that no page holds, marked
// StatusBit::Unrecorded, and is then searched by its offsets; otherwise `address` is its handle. The last
// occurrence is looked for no lower than the container's start, nor while a card is validated than the
// current level's, and a step that stands one behind gets the one before it.
DIADDR GetContainedDI(const StepCard& card, const DI& container, DIADDR address, const PathStep& step,
                      uint16_t which);

// Whether the item lies where the step says it must.
bool TestDirect(const StepCard& card, const PathStep& step, DIADDR candidate);
// Whether every object between the item and the step's parent is valid.
bool TestContainingTypes(const StepCard& card, const PathStep& step, DIADDR candidate);

}  // namespace nexapi
