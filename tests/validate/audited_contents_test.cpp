// While an object that is audited with its contents is open, everything inside it becomes a data item, also
// objects of types that are otherwise not recorded. An attempt that is given up closes it again.
#include <vector>

#include "validate/parser.h"
#include "validate/validate_rig.h"

namespace nexapi {
namespace {

class AuditedContents : public ValidateRig {
 protected:
  AuditedContents() {
    code = map.TextItem("Code").Size(2).OneOf({"ab"}).NotRecorded();
    audited = map.Sequence("Audited", {code}).AuditedWithContents();
    plain = map.TextItem("Plain").Size(2).NotRecorded();
    tail = map.TextItem("Tail").NotRecorded();
    // The audited alternative is invalid on "zz", so the choice gives it up for the next one.
    line = map.Sequence("Line", {map.Choice("Pick", {audited, plain}).NotRecorded(), tail}).NotRecorded();
  }

  // Parses the data as a line, with the audit log open.
  std::vector<Recorded> Parse(const std::string& data) {
    IS& is = Start(data);
    is.hAudit = HostFile::Borrow(*runner->host().io(), runner->host().CreateFile("audit"));
    ValidateInput(is, is.type(line.number()), ParseFlag::Asserted);
    EXPECT_FALSE(is.failed());
    return Items();
  }

  Type code, audited, plain, tail, line;
};

TEST_F(AuditedContents, AnAlternativeGivenUpLeavesTheRestUnrecorded) {
  // The audited alternative holds its contents, and is recorded itself.
  EXPECT_EQ(Parse("abxyz"),
            (std::vector<Recorded>{{code.number(), 0, 2, 0, 3}, {audited.number(), 0, 2, 0, 2}}));
  // Given up, it leaves nothing behind, and what follows it is not audited.
  EXPECT_EQ(Parse("zzxyz"), (std::vector<Recorded>{}));
}

}  // namespace
}  // namespace nexapi
