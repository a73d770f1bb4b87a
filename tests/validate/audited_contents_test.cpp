// While an object that is audited with its contents is open, everything inside it becomes a data item, also
// objects of types that are otherwise not recorded. An attempt that is given up closes it again.
#include <vector>

#include "validate/parser.h"
#include "validate/recorder.h"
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
    blank = map.TextItem("Blank").AuditedWithContents().NotRecorded();
    pair = map.Delimited("Pair", ",", {blank, tail}).NotRecorded();
  }

  // Parses the data as an object of the type, with the audit log open.
  std::vector<Recorded> Parse(const std::string& data, Type type) {
    IS& is = Start(data);
    is.hAudit = HostFile::Borrow(*runner->host().io(), runner->host().CreateFile("audit"));
    ValidateInput(is, is.type(type.number()), ParseFlag::Asserted);
    EXPECT_FALSE(is.failed());
    return Items();
  }

  Type code, audited, plain, tail, line, blank, pair;
};

TEST_F(AuditedContents, AnAlternativeGivenUpLeavesTheRestUnrecorded) {
  // The audited alternative holds its contents, and is recorded itself.
  EXPECT_EQ(Parse("abxyz", line),
            (std::vector<Recorded>{{code.number(), 0, 2, 0, 3}, {audited.number(), 0, 2, 0, 2}}));
  // Given up, it leaves nothing behind, and what follows it is not audited.
  EXPECT_EQ(Parse("zzxyz", line), (std::vector<Recorded>{}));
}

// An audited item that is found empty becomes no item, and closes all the same.
TEST_F(AuditedContents, AnEmptyAuditedItemLeavesTheRestUnrecorded) {
  EXPECT_EQ(Parse("b,t", pair), (std::vector<Recorded>{{blank.number(), 0, 1, 0, 1}}));
  EXPECT_EQ(Parse(",t", pair), (std::vector<Recorded>{}));
}

// Whoever records an object that ends without an item of its own closes its contents: a floating component or
// a partition as well as a component of a group.
TEST_F(AuditedContents, AnObjectThatEndsWithoutAnItemClosesItsContents) {
  IS& is = Start("t");
  is.hAudit = HostFile::Borrow(*runner->host().io(), runner->host().CreateFile("audit"));
  const TypeRec& empty = is.type(blank.number());
  BeginAuditedContents(is, empty);
  ASSERT_EQ(is.parser.wAuditDepth, 1u);
  SetTypeFound(is, empty);
  EXPECT_EQ(is.parser.wAuditDepth, 0u);
}

}  // namespace
}  // namespace nexapi
