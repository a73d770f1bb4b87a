// GETPARTITIONNAME, in rules of an output card over an input of partitioned notes.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/functions.h"
#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;
using mapbuilder::Card;

Expr GetPartitionName(const Expr& object) { return Call(Op::GETPARTITIONNAME, object); }

// Entries, each of them a note of one kind or another, and the word that a rule makes of each.
RunResult RunNotes(const std::string& data,
                   const std::function<Expr(const Card&, Type note, Type other)>& rule,
                   uint32_t pageSize = 0) {
  Map map;
  const Item plain = map.TextItem("Plain").Initiator("#p").Terminator(";");
  const Item urgent = map.TextItem("Urgent").Initiator("#u").Terminator(";");
  const Item note = map.TextItem("Note").Partitions({plain, urgent});
  const Item other = map.TextItem("Other").Initiator("X:").Terminator(";");
  const Card in = map.Input("In", map.Sequence("File", {Many(note), Many(other)}));
  const Item word = map.TextItem("Word");
  map.Output("Out", map.Delimited("Words", ",", {Many(word)}), {{word, rule(in, note, other)}});
  return RunMap(map, {data}, {.pageSize = pageSize});
}

// Small pages put a partition at the end of one page and its object at the start of the next.
TEST(PartitionName, NamesThePartitionOfEachObject) {
  std::string data = "#pa;#ub;#uc;#pd;";
  std::string names = "Plain,Urgent,Urgent,Plain";
  for (int i = 0; i < 30; ++i) {
    data += i % 3 == 0 ? "#ux;" : "#py;";
    names += i % 3 == 0 ? ",Urgent" : ",Plain";
  }
  for (const uint32_t pageSize : {0u, 256u}) {
    const RunResult result = RunNotes(
        data + "X:x;", [](const Card& in, Type note, Type) { return GetPartitionName(in[note]); }, pageSize);
    EXPECT_EQ(result.code, NEX_OK) << pageSize;
    EXPECT_EQ(result.output(), names) << pageSize;
  }
}

// The argument of a type that is not partitioned is not evaluated, and the rule goes on behind the call.
TEST(PartitionName, NoneForATypeThatIsNotPartitioned) {
  const RunResult result = RunNotes("#pa;X:x;X:y;", [](const Card& in, Type, Type other) {
    return Either(GetPartitionName(in[other]), Text("none"));
  });
  EXPECT_EQ(result.code, NEX_OK);
  EXPECT_EQ(result.output(), "none,none");
}

}  // namespace
}  // namespace nexapi::test
