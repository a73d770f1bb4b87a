/*
 * Calls the host's callbacks directly on one small file, to check how consumed bytes are dropped
 * and how a chosen call fails once.
 */
#include "support/memory_host.h"

#include <gtest/gtest.h>

namespace nexapi::test {
namespace {

TEST(MemoryHost, RebasesAStreamBetweenPassesAndFailsOnDemand) {
  MemoryHost host;
  const HOSTIO& io = *host.io();
  host.files["in"] = "abcdef";
  const int32_t in = io.lpfnOpen(io.lpArg, "in", 4, NEX_OPEN_READ);
  EXPECT_EQ(io.lpfnCardDone(io.lpArg, in, 4, 1, 0), 0);
  EXPECT_EQ(io.lpfnSeek(io.lpArg, in, 0, NEX_SEEK_END), 6u);
  // Only now do the four consumed bytes go, leaving two of six.
  io.lpfnPassDone(io.lpArg, 0, 0);
  EXPECT_EQ(io.lpfnSeek(io.lpArg, in, 0, NEX_SEEK_END), 2u);

  char text[8] = {};
  // Counted from here: the seek is the first call, the failing read the second.
  host.FailCall(2);
  EXPECT_EQ(io.lpfnSeek(io.lpArg, in, 0, NEX_SEEK_SET), 0u);
  EXPECT_EQ(io.lpfnRead(io.lpArg, in, text, 7), -1);
  EXPECT_EQ(io.lpfnRead(io.lpArg, in, text, 7), 2);
  EXPECT_STREQ(text, "ef");
  EXPECT_EQ(io.lpfnCardDone(io.lpArg, in, 2, 1, 0), 1);

  EXPECT_EQ(host.OpenFiles(), std::vector<std::string>{"in"});
  io.lpfnClose(io.lpArg, in, 0);
  EXPECT_TRUE(host.OpenFiles().empty());
}

}  // namespace
}  // namespace nexapi::test
