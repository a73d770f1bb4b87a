// An instance of a map whose number items a test lays out, with values made from decimal texts.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "build/number_layout.h"
#include "runtime/instance.h"
#include "support/run_map.h"
#include "value/hex.h"

namespace nexapi {

using namespace mapbuilder;

class NumberRig : public ::testing::Test {
 protected:
  // Call once the items are made.
  IS& Start() {
    map.Output("Out", map.TextItem("Filler"), mapbuilder::Text("x"));
    runner_ = std::make_unique<test::MapRunner>(map);
    is().InitializeInstance(*runner_->host().io(), nullptr);
    return is();
  }
  IS& is() { return *reinterpret_cast<IS*>(runner_->instance()); }
  const TypeRec& TypeOf(Type type) { return is().type(type.number()); }

  Value Decimal(std::string_view text) {
    Value operand = is().GetOperand();
    operand->mp = MPConvertString(text);
    operand->BecomeMP();
    return operand;
  }
  NumberLayout Lay(const TypeRec& type, std::string_view decimal, const NumberPlace& place = {}) {
    Value value = Decimal(decimal);
    return BuildANumberObject(is(), type, *value, place);
  }
  NumberLayout Lay(Type type, std::string_view decimal) { return Lay(TypeOf(type), decimal); }

  static std::string Bytes(const Buffer& buffer) { return std::string(AsText(buffer.view())); }
  static std::string HexOf(const Buffer& buffer) { return ToHex(buffer.view()); }
  static std::string Text(const MP& value) {
    Buffer text;
    value.AppendText(text);
    return Bytes(text);
  }

  Map map;

 private:
  std::unique_ptr<test::MapRunner> runner_;
};

}  // namespace nexapi
