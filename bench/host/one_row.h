// The order map run on one row again and again on one instance, as a host that keeps its files in memory
// runs it: straight through the C interface.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_host.h"
#include "jobs.h"
#include "nexapi/nexapi.h"

namespace nexapi::bench {

class OneRow {
 public:
  // Loads the map, and takes an instance of it.
  OneRow();
  // An instance of the map that `loader` loaded, with a host of its own: a thread's share of the map. Make it
  // on the thread that runs it, so that what the instance keeps from run to run is that thread's memory.
  explicit OneRow(const OneRow& loader);
  OneRow& operator=(const OneRow&) = delete;
  ~OneRow();

  // Runs the instance `times` times; ends the program unless every run succeeds and the last writes what it
  // must.
  void Run(uint64_t times);
  void Check() { Run(1); }

 private:
  void OpenInstance();
  static void Refuse(const char* what, unsigned code);

  const Orders orders_;
  std::string compiled_;
  BenchHost host_;
  std::string* output_ = nullptr;
  XMH map_ = nullptr;
  XIH instance_ = nullptr;
  bool ownsMap_ = false;
};

}  // namespace nexapi::bench
