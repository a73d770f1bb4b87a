// Runs the order map on one row, again and again on one instance, for some seconds, and prints how many runs
// a second that made over the whole run (mean) and in the best tenth of it (best_tenth), the figure least
// disturbed by other work on the machine:
//
//   repeat_bench [--smoke | seconds]
//   repeat runs=170000 seconds=3.00 mean=56666 best_tenth=58100
#include <algorithm>

#include "one_row.h"
#include "timing.h"

using namespace nexapi::bench;

int main(int argc, char** argv) {
  const double budget = Argument(argc, argv, 3.0, 0.2);
  OneRow oneRow;
  uint64_t runs = 0;
  double best = 0;
  const Clock::time_point start = Clock::now();
  double seconds = 0;
  do {
    const Clock::time_point tenth = Clock::now();
    uint64_t inTenth = 0;
    for (; inTenth == 0 || SecondsSince(tenth) < budget / 10; inTenth += 100) oneRow.Run(100);
    best = std::max(best, static_cast<double>(inTenth) / SecondsSince(tenth));
    runs += inTenth;
    seconds = SecondsSince(start);
  } while (seconds < budget);
  oneRow.Check();

  std::printf("repeat runs=%llu seconds=%.2f mean=%.0f best_tenth=%.0f\n",
              static_cast<unsigned long long>(runs), seconds, static_cast<double>(runs) / seconds, best);
}
