#include "mapping/series_results.h"

namespace nexapi {

// A block's mark is its next index when it last began to move. A block that has moved since (next index
// and mark differ) and lies before the moving one has been through its members and starts again; one after
// the moving one steps back, to yield its member once more.
NextMember ChooseNextMember(std::span<SeriesResult> blocks, bool& stepPending) {
  if (blocks.empty()) return stepPending ? NextMember::Step : NextMember::Evaluate;
  if (blocks.size() == 1) {
    stepPending = blocks.front().exhausted();
    return stepPending ? NextMember::Step : NextMember::Evaluate;
  }
  size_t moving = 0;
  while (moving < blocks.size() &&
         (blocks[moving].exhausted() || blocks[moving].nextIndex == blocks[moving].mark))
    ++moving;
  if (moving == blocks.size()) {
    stepPending = true;
    return NextMember::Step;
  }
  for (size_t i = 0; i < moving; ++i) {
    SeriesResult& block = blocks[i];
    if (block.nextIndex != block.mark) block.nextIndex = block.mark = 0;
  }
  for (size_t i = moving + 1; i < blocks.size(); ++i) {
    SeriesResult& block = blocks[i];
    if (block.nextIndex != block.mark) block.mark = --block.nextIndex;
  }
  blocks[moving].mark = blocks[moving].nextIndex;
  stepPending = false;
  return NextMember::Evaluate;
}

}  // namespace nexapi
