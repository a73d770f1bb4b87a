// What the parser keeps while it validates a card.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/flags.h"
#include "mapfile/records.h"
#include "runtime/delimiter_table.h"
#include "storage/data_item.h"
#include "unicode/char_range.h"

namespace nexapi {

enum class LevelFlag : uint8_t {
  ActivatedDelimiter = 0x01,  // and deactivates it when it closes
  PartitionTrial = 0x04,
  CreatedDelims = 0x08,
  FixedGroup = 0x80,
};

enum class LevelState : uint8_t {
  ChildSharesDelimiter = 0x01,
  SharesDelimiter = 0x02,  // with its parent
  Limited = 0x04,          // by dwLimit
  ContentWaiting = 0x08,   // the object's actual content waits to be committed
  InRestart = 0x10,
  BeganRestart = 0x20,  // and with it the silence of the trace
  DefaultMatched = 0x40,
  KeepsEmpty = 0x80,
};

enum class LevelKind : uint8_t {
  Implicit = 0x01,
  Delimited = 0x02,
  DelimiterAfter = 0x04,
  BinaryItem = 0x08,
  FromExternalParser = 0x40,
};

// One open group, and in it the object under test: wInitLen bytes of initiator before dwOffset, then dwLength
// bytes of content, then wTermLen bytes of terminator.
struct LS {
  // Where the content of the object under test ends.
  uint32_t position() const { return dwOffset + dwLength; }
  // Whether the object under test takes no bytes at all.
  bool isVoid() const { return (wInitLen | dwLength | wTermLen) == 0; }
  void ForgetSpan() { wInitLen = dwLength = wTermLen = 0; }
  bool isLimited() const { return byState.Has(LevelState::Limited); }
  // Counts bytes against the limit, if there is one.
  void Charge(uint32_t bytes) {
    if (isLimited()) dwLimit -= std::min(dwLimit, bytes);
  }

  TypeId wType = 0;
  uint16_t wFirstComp = 0;
  uint16_t wCompCount = 0;
  uint16_t wCurComp = 0;
  DelimId wDelim = 0;
  DelimId wTermDelim = 0;
  ReleaseChar release;  // that stops the level's delimiter and terminators from being recognised
  Flags<LevelFlag> byFlags;
  Flags<LevelState> byState;
  Flags<LevelKind> byKind;
  ObjectStatus byStatus;

  uint32_t wInitLen = 0;
  uint32_t dwOffset = 0;
  uint32_t dwLength = 0;
  uint32_t wTermLen = 0;
  uint32_t dwItemOffset = 0;  // of an item's value, without its pads
  uint32_t dwItemSize = 0;
  uint32_t dwChars = 0;

  uint32_t dwOccurs = 0;  // of the component under test
  uint32_t wInvalidOcc = 0;
  uint32_t dwLimit = 0;
  // Where the level began, and where the last component ended whose minimum was met.
  uint32_t dwStartOffset = 0;
  DIADDR dwStartDI;
  uint32_t dwGoodOffset = 0;
  DIADDR dwGoodDI;
};

// Level 0 is the card's own and is never popped. A level stays where it is while others are pushed, and keeps
// its contents after it is popped.
class LevelStack {
 public:
  LevelStack() : levels_(2), top_(&levels_[0]) {}
  LevelStack(const LevelStack&) = delete;
  LevelStack& operator=(const LevelStack&) = delete;

  LS& top() { return *top_; }
  const LS& top() const { return *top_; }
  size_t depth() const { return depth_; }
  LS& operator[](size_t level) { return levels_[level]; }

  // Returns the new level, zeroed. Its release character keeps the memory that it had.
  LS& Push() {
    // Grown before the depth moves, so that a failed growth leaves the stack as it was.
    if (depth_ + 1 == levels_.size()) levels_.emplace_back();
    top_ = &levels_[++depth_];
    ReleaseChar release = std::move(top_->release);
    release.Clear();
    *top_ = {};
    top_->release = std::move(release);
    return *top_;
  }
  LS& Pop() { return *(top_ = &levels_[--depth_]); }
  // Raises the top again to the level popped last, as it was left.
  LS& Reopen() { return *(top_ = &levels_[++depth_]); }
  void Reset() {
    depth_ = 0;
    top_ = &levels_[0];
    levels_[0] = levels_[1] = {};
  }

 private:
  std::deque<LS> levels_;
  LS* top_;
  size_t depth_ = 0;
};

class WorkFile;

// What a path of a rule counted going back from an occurrence of a type: the valid occurrences before it,
// down to the first item of the level or to an earlier one that starts below the lowest offset. A later count
// from a later occurrence goes back only as far as this one. It holds while the card's items are as they
// were: the work file's revision moves on with every rollback and every change of an item.
struct EarlierOccurrences {
  const WorkFile* items = nullptr;  // of the card
  uint64_t revision = 0;
  TypeId type = 0;
  DIADDR levelStart;
  uint32_t lowestOffset = 0;
  DIADDR from;             // the occurrence counted back from
  bool fromValid = false;  // whether that one is valid
  uint32_t count = 0;      // valid occurrences before it
  DIADDR first;            // the first of those
};

struct ParserState {
  void Reset() {
    BeginCard(0);
    dwConsumed = 0;
    byInvalidSeen = false;
    dwPositions = 0;
    statusText.clear();
  }
  void BeginCard(uint16_t card) {
    levels.Reset();
    wCurCard = card;
    wAuditDepth = 0;
    diRestart = {};
    bKeepOffset = false;
    earlierOccurrences.clear();
  }

  LevelStack levels;
  uint16_t wCurCard = 0;
  uint32_t dwConsumed = 0;     // what the parse of the card accounts for
  bool byInvalidSeen = false;  // an object of the card was recorded as invalid
  uint32_t dwPositions = 0;    // of components, walked by all the group walks of the run
  bool bKeepOffset = false;    // the next level that is discarded leaves its position to its parent
  uint32_t wAuditDepth = 0;    // the open objects that are audited with their contents
  DIADDR diRestart;            // the next item when the latest step of a RESTART began
  std::string statusText;      // for the host, while an output is validated for the audit log

  // The literal of the member that a syntax item matched last.
  std::vector<uint8_t> matchedMember;
  // The expressions of character restrictions, compiled once, by the restriction's id.
  std::map<uint16_t, ICUCharRange> charRanges;
  // The counts of paths to earlier occurrences, one for each type counted.
  std::vector<EarlierOccurrences> earlierOccurrences;
};

}  // namespace nexapi
