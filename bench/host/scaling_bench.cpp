// Runs a job at n rows and at 10 n, and prints the times and their ratio: near 10 where the cost grows with
// the data alone. Each time is the best of two runs, which spares the figure most of what other work on the
// machine takes from it.
//
//   scaling_bench <orders | selection> [--smoke | n]
//   scaling job=orders rows=100000 seconds=1.10 rows10=1000000 seconds10=11.60 ratio=10.55
//
// orders: the order map with a rule on every row, its index, a total, the large orders, a reference to the
// last line written and the audit log. selection: the keys sorted, without repeats, and looked up in a table.
#include <algorithm>
#include <cstring>

#include "jobs.h"
#include "timing.h"

using namespace nexapi;
using namespace nexapi::bench;

namespace {

// The seconds of one run of the job at that size, checked against what it must write.
double TimeOrders(uint64_t rows) {
  const Orders orders = MakeOrders(rows);
  test::MapRunner runner(BusyOrderMap(), {.audit = true});
  const Clock::time_point start = Clock::now();
  const test::RunResult result = runner.Run({orders.input});
  const double seconds = SecondsSince(start);
  Expect(result, NEX_OK, {orders.indexed, orders.summary}, "scaling orders");
  if (result.audit.empty()) Expect(result, NEX_OK, {"an audit log"}, "scaling orders");
  return seconds;
}

double TimeSelection(uint64_t rows) {
  const Selection selection = MakeSelection(rows);
  test::MapRunner runner(SelectionMap());
  const Clock::time_point start = Clock::now();
  const test::RunResult result = runner.Run({selection.keys, selection.table});
  const double seconds = SecondsSince(start);
  Expect(result, NEX_OK, {selection.sorted, selection.unique, selection.found}, "scaling selection");
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const bool orders = argc >= 2 && std::strcmp(argv[1], "orders") == 0;
  if (argc < 2 || (!orders && std::strcmp(argv[1], "selection") != 0)) {
    std::fprintf(stderr, "usage: %s <orders | selection> [--smoke | n]\n", argv[0]);
    return 2;
  }
  const auto rows = static_cast<uint64_t>(Argument(argc - 1, argv + 1, 100000, 200));
  double (*time)(uint64_t) = orders ? TimeOrders : TimeSelection;
  const auto best = [time](uint64_t size) { return std::min(time(size), time(size)); };
  time(rows);  // once to warm the caches and the allocator
  const double small = best(rows);
  const double large = best(rows * 10);
  std::printf("scaling job=%s rows=%llu seconds=%.3f rows10=%llu seconds10=%.3f ratio=%.2f\n", argv[1],
              static_cast<unsigned long long>(rows), small, static_cast<unsigned long long>(rows * 10), large,
              large / small);
}
