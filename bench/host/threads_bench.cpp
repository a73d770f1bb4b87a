// Runs the order map on one row on one thread, then on eight threads at once, each with an instance of its
// own of the one loaded map, and prints the runs a second of both and their ratio:
//
//   threads_bench [--smoke | runs for each thread]
//   threads threads=8 runs=20000 one_thread=52000 eight_threads=380000 ratio=7.31
#include <latch>
#include <memory>
#include <thread>

#include "jobs.h"
#include "timing.h"

using namespace nexapi;
using namespace nexapi::bench;

namespace {

constexpr int kThreads = 8;

void RunMany(test::MapRunner& runner, const Orders& orders, uint64_t runs) {
  for (uint64_t i = 0; i < runs; ++i) {
    if (runner.Run({orders.input}).code != NEX_OK) Expect(runner.Run({orders.input}), NEX_OK, {}, "threads");
  }
  Expect(runner.Run({orders.input}), NEX_OK, {orders.output}, "threads");
}

}  // namespace

int main(int argc, char** argv) {
  const auto runs = static_cast<uint64_t>(Argument(argc, argv, 20000, 200));
  const Orders orders = MakeOrders(1);
  const std::string compiled = OrderMap().Bytes();
  std::vector<std::unique_ptr<test::MapRunner>> runners;
  runners.push_back(std::make_unique<test::MapRunner>(compiled));
  for (int i = 1; i < kThreads; ++i)
    runners.push_back(std::make_unique<test::MapRunner>(runners[0]->map(), compiled));
  for (auto& runner : runners) Expect(runner->Run({orders.input}), NEX_OK, {orders.output}, "threads");

  Clock::time_point start = Clock::now();
  RunMany(*runners[0], orders, runs);
  const double alone = static_cast<double>(runs) / SecondsSince(start);

  std::latch ready(kThreads + 1);
  std::vector<std::thread> threads;
  for (auto& runner : runners) {
    threads.emplace_back([&ready, &runner, &orders, runs] {
      ready.arrive_and_wait();
      RunMany(*runner, orders, runs);
    });
  }
  ready.arrive_and_wait();
  start = Clock::now();
  for (std::thread& thread : threads) thread.join();
  const double together = static_cast<double>(runs) * kThreads / SecondsSince(start);

  // The instances go before the map that the first of them loaded.
  for (size_t i = runners.size(); i-- > 0;) runners[i].reset();
  std::printf("threads threads=%d runs=%llu one_thread=%.0f eight_threads=%.0f ratio=%.2f\n", kThreads,
              static_cast<unsigned long long>(runs), alone, together, together / alone);
}
