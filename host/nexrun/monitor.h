#pragma once

#include <chrono>

#include "host/file_host.h"

namespace nexrun {

// The card that the engine is working on.
struct CurrentCard {
  bool isInput = true;
  size_t number = 0;  // from 1; 0 before the first
};

// Watches a run through the status callback: passes its texts on, shows its progress on a terminal once it
// has taken a second, and cancels it after Ctrl-C. A second Ctrl-C ends the program at once.
class Monitor {
 public:
  // Becomes the host's context.
  explicit Monitor(filehost::FileHost& host);
  ~Monitor() { EraseProgress(); }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  static int32_t OnStatus(void* host, const char* text, const RUNSTATUS* status);

  CurrentCard currentCard() const { return currentCard_; }

 private:
  using Clock = std::chrono::steady_clock;

  void Tell(const char* text);
  void ShowProgress(const RUNSTATUS& status);
  void EraseProgress();

  CurrentCard currentCard_;
  bool onTerminal_;
  bool showsProgress_ = false;
  Clock::time_point nextProgress_;
};

}  // namespace nexrun
