// What the interpreter of build programs keeps while it builds a card.
#pragma once

#include <cstdint>

#include "base/flags.h"
#include "mapfile/type_record.h"

namespace nexapi {

enum class BuildBit : uint8_t {
  BUILD_VALUE = 0x20,     // the last rule or copy gave a value
  BUILD_WRITTEN = 0x40,   // something was written in the innermost open group
  BUILD_PADGROUP = 0x80,  // inside a group that pads its absent items
};

enum class SyntaxBit : uint8_t {
  SYN_OPEN = 0x01,     // a group has begun, and nothing of it is committed
  SYN_ALWAYS = 0x02,   // syntax is written whether or not an object follows
  SYN_INRULE = 0x04,   // the rule is asked for a further value
  SYN_SKIP = 0x08,     // the next skippable syntax is skipped
  SYN_CHOICE = 0x10,   // the innermost group is a choice
  SYN_SIDROP = 0x20,   // a shift-in was taken back, so the next writer drops its shift-out
  SYN_GROUP80 = 0x40,  // the group that was last opened or closed records its absent items
  SYN_CHANGED = 0x80,  // the object's content differs from its bytes in the card
};

// Bytes before dwCommit are final; those from there to dwPos can still be taken back.
struct OutputLevel {
  uint16_t wMap = 0;  // whose program runs
  Flags<BuildBit> byBuild;
  Flags<SyntaxBit> bySyntax = SyntaxBit::SYN_ALWAYS;
  uint32_t wEndSyntax = 0;  // written behind a group's data, and no part of its size
  uint32_t dwPos = 0;
  uint32_t dwCommit = 0;
  uint32_t dwMark = 0;  // where a failed alternative of a choice goes back to
};

struct OutputState {
  // Before and after a run.
  void Reset() {
    BeginCard(0, false);
    wOutType = 0;
    wRuleCountdown = 0;
  }
  void BeginCard(uint16_t card, bool external) {
    MapLS = {};
    wOutCard = card;
    bExtCard = external;
  }

  OutputLevel MapLS;
  uint16_t wOutCard = 0;  // the record of the card being built
  bool bExtCard = false;  // an external serializer writes it
  TypeId wOutType = 0;    // whose rule runs
  uint32_t wRuleCountdown = 0;
};

}  // namespace nexapi
