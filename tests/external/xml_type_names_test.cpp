// The names and data types that serializers are given for the types of a map.
#include "external/xml_type_names.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "mapbuilder/map.h"
#include "runtime/instance.h"
#include "support/run_map.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

struct Names {
  Names() {
    // A record of a sku, a quantity named with its record, and a kind reached through two partitions.
    inner = map.TextItem("Inner");
    middle = map.TextItem("Middle").Partitions({inner});
    kind = map.TextItem("Kind").Partitions({middle});
    record = map.Sequence("Record", {sku, Component(qty).NameDepth(1), kind});
    qty = qty.Under(record);
    map.Input("In", record);
    map.Output("Out", record, Text("x"));
  }

  IS& Load() {
    runner = std::make_unique<test::MapRunner>(map);
    IS& is = *reinterpret_cast<IS*>(runner->instance());
    is.InitializeInstance(*runner->host().io(), nullptr);
    return is;
  }

  Map map;
  Item sku = map.TextItem("Sku");
  Item qty = map.NumberItem("Qty");
  Item inner = map.TextItem("Inner");
  Item middle = map.TextItem("Middle");
  Item kind = map.TextItem("Kind");
  Group record = map.Sequence("Record");
  std::unique_ptr<test::MapRunner> runner;
};

TEST(XmlTypeNames, AnItemIsNamedAsItsGroupNamesIt) {
  Names names;
  IS& is = names.Load();
  const TypeId record = names.record.number();
  EXPECT_EQ(GetBuiltTypeName(is, names.sku.number(), record), "Sku");
  EXPECT_EQ(GetBuiltTypeName(is, names.qty.number(), record), "Qty Record");
  EXPECT_EQ(GetBuiltTypeName(is, names.inner.number(), record), "Inner&lt;&gt;Middle&lt;&gt;Kind");
}

TEST(XmlTypeNames, ElementInformationGivesTheNameAndTheDataType) {
  const struct {
    const char* xsd;
    uint32_t number;
  } cases[] = {{"11", 11}, {"3", 3}, {"x", 0}, {"4x", 4}, {"\xEF\xBC\x91", 0}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xsd);
    Names names;
    names.sku = names.sku.External(0x102).Element("Größe", "urn:a", c.xsd).In(Charset::Utf8);
    IS& is = names.Load();
    EXPECT_EQ(GetKnownTypeName(is, names.sku.number()), "Größe");
    EXPECT_EQ(GetXSDDataType(is, names.sku.number()), c.number);
    // Without element information: the type name, and no data type.
    EXPECT_EQ(GetKnownTypeName(is, names.qty.number()), "Qty");
    EXPECT_EQ(GetXSDDataType(is, names.qty.number()), 0u);
    EXPECT_EQ(GetKnownTypeName(is, 0), "");
  }
}

}  // namespace
}  // namespace nexapi
