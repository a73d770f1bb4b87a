/*
 * Follows a run from inside the engine's status callback, which finds its Monitor through the
 * host's context. Each call records the current card, prints the text if there is one, redraws the
 * progress line when that is due, and answers whether to go on. The signal handler does no more
 * than set a flag, so Ctrl-C takes effect at the next callback.
 */
#include "host/nexrun/monitor.h"

#include <csignal>
#include <cstdio>
#include <string_view>

#include <unistd.h>

namespace nexrun {
namespace {

constexpr std::chrono::seconds kQuietStart(1);
constexpr std::chrono::milliseconds kProgressInterval(200);
constexpr char kEraseLine[] = "\r\033[K";

volatile std::sig_atomic_t interrupted = 0;

void CatchFirstInterrupt() {
  struct sigaction action {};
  action.sa_handler = [](int) { interrupted = 1; };
  // The first signal puts the default action back, which is what lets a second Ctrl-C end the
  // program even if no callback comes.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, nullptr);
}

}  // namespace

Monitor::Monitor(filehost::FileHost& host)
    : onTerminal_(isatty(STDERR_FILENO) != 0), nextProgress_(Clock::now() + kQuietStart) {
  host.context = this;
  CatchFirstInterrupt();
}

int32_t Monitor::OnStatus(void* host, const char* text, const RUNSTATUS* status) {
  Monitor& monitor = *static_cast<Monitor*>(static_cast<filehost::FileHost*>(host)->context);
  const bool validating = status->dwPhase == NEX_PHASE_VALIDATING;
  monitor.currentCard_ = {validating, validating ? status->dwInCard : status->dwOutCard};
  if (text != nullptr) monitor.Tell(text);
  if (monitor.onTerminal_) monitor.ShowProgress(*status);
  // 0 asks the engine to cancel the run.
  return interrupted != 0 ? 0 : 1;
}

void Monitor::Tell(const char* text) {
  // A blank text only asks for the last one to be taken off the screen.
  if (std::string_view(text).find_first_not_of(' ') == std::string_view::npos) return;
  // Text and progress share standard error. Without this the text would be appended to the
  // progress line.
  EraseProgress();
  std::fprintf(stderr, "%s\n", text);
}

void Monitor::ShowProgress(const RUNSTATUS& status) {
  const Clock::time_point now = Clock::now();
  if (now < nextProgress_) return;
  // Counted from this drawing, so the line changes at most five times a second however often the
  // engine calls.
  nextProgress_ = now + kProgressInterval;
  showsProgress_ = true;
  if (currentCard_.isInput) {
    std::fprintf(stderr, "%sValidating input %u of %u: %u objects", kEraseLine, status.dwInCard,
                 status.dwInputs, status.dwValidated);
  } else {
    std::fprintf(stderr, "%sBuilding output %u of %u: %u objects", kEraseLine, status.dwOutCard,
                 status.dwOutputs, status.dwBuilt);
  }
}

void Monitor::EraseProgress() {
  if (showsProgress_) std::fputs(kEraseLine, stderr);
  showsProgress_ = false;
}

}  // namespace nexrun
