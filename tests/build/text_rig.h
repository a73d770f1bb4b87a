// An instance of a map whose text items a test lays out, with values made from bytes.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "build/text_layout.h"
#include "runtime/instance.h"
#include "support/run_map.h"
#include "value/hex.h"

namespace nexapi {

using namespace mapbuilder;

class TextRig : public ::testing::Test {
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

  Value TextValue(std::string bytes, CharSet set = CharSet::ASCII) {
    Value operand = is().GetOperand();
    operand->Borrow(AsBytes(kept_.emplace_back(std::move(bytes))));
    operand->form = Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->charset = set;
    return operand;
  }
  Value Hex(const std::string& hex, CharSet set) {
    const std::vector<uint8_t> bytes = FromHex(hex);
    return TextValue(std::string(bytes.begin(), bytes.end()), set);
  }

  TextLayout Lay(Type type, std::string text, CharSet set = CharSet::ASCII, TextPlace place = {}) {
    Value value = TextValue(std::move(text), set);
    return BuildCSText(is(), TypeOf(type), value.get(), place);
  }
  TextLayout LayHex(Type type, const std::string& hex, CharSet set, TextPlace place = {}) {
    Value value = Hex(hex, set);
    return BuildCSText(is(), TypeOf(type), value.get(), place);
  }

  static std::string Bytes(const Buffer& buffer) { return std::string(AsText(buffer.view())); }
  static std::string HexOf(const Buffer& buffer) { return ToHex(buffer.view()); }

  Map map;

 private:
  std::unique_ptr<test::MapRunner> runner_;
  std::deque<std::string> kept_;
};

}  // namespace nexapi
