// An instance with one output card open for building, for tests that write items into it and look at the
// bytes, data items and actual content that the card gets.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "build/text_operands.h"
#include "engine/pass.h"
#include "mapping/output_position.h"
#include "runtime/instance.h"
#include "storage/navigation.h"
#include "support/run_map.h"

namespace nexapi {

class OutputRig : public ::testing::Test {
 protected:
  ~OutputRig() override {
    if (runner_) is().storage.EndRun();
  }

  // Call once the types are made. The card's program is never run.
  void Start(mapbuilder::Type root) {
    map.Output("Out", root);
    runner_ = std::make_unique<test::MapRunner>(map);
    IS& is = this->is();
    is.InitializeInstance(*runner_->host().io(), nullptr);
    const auto geometry =
        PageGeometry::For(is.options.pageSize, static_cast<uint16_t>(is.map().types.size()), false);
    ASSERT_TRUE(geometry);
    is.storage.BeginRun({
        .host = runner_->host().io(),
        .geometry = *geometry,
        .cards = is.map().executableCardCount(),
        .pageBudget = is.options.workPages,
        .windowBudget = is.options.dataPages,
    });
    ds_ = OpenCard(is, 0);
    ASSERT_NE(ds_, nullptr);
    is.output.BeginCard(0, false);
    is.trace.byTraceFlags.Set(TraceFlag::Building);
  }

  IS& is() { return *reinterpret_cast<IS*>(runner_->instance()); }
  test::MapRunner& runner() { return *runner_; }
  DS& ds() { return *ds_; }
  TypeId Id(mapbuilder::Type type) const { return type.number(); }

  Value Text(std::string bytes, CharSet set = CharSet::ASCII) {
    return texts_.Make(is(), std::move(bytes), set);
  }

  // What has been written, up to the output position.
  std::string Output() {
    const OutputLevel& level = is().output.MapLS;
    return std::string(AsText(OutputBytes(is(), 0, level.dwPos).bytes));
  }

  // The data items recorded, oldest first.
  std::vector<DI> Items() {
    std::vector<DI> items;
    for (ItemRef item = GethpDI(ds(), kFirstDI); item; item = ItemAfter(std::move(item)))
      items.push_back(*item);
    return items;
  }
  // The content that an item holds: its actual content, or else its bytes.
  std::string ContentOf(size_t index) {
    DIADDR address = kFirstDI;
    for (size_t i = 0; i < index; ++i) address = ds().items.After(address);
    const std::optional<CardBytes> content = ds().actualContent.Find(address);
    if (!content) return "(none)";
    return std::string(AsText(content->bytes));
  }

  mapbuilder::Map map;

 private:
  std::unique_ptr<test::MapRunner> runner_;
  DS* ds_ = nullptr;
  TextOperands texts_;
};

}  // namespace nexapi
