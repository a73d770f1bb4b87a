// Operands of an instance of a small map, made from bytes as rules and cards would give them.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/instance.h"
#include "support/run_map.h"
#include "value/hex.h"

namespace nexapi {

// The value of an MP operand, as its digits are held.
inline std::string Shown(const Operand& operand) {
  if (operand.isNone()) return "NONE";
  if (!operand.isMP()) return "not a number";
  if (operand.mp.flags().Has(MPFlag::Overflow)) return "overflow";
  if (operand.mp.isDefaultText()) return "default";
  Buffer text;
  operand.mp.AppendText(text);
  return std::string(AsText(text.view()));
}

class OperandRig : public ::testing::Test {
 protected:
  OperandRig() {
    mapbuilder::Map map;
    const mapbuilder::Item item = map.TextItem("Name");
    map.Input("In", item);
    map.Output("Out", item, mapbuilder::Text("x"));
    runner_ = std::make_unique<test::MapRunner>(map);
    is().InitializeInstance(*runner_->host().io(), nullptr);
  }

  IS& is() { return *reinterpret_cast<IS*>(runner_->instance()); }

  // Bytes that stay put for the test, as those of the map do.
  ByteView Keep(std::string bytes) { return AsBytes(kept_.emplace_back(std::move(bytes))); }
  ByteView KeepHex(const std::string& hex) {
    const std::vector<uint8_t> bytes = FromHex(hex);
    return Keep(std::string(bytes.begin(), bytes.end()));
  }

  Value Text(std::string bytes, CharSet set = CharSet::ASCII, PoolId format = 0) {
    Value operand = is().GetOperand();
    operand->Borrow(Keep(std::move(bytes)));
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->charset = set;
    operand->format = format;
    return operand;
  }
  // Bytes of a binary or float number, or of packed or BCD digits.
  Value Bytes(const std::string& hex, Form form = Form::Binary,
              Presentation presentation = Presentation::Plain) {
    Value operand = is().GetOperand();
    operand->Borrow(KeepHex(hex));
    operand->form = form;
    operand->flags.Set({OperandFlag::Value, OperandFlag::Numeric});
    operand->presentation = presentation;
    return operand;
  }
  Value Number(std::string_view text) {
    Value operand = is().GetOperand();
    operand->mp = MPConvertString(text);
    operand->BecomeMP();
    return operand;
  }

  // A compiled number format, added to the run's edit strings.
  PoolId Format(const std::string& hex) { return is().editStrings.FindString(KeepHex(hex + " 00")); }

  static std::string TextOf(const Operand& operand) { return std::string(AsText(operand.bytes())); }

 private:
  std::unique_ptr<test::MapRunner> runner_;
  std::deque<std::string> kept_;
};

}  // namespace nexapi
