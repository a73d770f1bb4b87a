/*
 * Runs the storage of card data against a host in memory, both with a work directory and without
 * one. Inputs are read through a window that moves on as more data is asked for, items are
 * recorded by offset, and bytes are read back through GetData. A burst input is taken in units:
 * the test reports the bytes consumed, ends the pass and opens the same source again. Other tests
 * make host calls fail and check the run's code and that no file stays open.
 */
#include <set>

#include <gmock/gmock.h>

#include "storage/storage_rig.h"

namespace nexapi {
namespace {

using test::HostCall;

class DataSources : public StorageRig {
 protected:
  // Host and data source are both told the count, since the next unit begins right after the
  // consumed bytes.
  void TellDone(DS& ds, uint32_t count) {
    host_.io()->lpfnCardDone(host_.io()->lpArg, ds.hData().handle(), count, 1, 0);
    ds.SetConsumed(count);
  }

  void EndPass() {
    storage_.EndPass();
    host_.io()->lpfnPassDone(host_.io()->lpArg, 0, 0);
  }

  // Records an item for each byte of the input, and copies those to the output from last to first.
  void ReverseInput() {
    BeginRun({.workDirectory = kWorkDirectory});
    DS& in = Open({.name = "in"});
    for (uint32_t offset = 0; !in.endSeen() || offset < in.dwDataSize; ++offset) {
      const DIADDR mark = in.diNext();
      // Ten extra items are recorded at each hundredth offset and taken back at once, so that
      // exactly one item per byte remains for the way back.
      if (offset % 100 == 0) RecordMany(in, 10);
      in.ReleaseDIsAfter(mark);
      in.Record(Item(1, offset, 1));
      // At the last byte of the window the next one is asked for; this either moves the window on
      // or lets the source see its end.
      if (offset + 1 == in.window().end()) in.ReadMoreData(offset + 1);
    }
    storage_.CompleteDS(in);

    DS& out = Open({.card = 1, .input = false, .name = "out"});
    uint32_t position = 0;
    for (ItemRef item = GethpDI(in, in.items.lastDI(1)); item; item = GetPreviousDI(std::move(item))) {
      const CardBytes found = storage_.GetData(in, item->dwOffset, item->dwLength);
      CopyBytes(out.GetDataPageSpace(position, position, 1).data(), found.bytes);
      ++position;
    }
    out.FinishOutput(position);
    storage_.CompleteDS(out);
    storage_.EndCard();
  }
};

TEST_F(DataSources, FetchUnitsCountFromTheirFirstByte) {
  const std::string data = Pattern(1500);
  for (const char* directory : {"", kWorkDirectory}) {
    BeginRun({.workDirectory = directory});
    DS& ds = OpenInput(data, {.burst = true});
    size_t origin = 0;
    // The units add up to the 1500 bytes of the data. In each, offsets start at 0 and item
    // addresses at kFirstDI again, and `origin` keeps the true position.
    for (const uint32_t unit : {30, 120, 400, 176, 1, 700, 73}) {
      EXPECT_EQ(ds.diNext(), kFirstDI);
      EXPECT_EQ(AsText(ds.window().From(0)), data.substr(origin, ds.window().end()));
      for (uint32_t offset = 0; offset < unit; ++offset) {
        if (offset >= ds.window().end()) ds.ReadMoreData(offset);
        ds.Record(Item(1, offset, 1));
      }
      storage_.CompleteDS(ds);
      TellDone(ds, unit);
      EXPECT_EQ(Text(storage_.GetData(ds, 0, unit)), data.substr(origin, unit));
      origin += unit;
      EXPECT_EQ(Follow(GethpDI(ds, kFirstDI)).size(), unit);
      EndPass();
      ASSERT_EQ(storage_.OpenDS(ds.source()), &ds);
      // Reads ahead in the next unit. After the sixth unit origin is 1427, and 1577 lies past the
      // end, so the expected text is empty.
      EXPECT_EQ(Text(storage_.GetData(ds, 150, 100)), data.substr(std::min(origin + 150, data.size()), 100));
    }
    EXPECT_TRUE(ds.byFlags.HasAll({DSFlag::EndSeen, DSFlag::Empty}));
  }
  // One open for each of the two directories: the units of a run share a single open file.
  EXPECT_EQ(host_.Calls(HostCall::Open, "in").size(), 2U);
  EXPECT_EQ(File("work/I01").find("EndOfWF"), std::string::npos);
}

TEST_F(DataSources, UnconsumedBytesAreCarriedOverUnlessDiscarded) {
  for (const bool discard : {false, true}) {
    BeginRun();
    DS& ds = OpenInput("onetwo", {.burst = true});
    TellDone(ds, 3);
    if (discard) ds.DiscardUnconsumed();
    EndPass();
    // The changed file shows where the bytes come from. Carried over, "two" is the old data and
    // only "!" is read anew; discarded, the file is read again from offset 3.
    File("in") = "oneTWO!";
    Open(ds.source());
    EXPECT_EQ(AsText(ds.window().From(0)), discard ? "TWO!" : "two!");
    EXPECT_EQ(ds.dwDataSize, 4U);
  }
}

TEST_F(DataSources, ABurstInputOfAnEarlierRunIsOpenedAfresh) {
  BeginRun({.workDirectory = kWorkDirectory});
  DS& ds = OpenInput("onetwo", {.burst = true});
  TellDone(ds, 3);
  // A new run begins with no end of the pass before it, so the three consumed bytes no longer
  // count and the file is read from its start.
  BeginRun({.workDirectory = kWorkDirectory});
  File("in") = "ONETWO";
  EXPECT_EQ(&Open(ds.source()), &ds);
  EXPECT_EQ(AsText(ds.window().From(0)), "ONETWO");
  EXPECT_EQ(host_.Calls(HostCall::Open, "in").size(), 2U);
}

TEST_F(DataSources, LastOnlyAsLongAsTheRunsPagingStaysTheSame) {
  const auto settings = [&](uint32_t pageSize, const char* directory, uint16_t pages, uint16_t windows) {
    return StorageSettings{host_.io(), nullptr,  *PageGeometry::For(pageSize, kTypes, true), 2, pages,
                           windows,    directory};
  };
  const StorageSettings first = settings(kTinyPage, kWorkDirectory, 2, 2);
  // A data source is kept if its object is still the same one. Another page size, page count or
  // window count replaces it, as does going from work files to memory; another directory name
  // alone does not.
  const struct {
    StorageSettings next;
    bool kept;
  } cases[] = {
      {first, true},
      {settings(2 * kTinyPage, kWorkDirectory, 2, 2), false},
      {settings(kTinyPage, "", 2, 2), false},
      {settings(kTinyPage, "other/", 2, 2), true},
      {settings(kTinyPage, kWorkDirectory, 3, 2), false},
      {settings(kTinyPage, kWorkDirectory, 2, 1), false},
  };
  for (const auto& test : cases) {
    storage_.BeginRun(first);
    const DS* ds = &Open({.card = 1, .input = false, .name = "out"});
    storage_.BeginRun(test.next);
    EXPECT_EQ(storage_.ds(1) == ds, test.kept) << &test - cases;
  }
}

TEST_F(DataSources, AnOutputIsBegunAnewInEachPass) {
  BeginRun({.workDirectory = kWorkDirectory});
  for (const size_t pass : {0, 1}) {
    const std::string text = Pattern(600, pass);
    DS& ds = Open({.input = false, .name = "out", .recordsItems = false});
    CopyBytes(ds.GetDataPageSpace(0, 0, text.size()).data(), AsBytes(text));
    ds.FinishOutput(text.size());
    storage_.CompleteDS(ds);
    TellDone(ds, text.size());
    EXPECT_EQ(Text(storage_.GetData(ds, 20, 10)), text.substr(20, 10));
    EndPass();
  }
  // The host's file holds both passes in a row, although each pass counted its own offsets from 0.
  EXPECT_EQ(File("out"), Pattern(600, 0) + Pattern(600, 1));
  EXPECT_FALSE(Exists("work/O01"));
}

TEST_F(DataSources, AnOutputThatIsAppendedToFollowsTheOldData) {
  const std::string old = File("out") = Pattern(1000, 5);
  const std::string text = Pattern(600);
  BeginRun({.workDirectory = kWorkDirectory});
  DS& ds = Open({.input = false, .name = "out", .append = true});
  EXPECT_EQ(ds.dwBase(), 1000u);
  for (uint32_t position = 0; position < text.size(); position += 50) {
    CopyBytes(ds.GetDataPageSpace(position, position, 50).data(), AsBytes(text.substr(position, 50)));
  }
  ds.FinishOutput(text.size());
  storage_.CompleteDS(ds);
  // The size covers the 600 new bytes only; the 1000 old ones are in dwBase.
  EXPECT_EQ(ds.dwDataSize, text.size());
  EXPECT_EQ(Text(storage_.GetData(ds, 20, 10)), text.substr(20, 10)) << "offsets count from the old end";
  storage_.EndRun();
  EXPECT_EQ(File("out"), old + text);
}

TEST_F(DataSources, FailuresToOpenAndCloseHaveTheirCodes) {
  // A failed close gives the output code for a plain input too, and a code of its own for a
  // database.
  const struct {
    CardSource source;
    HostCall failing;
    const char* file;
    RunCode code;
  } cases[] = {
      {{.name = "data"}, HostCall::Open, "data", RunCode::InputFailed},
      {{.name = "data"}, HostCall::Read, "data", RunCode::InputFailed},
      {{.name = "data"}, HostCall::Create, "work/I01", RunCode::WorkFileNotCreated},
      {{.name = "data"}, HostCall::Close, "data", RunCode::OutputFailed},
      {{.name = "data", .kind = 5, .database = true}, HostCall::Close, "data", RunCode::DatabaseCloseFailed},
      {{.input = false, .name = "data"}, HostCall::Create, "data", RunCode::OutputFailed},
      {{.input = false, .name = "data", .append = true}, HostCall::Open, "data", RunCode::OutputFailed},
      {{.input = false, .name = "data", .append = true}, HostCall::Seek, "data", RunCode::OutputFailed},
  };
  for (const auto& test : cases) {
    File("data") = "text";
    BeginRun({.workDirectory = kWorkDirectory});
    host_.FailNth(test.failing, 1, test.file);
    CodeOf([&] { Open(test.source); });
    // A failing close shows only once the run ends, so the code is checked after this call.
    storage_.EndRun();
    EXPECT_EQ(error_.wError, test.code);
    EXPECT_THAT(host_.OpenFiles(), ::testing::IsEmpty());
  }
}

TEST_F(DataSources, AnyFailedCallEndsInACodeOrInTheRightOutput) {
  const std::string data = File("in") = Pattern(250);
  std::set<int> codes;
  size_t failing = 0;
  // Each round fails one host call later than the last, until a run needs fewer calls than that
  // and nothing fails. That round adds code 0 to the set.
  do {
    host_.calls.clear();
    host_.files.erase("out");
    host_.FailCall(++failing);
    CodeOf([&] { ReverseInput(); });
    storage_.EndRun();
    codes.insert(static_cast<int>(error_.wError));
    ASSERT_TRUE(error_.failed() || File("out") == std::string(data.rbegin(), data.rend())) << failing;
    ASSERT_THAT(host_.OpenFiles(), ::testing::IsEmpty());
  } while (host_.HasFailed());
  EXPECT_THAT(codes, ::testing::ElementsAre(0, 9, 12, 13, 16, 17));
}

TEST_F(DataSources, DataThatHasVanishedIsAnError) {
  BeginRun();
  DS& ds = OpenInput(Pattern(1000));
  ds.ReadMoreData(900);
  // Offsets 490 to 509 were read before, but only 10 of these 20 bytes are still in the file when
  // they are fetched again.
  File("in").resize(500);
  EXPECT_EQ(CodeOf([&] { storage_.GetData(ds, 490, 20); }), RunCode::ReadBackFailed);
}

TEST_F(DataSources, AnInputBeyondFourGigabytesIsAnError) {
  // This read claims to deliver all it is asked for, so the input has no end and its size outgrows
  // 32 bits.
  host_.io()->lpfnRead = [](void*, int32_t, void*, uint32_t count) { return static_cast<int32_t>(count); };
  BeginRun();
  DS& ds = OpenInput("");
  EXPECT_EQ(CodeOf([&] { ds.ReadMoreData(UINT32_MAX - 100); }), RunCode::InputFailed);
}

}  // namespace
}  // namespace nexapi
