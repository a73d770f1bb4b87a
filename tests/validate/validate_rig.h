// An input card whose levels a test sets up as the parser would, on an instance of a small map.
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/instance.h"
#include "storage/navigation.h"
#include "support/run_map.h"
#include "validate/recorder.h"

namespace nexapi {

using namespace mapbuilder;

// A derived test calls Start before anything else here, because is(), Describe, Found and Items
// all work on the instance that Start creates.
class ValidateRig : public ::testing::Test {
 protected:
  // Parts come before the types that contain them: name and quiet before record, record before
  // root, partA and partB before either.
  ValidateRig() {
    name = map.TextItem("Name");
    padded = map.TextItem("Padded").PadRight(6);
    unpadded = map.TextItem("Unpadded").PadRight(6).ContentWithoutPads();
    quiet = map.TextItem("Quiet").NotRecorded();
    amount = map.NumberItem("Amount").PadLeft(6);
    partA = map.TextItem("A").Initiator("a");
    partB = map.TextItem("B").Initiator("b");
    either = map.TextItem("Either").Partitions({partA, partB});
    record = map.Delimited("Record", ",", {name, Optional(quiet)});
    root = map.Sequence("File", {Many(record)});
    map.Input("In", root);
    map.Output("Out", name, Text("x"));
  }

  // Each call replaces the runner and destroys the previous one, so a reference from an earlier
  // Start must not be used again. windowSize has to be one that PageGeometry::For has a geometry
  // for, as its result is dereferenced at once.
  IS& Start(const std::string& data = "Alpha,Beta  ,Gamma", uint32_t windowSize = 1024) {
    runner = std::make_unique<test::MapRunner>(map);
    IS& is = *reinterpret_cast<IS*>(runner->instance());
    is.InitializeInstance(*runner->host().io(), nullptr);
    is.Status.dwInterval = 0;
    const uint16_t types = static_cast<uint16_t>(is.map().types.size());
    is.storage.BeginRun({.host = runner->host().io(),
                         .geometry = *PageGeometry::For(windowSize, types, true),
                         .cards = 2,
                         .pageBudget = 2,
                         .windowBudget = 2});
    // The data must be in place under "in" before OpenDS opens the card by that name.
    runner->host().files["in"] = data;
    is.lpCurDS = is.storage.OpenDS({.card = 0, .name = "in"});
    is.parser.BeginCard(0);
    return is;
  }

  IS& is() { return *reinterpret_cast<IS*>(runner->instance()); }

  // The top level describes an object at the offset.
  LS& Describe(uint32_t offset, uint32_t length, ObjectStatus status = {}) {
    LS& top = is().parser.levels.top();
    // Object and item get the same offset and length, so the level describes an item that fills
    // its whole object.
    top.dwOffset = top.dwItemOffset = offset;
    top.dwLength = top.dwItemSize = length;
    top.byStatus = status;
    return top;
  }
  void Found(Type type, RecordAs as = RecordAs::Found) { SetTypeFound(is(), is().type(type.number()), as); }

  // type, offset, length, status, level
  using Recorded = std::tuple<TypeId, uint32_t, uint32_t, uint8_t, uint8_t>;
  std::vector<Recorded> Items() {
    std::vector<Recorded> items;
    DS& ds = *is().lpCurDS;
    // Walks the recorded items from the first until the reference is empty, handing each one over
    // to ItemAfter.
    for (ItemRef item = GethpDI(ds, kFirstDI); item; item = ItemAfter(std::move(item))) {
      items.emplace_back(item->wType, item->dwOffset, item->dwLength, item->byStatus.bits(), item->byLevel);
    }
    return items;
  }

  Map map;
  Type name, padded, unpadded, quiet, amount, partA, partB, either, record, root;
  // Declared after map so that it is destroyed first, while the map it was built from still
  // exists.
  std::unique_ptr<test::MapRunner> runner;
};

}  // namespace nexapi
