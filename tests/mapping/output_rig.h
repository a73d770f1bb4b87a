// An output card being built, without a build program: a test describes the types, starts the card, and then
// reserves, writes and groups as the writers of a program would.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/pass.h"
#include "mapping/output_position.h"
#include "runtime/instance.h"
#include "storage/navigation.h"
#include "support/run_map.h"

namespace nexapi {

class OutputRig : public ::testing::Test {
 protected:
  // Call once the types are made; `root` is the output card's type.
  IS& Start(mapbuilder::Type root) {
    map.Output("Out", root);
    runner_ = std::make_unique<test::MapRunner>(map);
    IS& instance = is();
    instance.InitializeInstance(*runner_->host().io(), nullptr);
    const auto geometry = PageGeometry::For(instance.options.pageSize,
                                            static_cast<uint16_t>(instance.map().types.size()), false);
    instance.storage.BeginRun({.host = runner_->host().io(),
                               .geometry = *geometry,
                               .cards = instance.map().executableCardCount(),
                               .pageBudget = 4,
                               .windowBudget = 4});
    const uint16_t card = instance.map().executable().inputCount;
    if (!OpenCard(instance, card)) ADD_FAILURE() << "the output card does not open";
    instance.trace.byTraceFlags.Set(TraceFlag::Building);
    instance.output.BeginCard(card, false);
    return instance;
  }
  void TearDown() override {
    if (runner_) is().storage.EndRun();
  }

  IS& is() { return *reinterpret_cast<IS*>(runner_->instance()); }
  test::MapRunner& runner() { return *runner_; }
  DS& ds() { return *is().lpCurDS; }
  OutputLevel& level() { return is().output.MapLS; }
  HeldSyntax& held() { return is().output.lpHeld; }
  TypeId id(mapbuilder::Type type) const { return type.number(); }
  const TypeRec& TypeOf(mapbuilder::Type type) { return is().type(id(type)); }

  // The output up to the output position.
  std::string Output() { return std::string(AsText(OutputBytes(is(), 0, level().dwPos).bytes)); }

  // Reserves and writes an object, as a writer does; anonymous syntax is committed too.
  void Write(std::string_view bytes, uint32_t typePlus1 = 0, Flags<BuiltFlag> flags = {}) {
    const auto room = SetTypeBuilt(
        is(), {.typePlus1 = typePlus1, .size = static_cast<uint32_t>(bytes.size()), .flags = flags});
    ASSERT_TRUE(room);
    ASSERT_EQ(room->size(), bytes.size());
    CopyBytes(room->data(), AsBytes(bytes));
    if (typePlus1 == 0) CommitSyntax(is(), static_cast<uint32_t>(bytes.size()));
  }
  void WriteItem(mapbuilder::Type type, std::string_view bytes, Flags<BuiltFlag> flags = {}) {
    Write(bytes, id(type) + 1u, flags);
  }
  // Syntax waiting for an object.
  OUTPOS& Hold(std::string_view bytes, Flags<HeldFlag> flags = {}, TypeId group = 0) {
    OUTPOS& entry = held().Push(is().pool, group, flags);
    entry.bytes.Append(AsBytes(bytes));
    return entry;
  }

  // The items of a type, oldest first.
  std::vector<DI> ItemsOf(mapbuilder::Type type) {
    std::vector<DI> items;
    const WorkFile& file = ds().items;
    for (DIADDR at = file.Contains(kFirstDI) ? kFirstDI : DIADDR(); at; at = file.After(at)) {
      const ItemRef item = GethpDI(ds(), at);
      if (item->wType == id(type)) items.push_back(*item);
    }
    return items;
  }

  mapbuilder::Map map;

 private:
  std::unique_ptr<test::MapRunner> runner_;
};

}  // namespace nexapi
