// The check, after every card and every pass, that nothing was left locked.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

struct LeftoverMessages {
  Trace lockedPage;
  Trace lockedWindow;
  Trace tooFewWindows;
};

inline constexpr LeftoverMessages kAfterValidation = {
    Trace::WorkPageLockedValidating, Trace::DataPageLockedValidating, Trace::TooFewDataPagesValidating};
inline constexpr LeftoverMessages kAfterMapping = {Trace::WorkPageLockedMapping, Trace::DataPageLockedMapping,
                                                   Trace::TooFewDataPagesMapping};
inline constexpr LeftoverMessages kAfterAudit = {Trace::WorkPageLockedAuditing, Trace::DataPageLockedAuditing,
                                                 Trace::TooFewDataPagesAuditing};

// Writes what the storage has found to the trace file. ResourcesHeld when there were locks.
inline RunCode ReportLeftovers(IS& is, const Leftovers& leftovers, const LeftoverMessages& messages) {
  for (const uint32_t locks : leftovers.pageLocks) WriteSummary(is, messages.lockedPage, locks);
  for (const uint32_t locks : leftovers.windowLocks) WriteSummary(is, messages.lockedWindow, locks);
  if (leftovers.windowsOverBudget != 0) {
    WriteSummary(is, messages.tooFewWindows, static_cast<uint32_t>(leftovers.windowsOverBudget));
  }
  return leftovers.anyLocks() ? RunCode::ResourcesHeld : RunCode::Ok;
}

}  // namespace nexapi
