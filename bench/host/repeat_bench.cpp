// Runs the order map on one row, again and again on one instance, for some seconds, and prints how many runs
// a second that made:
//
//   repeat_bench [--smoke | seconds]
//   repeat runs=170000 seconds=3.00 runs_per_second=56666
#include "one_row.h"

using namespace nexapi::bench;

int main(int argc, char** argv) {
  const double budget = Argument(argc, argv, 3.0, 0.2);
  OneRow oneRow;
  uint64_t runs = 0;
  const Clock::time_point start = Clock::now();
  double seconds = 0;
  do {
    oneRow.Run(100);
    runs += 100;
    seconds = SecondsSince(start);
  } while (seconds < budget);
  oneRow.Check();

  std::printf("repeat runs=%llu seconds=%.2f runs_per_second=%.0f\n", static_cast<unsigned long long>(runs),
              seconds, static_cast<double>(runs) / seconds);
}
