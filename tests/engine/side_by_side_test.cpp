// Threads that share a loaded map, each with a host table of its own over the one process-wide lock.
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "host/file_host.h"
#include "mapbuilder/mapbuilder.h"
#include "nexapi/nexapi.h"
#include "support/temp_dir.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

TEST(SideBySide, InstancesOfOneMapComeGoAndRunWhileOthersDo) {
  const TempDir dir;
  Map described;
  const Type text = described.TextItem("Text");
  described.Input("In", text).File(dir.Path("absent.txt"));
  described.Output("Out", text, Text("x")).File(dir.Path("out.txt"));
  const std::string mapFile = dir.Write("test.map", described.Bytes());

  filehost::FileHost loader;
  MapParms parms{};
  parms.hAudit = -1;
  uint16_t status = UINT16_MAX;
  const XMH map = LoadVorlMap(mapFile.c_str(), nullptr, &parms, loader.io(), nullptr, &status);
  ASSERT_EQ(status, NEX_OK);

  constexpr int kThreads = 4;
  constexpr int kRounds = 40;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      filehost::FileHost host;
      HOSTIO* io = host.io();
      // One instance stays listed while others are made and freed around it.
      const XIH kept = GetInstance(map, io);
      for (int round = 0; round < kRounds; ++round) {
        const XIH instance = GetInstance(map, io);
        const bool right =
            instance != nullptr && CheckXIH(instance, io) == instance &&
            RunInstance(instance, nullptr, 0, nullptr, -1, io, nullptr, nullptr) == NEX_INPUT_FAILED &&
            RunInstance(kept, nullptr, 0, nullptr, -1, io, nullptr, nullptr) == NEX_INPUT_FAILED &&
            RunVorlMap(map, nullptr, 0, nullptr, -1, io, nullptr, nullptr) == NEX_INPUT_FAILED &&
            FreeInstance(instance, io) == 1 && CheckXIH(instance, io) == nullptr && CheckXMH(map, io) == map;
        if (!right) ++wrong;
      }
      if (FreeInstance(kept, io) != 1) ++wrong;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(UnLoadVorlMap(map, loader.io()), 1);
}

}  // namespace
}  // namespace nexapi::test
