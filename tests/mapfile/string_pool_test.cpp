#include "mapfile/string_pool.h"

#include <map>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace nexapi {
namespace {

using namespace std::string_view_literals;

ByteView Bytes(std::string_view text) { return AsBytes(text); }

// Two entries in units of 4 bytes: "abcd" at id 1 (3 units) and "z" at id 4 (2 units), as a map file has
// them.
const STRPOOL& FilePool() {
  static const STRPOOL pool(Buffer(Bytes("\0\1\0\4abcd\0\0\0\0"
                                         "\0\1\0\1z\0\0\0"sv)),
                            2, STRPOOL::Layout::Plain);
  return pool;
}

TEST(StringPool, FindsTheFilesEntriesAndCountsTheirReferences) {
  STRPOOL pool = STRPOOL::Over(FilePool());
  EXPECT_EQ(pool.FindString(Bytes("z")), 4);
  EXPECT_EQ(pool.FindString(Bytes("abcd")), 1);
  EXPECT_EQ(pool.FindString(Bytes("abcd")), 1);
  EXPECT_EQ(pool.References(1), 3);
  EXPECT_EQ(FilePool().References(1), 1);

  // Looking only, and refusing what is there, add nothing and count nothing.
  EXPECT_EQ(pool.FindString(Bytes("abc"), {}), 0);
  EXPECT_EQ(pool.FindString(Bytes("z"), {}), 4);
  EXPECT_EQ(pool.FindString(Bytes("z"), PoolMode::RefuseFound), 0);
  EXPECT_EQ(pool.References(4), 2);
  EXPECT_EQ(pool.FindString(Bytes("abc"), PoolMode::RefuseFound), 6);
  EXPECT_EQ(pool.References(6), 1);
}

TEST(StringPool, AddsEntriesInTheUnitsAfterTheLastOne) {
  STRPOOL pool = STRPOOL::Over(FilePool());
  // Head 4, bytes, NUL: "abc" fills its 2 units exactly, "wxyz" needs a third.
  EXPECT_EQ(pool.FindString(Bytes("abc")), 6);
  EXPECT_EQ(pool.FindString(Bytes("wxyz")), 8);
  EXPECT_EQ(pool.FindString(Bytes("q")), 11);
  EXPECT_EQ(AsText(pool.From(6)), "\0\1\0\3abc\0"sv);
  EXPECT_EQ(AsText(pool.From(8)), "\0\1\0\4wxyz\0\0\0\0"sv);
  EXPECT_EQ(pool.Text(11), "q");

  STRPOOL names(Buffer(), 3, STRPOOL::Layout::Named);
  EXPECT_EQ(names.FindString(Bytes("name")), 1);
  EXPECT_EQ(names.FindString(Bytes("name")), 1);
  EXPECT_EQ(AsText(names.From(1)), "\0\0\0\2\0\4name\0\0\0\0\0\0"sv);
  EXPECT_EQ(names.FindString(Bytes("next")), 3);
}

TEST(StringPool, TrailingBlanksCountOnlyWhereThePoolKeepsThem) {
  STRPOOL trimming(Buffer(), 2, STRPOOL::Layout::Plain);
  const PoolId ab = trimming.FindString(Bytes("AB"));
  EXPECT_EQ(trimming.FindString(Bytes("AB  ")), ab);
  EXPECT_EQ(trimming.References(ab), 2);
  EXPECT_EQ(trimming.FindString(Bytes("   ")), 0);
  EXPECT_EQ(trimming.FindString(Bytes("")), 0);
  EXPECT_EQ(trimming.FindString(Bytes(" A")), ab + 2);

  STRPOOL keeping(Buffer(), 2, STRPOOL::Layout::Plain, true);
  const PoolId kept = keeping.FindString(Bytes("AB  "));
  EXPECT_NE(keeping.FindString(Bytes("AB")), kept);
  EXPECT_EQ(keeping.Text(kept), "AB  ");
  EXPECT_NE(keeping.FindString(Bytes("   ")), 0);
}

// Strings of every length and order of arrival, against a plain map: the sorted index must find each one
// again, also after it has grown many times, and views of entries stay good meanwhile.
TEST(StringPool, EqualStringsShareOneEntryWhateverTheOrderOfArrival) {
  STRPOOL pool = STRPOOL::Over(FilePool());
  std::map<std::string, PoolId> model{{"abcd", 1}, {"z", 4}};
  std::vector<std::pair<std::string, ByteView>> views;
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::string text(1 + random() % 6, 'a');
    for (char& c : text) c = static_cast<char>(0x7E + random() % 4);  // unsigned order matters
    const PoolId id = pool.FindString(Bytes(text));
    const auto [known, added] = model.emplace(text, id);
    ASSERT_EQ(id, known->second) << i;
    if (added) views.emplace_back(text, pool.Entry(id));
  }
  for (const auto& [text, id] : model) EXPECT_EQ(pool.FindString(Bytes(text), {}), id);
  for (const auto& [text, view] : views) EXPECT_EQ(AsText(view), text);
}

TEST(StringPool, OnlyTheNextRunForgetsTheAddedEntries) {
  STRPOOL pool = STRPOOL::Over(FilePool());
  const PoolId added = pool.FindString(Bytes("new"));
  pool.FindString(Bytes("z"));
  pool.DropAdded();
  EXPECT_FALSE(pool.Contains(added));
  EXPECT_EQ(pool.References(4), 1);
  EXPECT_EQ(pool.FindString(Bytes("abcd")), 1);
  EXPECT_EQ(pool.FindString(Bytes("other")), added);
}

TEST(StringPool, StopsAtTheLimitsOfItsSixteenBitFields) {
  STRPOOL pool(Buffer(), 0, STRPOOL::Layout::Plain);
  const PoolId often = pool.FindString(Bytes("x"));
  for (int i = 0; i < 70000; ++i) pool.FindString(Bytes("x"));
  EXPECT_EQ(pool.References(often), UINT16_MAX);

  // Units of one byte run out before the index does.
  PoolId last = 0;
  const auto fill = [&](STRPOOL& into) {
    for (int i = 0;; ++i) last = into.FindString(Bytes(std::to_string(i)));
  };
  try {
    fill(pool);
  } catch (const OutOfMemory& failure) {
    EXPECT_EQ(failure.allocation(), Allocation::StringPool);
  }
  EXPECT_GT(last, STRPOOL::kMaxUnits - 20);
  EXPECT_LE(last - 1 + 9, STRPOOL::kMaxUnits);  // it is of four digits, in 9 units
  EXPECT_EQ(pool.FindString(Bytes("123"), {}), pool.FindString(Bytes("123")));

  // Units of 8 bytes outlast the index.
  STRPOOL wide(Buffer(), 3, STRPOOL::Layout::Plain);
  try {
    fill(wide);
  } catch (const OutOfMemory& failure) {
    EXPECT_EQ(failure.allocation(), Allocation::StringPool);
  }
  // One unit each up to "999", then two.
  EXPECT_EQ(last, 1000 + 2 * (STRPOOL::kMaxEntries - 1 - 1000) + 1);
  EXPECT_EQ(wide.FindString(Bytes("0"), {}), 1);
}

}  // namespace
}  // namespace nexapi
