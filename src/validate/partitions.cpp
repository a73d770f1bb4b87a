// A partitioned type is whichever of its partitions the data match first. Each trial that fails is taken
// back whole, so that the next one starts from the same state.
#include "validate/partitions.h"

#include <vector>

#include "validate/level_syntax.h"
#include "validate/levels.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

bool ItemNeedsContent(const TypeRec& item, bool inFixedGroup) {
  if (item.minSize != 0) return true;
  if (!item.isPadded() || item.maxSize == 0) return false;
  return !item.padFlags.Has(Pad::OnlyInFixedGroup) || inFixedGroup;
}

bool HasSyntaxOfItsOwn(const TypeRec& type) {
  return type.isPartitioned() || type.initiator || type.terminator;
}

// The levels that the question would open for nested groups are never fixed groups, so conditional pads of
// the items inside them do not count; a type met again needs nothing more than it did the first time.
class ContentQuestion {
 public:
  explicit ContentQuestion(IS& is) : is_(is), open_(is.map().types.size(), false) {}

  bool Ask(const TypeRec& type) {
    if (HasSyntaxOfItsOwn(type)) return true;
    if (!type.hasComponents()) {
      return ItemNeedsContent(type, is_.parser.levels.top().byFlags.Has(LevelFlag::FixedGroup));
    }
    return GroupNeedsContent(type);
  }

 private:
  bool GroupNeedsContent(const TypeRec& group) {
    if (group.id >= open_.size() || open_[group.id]) return false;
    open_[group.id] = true;
    is_.stack.Check(Allocation::LevelStack);
    for (const COMP& comp : is_.ComponentsOf(group)) {
      if (comp.minOccurs == 0) continue;
      const TypeRec& type = is_.type(comp.type);
      if (HasSyntaxOfItsOwn(type)) return true;
      if (!type.hasComponents() ? ItemNeedsContent(type, false) : GroupNeedsContent(type)) return true;
    }
    return false;
  }

  IS& is_;
  std::vector<bool> open_;
};

}  // namespace

bool TestPartition(IS& is, const TypeRec& partitioned, PartitionTrial trial, ParseFlags sizeFlags) {
  if (trial == PartitionTrial::CloseLevelFirst && partitioned.hasComponents()) PopLS(is, Closing::Discard);
  is.parser.levels.top().byFlags.Set(LevelFlag::PartitionTrial);
  DS& ds = *is.lpCurDS;
  size_t steps = 0;
  for (TypeId id = partitioned.firstPartition; id != 0 && ++steps <= is.map().types.size();
       id = is.type(id).nextPartition) {
    const bool invalidSeen = is.parser.byInvalidSeen;
    const SyntaxMark mark = MarkSyntax(is);
    const bool atEnd = ds.endSeen() && is.parser.levels.top().dwOffset >= ds.dwDataSize;
    ds.byFlags.Assign(DSFlag::EndInPartition, atEnd);

    const TypeRec& partition = is.type(id);
    if (ValidateInput(is, partition, sizeFlags) == Outcome::Found) {
      SetTypeFound(is, partition);
      return true;
    }
    if (is.failed()) return false;
    is.parser.byInvalidSeen = invalidSeen;
    LS& top = is.parser.levels.top();
    top.wTermLen = top.wInitLen = top.dwLength = 0;
    top.byStatus = {};
    RollBackSyntax(is, mark);
  }
  return false;
}

bool AnyRequiredContent(IS& is, const TypeRec& type) { return ContentQuestion(is).Ask(type); }

}  // namespace nexapi
