#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/run_map.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

RunResult Audited(const Map& map, const std::vector<std::string>& inputs) {
  return RunMap(map, inputs, {.audit = true});
}

TEST(AuditLog, Scratch) {
  Map map;
  const Item field = map.TextItem("Field");
  const Group record = map.Delimited("Record", ",", {OneOrMore(field)}).Terminator("\n");
  const Group file = map.Sequence("File", {OneOrMore(record)});
  const Card in = map.Input("In", file);
  map.Audit(in[record][field], "Field", AuditLines::All, AuditLines::All);
  map.Audit(in[record][field], "Field", AuditLines::Count);
  map.Audit(in[record], "Record", AuditLines::All, AuditLines::None, AuditDetail::All);
  map.Audit(in, "In", AuditLines::All);
  const RunResult result = Audited(map, {"a,b,c\nd,e\n"});
  EXPECT_EQ(result.code, NEX_OK);
  std::printf("[%s]\n", result.audit.c_str());
}

}  // namespace
}  // namespace nexapi::test
