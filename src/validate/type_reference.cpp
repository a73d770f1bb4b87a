#include "validate/type_reference.h"

#include <algorithm>
#include <utility>

#include "storage/navigation.h"

namespace nexapi {
namespace {

// Goes along a path, holding the object found so far and the one it was found in.
class PathWalk {
 public:
  PathWalk(IS& is, DS& ds)
      : is_(is),
        ds_(ds),
        top_(is.parser.levels.top()),
        level_(ItemLevel(is.parser.levels.depth(), Allocation::LevelStack, sizeof(LS))) {}

  template <typename Words>
  DIADDR Run(Words words) {
    while (!words.done()) {
      if (!Step(words)) return {};
    }
    return current_.address();
  }

 private:
  template <typename Words>
  bool Step(Words& words) {
    const uint16_t word = words.Next();
    switch (static_cast<PathMarker>(word)) {
      case PathMarker::AnyOccurrence:
        return true;
      case PathMarker::PreviousValid:
        return Previous();
      case PathMarker::FirstValid:
        return Occurrence(1);
      case PathMarker::NthOccurrence:
        return Occurrence(words.Next());
      case PathMarker::AnyLevel:
        return Type(words.Next(), false);
      default:
        return Type(word, true);
    }
  }

  // The last object of the type inside the current one, or for the first type of the path in the top level.
  bool Type(TypeId type, bool atLevel) {
    container_.Release();
    if (!ds_.items.lastDI(type)) return false;
    if (current_) return TypeInside(type, atLevel);

    current_ = GethpDI(ds_, ds_.items.lastDI(type));
    // The value of a syntax item serves wherever it was found.
    if (is_.type(type).isSyntaxItem()) return true;
    if (current_->dwOffset < top_.dwStartOffset) return false;
    return !atLevel || BackToLevel(top_.dwStartOffset);
  }

  bool TypeInside(TypeId type, bool atLevel) {
    container_ = std::move(current_);
    current_ = GetLastContainedDI(container_, type);
    if (!current_) return false;
    if (!atLevel) return true;
    // A partition lies at the level of the object that it partitions.
    const bool partition =
        is_.type(type).parent == container_->wType && is_.map().HasPartitionedParent(is_.type(type));
    const uint32_t level = container_->byLevel + (partition ? 0u : 1u);
    if (level > UINT8_MAX) return false;  // nothing is recorded below the deepest level
    level_ = static_cast<uint8_t>(level);
    return BackToLevel(std::max(top_.dwStartOffset, container_->dwOffset));
  }

  // Steps back to the nearest object of the type at the level, not below the offset.
  bool BackToLevel(uint32_t lowestOffset) {
    while (current_ && current_->byLevel != level_)
      current_ = GetPreviousDI(std::move(current_), lowestOffset);
    return bool(current_);
  }

  uint32_t LowestOffset() const { return container_ ? container_->dwOffset : top_.dwStartOffset; }

  // The previous valid occurrence; the current one stays when there is none.
  bool Previous() {
    if (!current_) return false;
    const uint32_t lowest = LowestOffset();
    ItemRef earlier = GetPreviousDI(current_.Clone(), lowest);
    while (earlier && earlier->isInvalid()) earlier = GetPreviousDI(std::move(earlier), lowest);
    if (earlier) current_ = std::move(earlier);
    return true;
  }

  // The n-th valid occurrence among those recorded since the top level began, up to the current one.
  bool Occurrence(uint16_t n) {
    if (!current_ || n == 0) return false;
    const EarlierOccurrences& earlier = CountEarlier(container_ ? container_->dwOffset : 0);
    const uint32_t count = earlier.count + 1;
    const DIADDR first = earlier.count != 0 ? earlier.first : current_.address();
    if (n > count) return false;
    current_.Release();
    ItemRef item = GethpDI(ds_, first);
    for (uint16_t valid = 1; item && valid < n;) {
      item = GetNextDI(std::move(item));
      if (item && !item->isInvalid()) ++valid;
    }
    current_ = std::move(item);
    return bool(current_);
  }

  // The valid occurrences before the current one, back to the level's first item or to one that starts below
  // `lowest`. Where the last count was made in the same level from an earlier occurrence, the walk back stops
  // there and adds to it.
  const EarlierOccurrences& CountEarlier(uint32_t lowest) {
    EarlierOccurrences& last = CountOf(current_->wType);
    const bool goesOn = last.items == &ds_.items && last.revision == ds_.items.revision() &&
                        last.levelStart == top_.dwStartDI && last.lowestOffset == lowest && last.from &&
                        last.from <= current_.address();
    if (goesOn && last.from == current_.address()) return last;
    uint32_t count = 0;
    DIADDR first;
    bool joined = false;
    for (ItemRef earlier = GetPreviousDI(current_.Clone(), lowest);
         earlier && earlier.address() >= top_.dwStartDI;
         earlier = GetPreviousDI(std::move(earlier), lowest)) {
      if (goesOn && earlier.address() == last.from) {
        joined = true;
        break;
      }
      if (earlier->isInvalid()) continue;
      ++count;
      first = earlier.address();
    }
    if (joined) {
      if (last.fromValid) {
        ++count;
        first = last.from;
      }
      if (last.count != 0) first = last.first;
      count += last.count;
    }
    last = {.items = &ds_.items,
            .revision = ds_.items.revision(),
            .type = current_->wType,
            .levelStart = top_.dwStartDI,
            .lowestOffset = lowest,
            .from = current_.address(),
            .fromValid = !current_->isInvalid(),
            .count = count,
            .first = first};
    return last;
  }

  EarlierOccurrences& CountOf(TypeId type) {
    std::vector<EarlierOccurrences>& counts = is_.parser.earlierOccurrences;
    for (EarlierOccurrences& counted : counts) {
      if (counted.type == type) return counted;
    }
    return counts.emplace_back(EarlierOccurrences{.type = type});
  }

  IS& is_;
  DS& ds_;
  const LS& top_;
  uint8_t level_;
  ItemRef current_;
  ItemRef container_;
};

}  // namespace

DIADDR GTDDI(IS& is, DS& ds, ByteView path) { return PathWalk(is, ds).Run(PathWords(path)); }

DIADDR GTDDI(IS& is, DS& ds, std::span<const uint16_t> path) {
  return PathWalk(is, ds).Run(DecodedPathWords(path));
}

}  // namespace nexapi
