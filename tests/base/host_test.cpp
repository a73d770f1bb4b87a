/*
 * Checks HostFile against a host in memory, which records the calls it gets and can be told to
 * fail the nth call of a kind. One test takes the 64-bit seek away and looks at the calls made
 * instead; the other makes each operation fail in turn and looks at what HostFile returns.
 */
#include "base/host.h"

#include <gmock/gmock.h>

#include "support/memory_host.h"

namespace nexapi {
namespace {

using test::HostCall;
using test::MemoryHost;

std::vector<HostCall> KindsOf(const MemoryHost& host) {
  std::vector<HostCall> kinds;
  for (const test::RecordedCall& call : host.calls) kinds.push_back(call.kind);
  return kinds;
}

TEST(HostFile, SeeksThroughThe32BitSeekWhenTheHostHasNoOther) {
  MemoryHost host;
  host.io()->lpfnSeek64 = nullptr;
  host.files["data"] = "0123456789";
  HostFile file = HostFile::Open(*host.io(), "data", 4, NEX_OPEN_READ);
  ASSERT_TRUE(file.isOpen());
  // Drops the calls that opening made, so that the list checked below starts here.
  host.calls.clear();

  EXPECT_EQ(file.Size64(), 10u);
  EXPECT_TRUE(file.Seek64(4));
  // Beyond 4 GB the 32-bit seek cannot go, and it is not asked to.
  EXPECT_FALSE(file.Seek64(uint64_t{1} << 32 | 4));
  EXPECT_FALSE(file.Seek(UINT32_MAX));
  std::array<uint8_t, 3> bytes{};
  EXPECT_TRUE(file.ReadAll(bytes));
  EXPECT_EQ(AsText(bytes), "456");
  // Size64 took one seek and Seek64(4) the other. The two refused offsets left no call and did not
  // move the file, so the read began at 4.
  EXPECT_THAT(KindsOf(host), testing::ElementsAre(HostCall::Seek, HostCall::Seek, HostCall::Read));
  EXPECT_EQ(host.calls[1].amount, 4u);
}

TEST(HostFile, TellsEveryFailureOfTheHost) {
  MemoryHost host;
  host.files["data"] = "abc";
  const HOSTIO& io = *host.io();
  EXPECT_FALSE(HostFile::Open(io, "absent", 4, NEX_OPEN_READ).isOpen());

  HostFile file = HostFile::Open(io, "data", 4, NEX_OPEN_UPDATE);
  std::array<uint8_t, 8> bytes{};
  // Fewer bytes than asked for are a result for Read, but a failure for ReadAll.
  EXPECT_EQ(file.Read(bytes), 3u);
  EXPECT_FALSE(file.ReadAll(bytes));
  host.FailNth(HostCall::Read, 1);
  EXPECT_EQ(file.Read(bytes), std::nullopt);
  host.FailNth(HostCall::Write, 1);
  EXPECT_FALSE(file.Write(AsBytes("x")));
  host.FailNth(HostCall::Seek64, 1);
  EXPECT_FALSE(file.Seek64(0));
  host.FailNth(HostCall::Close, 1);
  // A close that fails gives up the handle all the same, so the second Close has nothing to do and
  // succeeds.
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.isOpen());
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Write(AsBytes("x")));
  EXPECT_THAT(host.OpenFiles(), testing::IsEmpty());

  // A borrowed handle stays open.
  const int32_t audit = host.CreateFile("audit");
  HostFile(HostFile::Borrow(io, audit)).Close();
  EXPECT_THAT(host.OpenFiles(), testing::ElementsAre("audit"));
  host.CloseFile(audit);
}

}  // namespace
}  // namespace nexapi
