// Runs the order map on one row on one thread, then on eight threads at once, each with an instance of its
// own of the one loaded map, and prints the runs a second of both and their ratio:
//
//   threads_bench [--smoke | seconds for each try]
//   threads threads=8 tries=5 seconds=0.30 one_thread=52000 eight_threads=380000 ratio=7.31
//
// Each figure is the best of five tries of a fixed time, which spares it most of what other work on the
// machine takes from it. The eight threads run until the time is up rather than for a number of runs, so
// that a thread that the machine holds back for a moment costs the try its own runs, not the others' time
// spent waiting for it.
//
// Each of the eight threads makes its instance and keeps it for every try, as a host that runs a map on
// several threads would.
#include <algorithm>
#include <atomic>
#include <barrier>
#include <memory>
#include <thread>

#include "one_row.h"
#include "timing.h"

using namespace nexapi::bench;

namespace {

constexpr int kThreads = 8;
constexpr int kTries = 5;
// Runs between two looks at the clock or at the signal to stop.
constexpr uint64_t kBatch = 10;

double OneThreadRunsPerSecond(OneRow& row, double seconds) {
  uint64_t runs = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    row.Run(kBatch);
    runs += kBatch;
    elapsed = SecondsSince(start);
  } while (elapsed < seconds);
  return static_cast<double>(runs) / elapsed;
}

class Crew {
 public:
  Crew(const OneRow& loader, int size) : start_(size + 1), finish_(size + 1), runs_(size) {
    for (int i = 0; i < size; ++i) threads_.emplace_back([this, &loader, i] { Work(loader, runs_[i]); });
    finish_.arrive_and_wait();
  }
  ~Crew() {
    quit_ = true;
    start_.arrive_and_wait();
    for (std::thread& thread : threads_) thread.join();
  }

  // Every thread runs its instance until `seconds` have passed and the batch in hand is done.
  double RunsPerSecond(double seconds) {
    stop_ = false;
    const Clock::time_point start = Clock::now();
    start_.arrive_and_wait();
    std::this_thread::sleep_until(start + std::chrono::duration<double>(seconds));
    stop_ = true;
    finish_.arrive_and_wait();
    const double elapsed = SecondsSince(start);
    uint64_t runs = 0;
    for (const Counter& counter : runs_) runs += counter.runs;
    return static_cast<double>(runs) / elapsed;
  }

 private:
  // Each on a cache line of its own, so that the threads' counting does not slow one another.
  struct alignas(64) Counter {
    uint64_t runs = 0;
  };

  void Work(const OneRow& loader, Counter& counter) {
    OneRow row(loader);
    finish_.arrive_and_wait();
    while (true) {
      start_.arrive_and_wait();
      if (quit_) return;
      counter.runs = 0;
      do {
        row.Run(kBatch);
        counter.runs += kBatch;
      } while (!stop_.load(std::memory_order_relaxed));
      finish_.arrive_and_wait();
    }
  }

  std::barrier<> start_;
  std::barrier<> finish_;
  std::vector<Counter> runs_;
  std::vector<std::thread> threads_;
  // Read by every thread after every batch, and written only at the ends of a try.
  alignas(64) std::atomic<bool> stop_ = false;
  std::atomic<bool> quit_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const double seconds = Argument(argc, argv, 0.3, 0.02);
  OneRow loader;
  double alone = 0;
  for (int i = 0; i < kTries; ++i) alone = std::max(alone, OneThreadRunsPerSecond(loader, seconds));
  double together = 0;
  {
    Crew crew(loader, kThreads);
    for (int i = 0; i < kTries; ++i) together = std::max(together, crew.RunsPerSecond(seconds));
  }
  std::printf("threads threads=%d tries=%d seconds=%.2f one_thread=%.0f eight_threads=%.0f ratio=%.2f\n",
              kThreads, kTries, seconds, alone, together, together / alone);
}
