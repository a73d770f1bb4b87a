// What the building of an output card keeps: the output position, the syntax held back until an object
// follows it, the open output groups, the counters of loops and the sources that copies read.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "base/buffer.h"
#include "base/flags.h"
#include "mapfile/type_record.h"
#include "runtime/delimiter_table.h"
#include "storage/data_item.h"

namespace nexapi {

class DS;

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

enum class HeldFlag : uint8_t {
  HELD_KEEP = 0x01,    // bound to a group: kept when a rule or copy gives nothing
  HELD_FIRM = 0x02,    // written even when nothing follows, and never compared with provisional output
  HELD_ABSORB = 0x04,  // later objects are appended to it instead of flushing it
  HELD_MERGE = 0x08,   // when its group ends empty, its bytes join the next older entry
  HELD_TRAIL = 0x10,   // written by a trailer instruction
};

// Syntax whose place in the output is not certain yet.
struct OUTPOS {
  uint32_t used() const { return static_cast<uint32_t>(bytes.size()); }

  Buffer bytes;       // what is held; its size is the bytes used
  uint32_t mark = 0;  // what a rollback cuts `bytes` back to
  TypeId group = 0;   // whose syntax it is; 0 for none
  Flags<HeldFlag> flags;
};

// The held syntax, newest last. The entries are plain data: writing them to the output is the business of the
// output position (mapping/output_position.h).
class HeldSyntax {
 public:
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  OUTPOS& newest() { return entries_.back(); }
  const OUTPOS& newest() const { return entries_.back(); }
  // The entry before the newest, or null.
  OUTPOS* older() { return entries_.size() < 2 ? nullptr : &entries_[entries_.size() - 2]; }
  // Oldest first.
  std::span<OUTPOS> entries() { return entries_; }
  std::span<const OUTPOS> entries() const { return entries_; }
  uint32_t TotalUsed() const {
    uint32_t total = 0;
    for (const OUTPOS& entry : entries_) total += entry.used();
    return total;
  }
  uint32_t TotalMarks() const {
    uint32_t total = 0;
    for (const OUTPOS& entry : entries_) total += entry.mark;
    return total;
  }

  // A new, empty newest entry. Its bytes take a slot of the pool once it holds any: a group's entry often
  // stays empty.
  OUTPOS& Push(BufferPool& pool, TypeId group, Flags<HeldFlag> flags) {
    return entries_.emplace_back(OUTPOS{.bytes = Buffer(pool), .group = group, .flags = flags});
  }
  void DropNewest() { entries_.pop_back(); }
  // What a rule or copy that gave nothing does to the syntax that waited for it.
  void DropNewestUnlessKept() {
    if (!empty() && !newest().flags.Has(HeldFlag::HELD_KEEP)) DropNewest();
  }
  void Clear() { entries_.clear(); }

 private:
  std::vector<OUTPOS> entries_;
};

enum class GSFlag : uint8_t {
  SetPadGroup = 0x01,   // this group set BUILD_PADGROUP
  WasAlways = 0x02,     // SYN_ALWAYS was set when it began
  HasRelease = 0x04,    // it has a release character, counted in wRelGroups
  WasChoice = 0x08,     // SYN_CHOICE was set when it began
  WasWritten = 0x10,    // BUILD_WRITTEN was set when it began
  DelimActive = 0x20,   // it made its delimiter's record active
  TermActive = 0x40,    // it made its terminator's record active
  SkipWasClear = 0x80,  // SYN_SKIP was clear when it began
};

// An open output group.
struct GS {
  TypeId type = 0;
  Flags<GSFlag> flags;
  DelimId delimId = 0;
  DelimId termId = 0;
  PoolId whiteSpace = 0;  // the literal written between its components; 0 for none
  uint32_t startPos = 0;  // where it starts in the output
  uint32_t commit = 0;    // the committed end when it began
  uint32_t held = 0;      // the bytes of its own held entry when it began
  DIADDR diNext;          // the output's next item when it began
};

// A level of the sources that copies read: the object that the copy at this level copied last.
struct CopyLevel {
  DIADDR source;         // none for no object
  TypeId type = 0;       // of the object; a further copy of this type goes on after it
  uint16_t card = 0;     // whose data source holds it
  bool hasType = false;  // `type` names a type; cleared to make the copies inside start afresh
};

struct OutputState {
  // Before and after a run.
  void Reset() {
    BeginCard(0, false);
    wOutType = 0;
    wRuleCountdown = 0;
    lpLoopCounts.assign(1, 0);
    wLoopDepth = 0;
    mapDepth = 0;
    lpMapStack.clear();
    lpTypeCounts.clear();
  }
  // Before each output card.
  void BeginCard(uint16_t card, bool external) {
    MapLS = {};
    wOutCard = card;
    bExtCard = external;
    lpHeld.Clear();
    lpGS.assign(1, GS{});
    wGSDepth = 0;
    wRelGroups = 0;
    ResetCopies(nullptr);
    diLastBuilt = {};
    binaryEnd = 0;
  }
  // The copy sources start again at an object of the type, or at none.
  void ResetCopies(DS* source, CopyLevel first = {}) {
    copyStack.assign(1, first);
    copyDepth = 0;
    lpCopyDS = source;
  }
  GS& topGroup() { return lpGS[wGSDepth]; }

  OutputLevel MapLS;
  uint16_t wOutCard = 0;  // the record of the card being built
  bool bExtCard = false;  // an external serializer writes it
  TypeId wOutType = 0;    // whose rule runs
  uint32_t wRuleCountdown = 0;

  HeldSyntax lpHeld;
  std::vector<GS> lpGS{1};  // entry 0 is never pushed
  uint32_t wGSDepth = 0;
  uint32_t wRelGroups = 0;  // open groups with a release character

  std::vector<uint32_t> lpLoopCounts{0};  // slot 0 is never pushed
  uint32_t wLoopDepth = 0;

  std::vector<CopyLevel> copyStack{1};
  uint32_t copyDepth = 0;
  DS* lpCopyDS = nullptr;  // of the card that the copy sources belong to

  DIADDR diLastBuilt;      // the last item recorded for a built object
  uint32_t binaryEnd = 0;  // where the last binary number written ends, whose last byte is no shift-in
  std::vector<uint32_t> lpTypeCounts;  // objects recorded, by type
  uint32_t mapDepth = 0;               // programs running inside one another
  std::vector<uint16_t> lpMapStack;    // the functional maps being called, innermost last
  // The literals of the build programs as they are written in the map's set, by their pool entry, each
  // expanded the first time. They depend on the map alone, and so are kept from run to run.
  std::vector<std::unique_ptr<const std::vector<uint8_t>>> expandedLiterals;
};

}  // namespace nexapi
