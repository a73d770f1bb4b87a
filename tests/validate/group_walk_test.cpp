#include "validate/group_walk.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/text.h"
#include "validate/validate_rig.h"

namespace nexapi {
namespace {

// A zoned size is read by characters, and an overpunched last character gives its digit: "12" in UCS-2 is 12,
// not the 102 or 1020 of its bytes, and "1{" is 10, not the 21 of its low nibbles.
TEST(SizeComponents, AZonedSizeIsReadCharacterByCharacter) {
  const struct {
    Charset set;
    const char* size;
    std::string body;
    uint16_t bytes;  // of the size
  } rows[] = {
      {Charset::Ucs2Be, "12", "abcdef", 4},
      {Charset::Ucs2Le, "12", "abcdef", 4},
      {Charset::Ascii, "1{", "abcdefghij", 2},
      {Charset::Ebcdic, "1{", "abcdefghij", 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.size + std::string(" in ") + std::to_string(static_cast<int>(row.set)));
    Map map;
    const Type size = map.ZonedItem("Size", row.bytes).In(row.set);
    const Type body = map.TextItem("Body").In(row.set);
    map.Input("In", map.Sequence("File",
                                 {OneOrMore(map.Sequence("Record", {Component(size).SizeOfNext(), body}))}));
    const std::string record = Encoded(row.size, row.set) + Encoded(row.body, row.set);
    const test::RunResult result = test::ValidateCard(map, record + record);
    EXPECT_EQ(result.code, NEX_OK) << result.trace;
    const std::string second = std::to_string(record.size() + Encoded(row.size, row.set).size());
    const std::regex secondBody("\nData at offset " + second +
                                " \\('[^\n]*'\\) was found to be of TYPE\n   X'0002' \\(Body\\)");
    EXPECT_TRUE(std::regex_search(result.trace, secondBody)) << result.trace;
  }
}

}  // namespace
}  // namespace nexapi
