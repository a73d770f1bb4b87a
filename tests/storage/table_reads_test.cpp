// A table searched for every record of another card, on windows too few to hold it: each search reads the
// table where its key is, far from the last, and a whole window for a few bytes would crowd out the windows
// that may serve again.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

constexpr char kRegionFile[] = "regions.txt";
constexpr uint32_t kPageSize = 4096;
const std::vector<std::string> kRegions = {"North", "East", "South", "West", "Centre"};

std::string Key(size_t number) {
  std::string digits = std::to_string(number);
  return "K" + std::string(6 - digits.size(), '0') + digits;
}

TEST(TableReads, ASearchedTableIsReadByTheBytesItGivesAndNotByTheWindow) {
  // Some sixty windows of entries, and the orders on two windows of the four that the budget gives.
  constexpr size_t kEntries = 20000;
  constexpr size_t kOrders = 2000;
  std::string table;
  for (size_t i = 0; i < kEntries; ++i) table += Key(i) + "," + kRegions[i * 7 % 5] + "\n";
  std::minstd_rand random(12);
  std::string orders;
  std::string expected;
  for (size_t i = 0; i < kOrders; ++i) {
    const size_t entry = random() % kEntries;
    orders += std::to_string(i) + "," + Key(entry) + "\n";
    expected += kRegions[entry * 7 % 5] + "\n";
  }

  Map map;
  const Item id = map.TextItem("Id");
  const Item customer = map.TextItem("Customer");
  const Group order = map.Delimited("Order", ",", {id, customer}).Terminator("\n");
  const Card in = map.Input("Orders", map.Sequence("OrderFile", {OneOrMore(order)}));
  const Item key = map.TextItem("Key");
  const Item region = map.TextItem("Region");
  const Group entry = map.Delimited("Entry", ",", {key, region}).Terminator("\n");
  const Card regions = map.Input("Regions", map.Sequence("RegionFile", {OneOrMore(entry)})).File(kRegionFile);
  const Item found = map.TextItem("Found").Terminator("\n");
  map.Output("Found", map.Sequence("FoundFile", {OneOrMore(found)}),
             {{found, Call(Op::SEARCHUP, regions[entry][region], regions[entry][key], in[order][customer])}});

  MapRunner runner(map, {.pageSize = kPageSize, .pages = 8});
  const RunResult result = runner.Run({orders, table});
  ASSERT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.outputs.empty() ? "" : result.output(), expected);
  // Validation reads the table once and the list of keys once more. A window for each search would read it
  // some thirty times over.
  uint64_t read = 0;
  for (const RecordedCall& call : runner.host().Calls(HostCall::Read, kRegionFile)) read += call.amount;
  EXPECT_LT(read, 10 * table.size());
}

}  // namespace
}  // namespace nexapi::test
