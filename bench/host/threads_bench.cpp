// Runs the order map on one row on one thread, then on eight threads at once, each with an instance of its
// own of the one loaded map, and prints the runs a second of both and their ratio. Each is the better of two
// tries, which spares the figure most of what other work on the machine takes from it:
//
//   threads_bench [--smoke | runs for each thread]
//   threads threads=8 runs=20000 one_thread=52000 eight_threads=380000 ratio=7.31
#include <algorithm>
#include <latch>
#include <memory>
#include <thread>

#include "one_row.h"

using namespace nexapi::bench;

int main(int argc, char** argv) {
  constexpr int kThreads = 8;
  const auto runs = static_cast<uint64_t>(Argument(argc, argv, 20000, 200));
  // The first loads the map, and goes after the others.
  std::vector<std::unique_ptr<OneRow>> instances;
  instances.push_back(std::make_unique<OneRow>());
  for (int i = 1; i < kThreads; ++i) instances.push_back(std::make_unique<OneRow>(*instances[0]));

  const auto oneThread = [&instances, runs] {
    const Clock::time_point start = Clock::now();
    instances[0]->Run(runs);
    return static_cast<double>(runs) / SecondsSince(start);
  };
  const auto allThreads = [&instances, runs] {
    std::latch ready(kThreads + 1);
    std::vector<std::thread> threads;
    for (auto& instance : instances) {
      threads.emplace_back([&ready, &instance, runs] {
        ready.arrive_and_wait();
        instance->Run(runs);
      });
    }
    ready.arrive_and_wait();
    const Clock::time_point start = Clock::now();
    for (std::thread& thread : threads) thread.join();
    return static_cast<double>(runs) * kThreads / SecondsSince(start);
  };
  const double alone = std::max(oneThread(), oneThread());
  const double together = std::max(allThreads(), allThreads());

  for (auto& instance : instances) instance->Check();
  while (!instances.empty()) instances.pop_back();
  std::printf("threads threads=%d runs=%llu one_thread=%.0f eight_threads=%.0f ratio=%.2f\n", kThreads,
              static_cast<unsigned long long>(runs), alone, together, together / alone);
}
