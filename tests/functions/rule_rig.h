// Evaluates rules, as compiled into a map, on an instance of that map, and shows their values:
//
//   EXPECT_RULES({
//       {Decimal("0.10"), ".10"},
//       {Text(""), kNone},
//   });
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "functions/evaluator.h"
#include "runtime/instance.h"
#include "support/run_map.h"

namespace nexapi {

inline constexpr char kNone[] = "NONE";
inline constexpr char kNoOperand[] = "no operand";

// A number as its digits are held, a text as its bytes.
inline std::string Shown(const Value& value) {
  if (!value) return kNoOperand;
  if (value->isNone()) return kNone;
  if (value->isMP()) {
    Buffer text;
    value->mp.AppendText(text);
    return std::string(AsText(text.view()));
  }
  return std::string(AsText(value->bytes()));
}

struct RuleCase {
  mapbuilder::Expr rule;
  std::string value;
};

class RuleRig : public ::testing::Test {
 protected:
  // The map's only rule is the value of its output.
  Value Evaluate(const mapbuilder::Expr& rule, std::vector<mapbuilder::MapFlag> flags = {}) {
    mapbuilder::Map map;
    for (const mapbuilder::MapFlag flag : flags) map.Flag(flag);
    const mapbuilder::Item item = map.TextItem("Name");
    map.Input("In", item);
    map.Output("Out", item, rule);
    // Values that a test keeps live in the instance that made them.
    runners_.push_back(std::make_unique<test::MapRunner>(map));
    test::MapRunner& runner = *runners_.back();
    if (!runner.instance()) {
      ADD_FAILURE() << "the map does not load";
      return {};
    }
    IS& is = *reinterpret_cast<IS*>(runner.instance());
    is.InitializeInstance(*runner.host().io(), nullptr);
    is.rules.lpRule = RuleNode(is.map().rules.Entry(1).data());
    Value value = FindOperand(is);
    EXPECT_EQ(is.rules.lpRule.head(), is.map().rules.Entry(1).data() + is.map().rules.Entry(1).size())
        << "the evaluation ends behind the rule";
    return value;
  }

  void ExpectRules(const std::vector<RuleCase>& cases, std::vector<mapbuilder::MapFlag> flags = {}) {
    for (size_t index = 0; index < cases.size(); ++index) {
      EXPECT_EQ(Shown(Evaluate(cases[index].rule, flags)), cases[index].value) << "rule " << index;
    }
  }

  // The instance of the latest evaluation.
  IS& is() { return *reinterpret_cast<IS*>(runners_.back()->instance()); }

 private:
  std::vector<std::unique_ptr<test::MapRunner>> runners_;
};

#define EXPECT_RULES(...) ExpectRules(__VA_ARGS__)

}  // namespace nexapi
