// An output card being built without a build program: a test describes the types, starts the card, and then
// reserves, writes, holds and groups as the writers of a program do.
#pragma once

#include <string>
#include <vector>

#include "build/output_rig.h"

namespace nexapi {

class PositionRig : public OutputRig {
 protected:
  OutputLevel& level() { return is().output.MapLS; }
  HeldSyntax& held() { return is().output.lpHeld; }
  TypeId id(mapbuilder::Type type) const { return Id(type); }
  const TypeRec& TypeOf(mapbuilder::Type type) { return is().type(id(type)); }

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
    for (const DI& item : Items()) {
      if (item.wType == id(type)) items.push_back(item);
    }
    return items;
  }
};

}  // namespace nexapi
