// The output position. Every writer of an output card reserves its bytes here, and nowhere else: syntax that
// waits for an object is held, and reaches the output in front of the next object that is written; built
// objects are recorded as data items when later rules or the host need them, and counted for the status
// callback.
#pragma once

#include <optional>

#include "runtime/instance.h"

namespace nexapi {

enum class BuiltFlag : uint8_t {
  Invalid = 0x01,
  AlreadyWritten = 0x02,  // the object's bytes are in the output already and end at the committed end
  FlushAlways = 0x04,     // held syntax goes out even before anonymous syntax or an empty object
  Record = 0x08,          // a data item is recorded even where the type asks for none
  ShiftOut = 0x10,        // the bytes begin with a shift-out, which may merge with a shift-in before them
};

struct BuiltObject {
  uint32_t typePlus1 = 0;  // 0 for anonymous syntax, which is neither recorded nor counted
  uint32_t size = 0;
  Flags<BuiltFlag> flags;
  uint32_t offsetAdd = 0;       // from the object's start to its data item's; for some numbers, content apart
  uint32_t lengthOverride = 0;  // the data item's length, when not 0
  bool inRDH = false;           // the item's content is kept in an actual-content record
};

// Reserves the object's bytes, and returns where the caller writes them: in the newest held entry, or in the
// output at the object's start. The bytes stay good until the next reservation. None for an object that is
// already written.
//
// A typed object moves the output position past its bytes; anonymous syntax does not, and its writer commits
// it with CommitSyntax.
std::optional<MutableBytes> SetTypeBuilt(IS& is, const BuiltObject& object);

// Commits anonymous syntax of which `reserved` bytes were reserved and `produced` written: the output
// position moves past them and they become final, or, with syntax held, the newest entry keeps them.
void CommitSyntax(IS& is, uint32_t reserved, uint32_t produced);
inline void CommitSyntax(IS& is, uint32_t written) { CommitSyntax(is, written, written); }

// Writes every held entry, oldest first, at the output position, and commits it.
void WriteOutHeld(IS& is);

// The output bytes from `offset` on, `length` of them, for a comparison with the provisional output: fewer
// where the output built so far (up to the output position) ends.
CardBytes OutputBytes(IS& is, uint32_t offset, uint32_t length);

}  // namespace nexapi
