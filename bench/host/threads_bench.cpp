// Runs the order map on one row on one thread, then on eight threads at once, each with an instance of its
// own of the one loaded map, and prints the runs a second of both and their ratio. Each is the better of two
// tries, which spares the figure most of what other work on the machine takes from it:
//
//   threads_bench [--smoke | runs for each thread]
//   threads threads=8 runs=20000 one_thread=52000 eight_threads=380000 ratio=7.31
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

class Crew {
 public:
  Crew(const OneRow& loader, int size) : start_(size + 1), finish_(size + 1) {
    for (int i = 0; i < size; ++i) threads_.emplace_back([this, &loader] { Work(loader); });
    finish_.arrive_and_wait();
  }
  ~Crew() {
    stop_ = true;
    start_.arrive_and_wait();
    for (std::thread& thread : threads_) thread.join();
  }

  // Every thread runs its instance `runs` times.
  double RunsPerSecond(uint64_t runs) {
    runs_ = runs;
    const Clock::time_point start = Clock::now();
    start_.arrive_and_wait();
    finish_.arrive_and_wait();
    return static_cast<double>(runs) * static_cast<double>(threads_.size()) / SecondsSince(start);
  }

 private:
  void Work(const OneRow& loader) {
    OneRow row(loader);
    finish_.arrive_and_wait();
    while (true) {
      start_.arrive_and_wait();
      if (stop_) return;
      row.Run(runs_);
      finish_.arrive_and_wait();
    }
  }

  std::barrier<> start_;
  std::barrier<> finish_;
  std::vector<std::thread> threads_;
  std::atomic<uint64_t> runs_ = 0;
  std::atomic<bool> stop_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  constexpr int kThreads = 8;
  const auto runs = static_cast<uint64_t>(Argument(argc, argv, 20000, 200));
  OneRow loader;
  const auto oneThread = [&loader, runs] {
    const Clock::time_point start = Clock::now();
    loader.Run(runs);
    return static_cast<double>(runs) / SecondsSince(start);
  };
  const double alone = std::max(oneThread(), oneThread());
  double together = 0;
  {
    Crew crew(loader, kThreads);
    together = std::max(crew.RunsPerSecond(runs), crew.RunsPerSecond(runs));
  }
  std::printf("threads threads=%d runs=%llu one_thread=%.0f eight_threads=%.0f ratio=%.2f\n", kThreads,
              static_cast<unsigned long long>(runs), alone, together, together / alone);
}
