#include "external/run_level.h"

namespace nexapi {
namespace {

thread_local uint16_t threadRunLevel = 0;

}  // namespace

uint16_t ThreadRunLevel() { return threadRunLevel; }

RunLevelRaise::RunLevelRaise(IS& is) : is_(is) {
  ++threadRunLevel;
  ++is_.rules.wRunDepth;
}

RunLevelRaise::~RunLevelRaise() {
  --threadRunLevel;
  --is_.rules.wRunDepth;
}

}  // namespace nexapi
