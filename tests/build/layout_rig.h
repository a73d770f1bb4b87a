// An instance of a map whose items a test lays out: the test makes the items, then starts the instance.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "runtime/instance.h"
#include "support/run_map.h"
#include "value/hex.h"

namespace nexapi {

class LayoutRig : public ::testing::Test {
 protected:
  // Call once the items are made.
  IS& Start() {
    map.Output("Out", map.TextItem("Filler"), mapbuilder::Text("x"));
    runner_ = std::make_unique<test::MapRunner>(map);
    is().InitializeInstance(*runner_->host().io(), nullptr);
    return is();
  }
  IS& is() { return *reinterpret_cast<IS*>(runner_->instance()); }
  const TypeRec& TypeOf(mapbuilder::Type type) { return is().type(type.number()); }

  static std::string Bytes(const Buffer& buffer) { return std::string(AsText(buffer.view())); }
  static std::string HexOf(const Buffer& buffer) { return ToHex(buffer.view()); }

  mapbuilder::Map map;

 private:
  std::unique_ptr<test::MapRunner> runner_;
};

}  // namespace nexapi
