// What the timing programs share: a clock, and a check that a run gave what it must before its time counts.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/run_map.h"

namespace nexapi::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Ends the program unless the run has the code and writes the outputs, in the order of the output cards.
inline void Expect(const test::RunResult& result, uint16_t code, const std::vector<std::string>& outputs,
                   const char* job) {
  bool same = result.code == code && result.outputs.size() == outputs.size();
  for (size_t i = 0; same && i < outputs.size(); ++i) same = result.output(i) == outputs[i];
  if (same) return;
  std::fprintf(stderr, "%s: the run gave code %u (%s), not %u, or other output\n", job, result.code,
               result.failText.c_str(), code);
  for (size_t i = 0; i < result.outputs.size() && i < outputs.size(); ++i) {
    const std::string& got = result.output(i);
    size_t at = 0;
    while (at < got.size() && at < outputs[i].size() && got[at] == outputs[i][at]) ++at;
    if (at == got.size() && at == outputs[i].size()) continue;
    const size_t from = at > 40 ? at - 40 : 0;
    std::fprintf(stderr, "output %zu differs at byte %zu:\n  got  [%s]\n  want [%s]\n", i, at,
                 got.substr(from, 80).c_str(), outputs[i].substr(from, 80).c_str());
  }
  std::exit(1);
}

// The number after a program's name, or `otherwise`; --smoke gives `smoke`.
inline double Argument(int argc, char** argv, double otherwise, double smoke) {
  if (argc < 2) return otherwise;
  if (std::string(argv[1]) == "--smoke") return smoke;
  const double value = std::atof(argv[1]);
  if (value <= 0) {
    std::fprintf(stderr, "usage: %s [--smoke | size]\n", argv[0]);
    std::exit(2);
  }
  return value;
}

}  // namespace nexapi::bench
