// What the evaluation of rules keeps: the rule parameters that a rule ranges over, the scopes of its series
// functions, and the values that those functions hand out one at a time.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/flags.h"
#include "mapfile/compiled_map.h"
#include "mapfile/rule_code.h"
#include "runtime/held_values.h"
#include "runtime/operand.h"
#include "storage/data_source.h"
#include "textfn/syntax_hits.h"

namespace nexapi {

enum class RuleFlag : uint8_t {
  CallFailed = 0x01,     // an exit or an external function, as VALID wants to know
  Bound = 0x02,          // the component rule ranges over rule parameters
  NumbersAsText = 0x08,  // for the argument of NUMBERTOTEXT
};

enum class RPFlag : uint8_t {
  FirstLevel = 0x01,     // its parent is the card
  Fixed = 0x02,          // one particular occurrence, which is never stepped
  Direct = 0x04,         // a component of its container, not something deeper
  Shared = 0x08,         // more than one reference goes through it
  HasTwin = 0x20,        // its sibling is the floating component that follows its object
  AdmitsInvalid = 0x40,  // invalid and absent objects count, for ISERROR, REJECT and COUNTABS
  Unusable = 0x80,       // it stands on no occurrence
};

// The occurrence of a fixed parameter: n for the n-th, 1 for the first, 0 for the last.
inline constexpr uint16_t kLastIndex = 0;

// A rule parameter: one step of the type paths of a rule, standing on one occurrence at a time. The
// parameters of a card form a tree of shared path prefixes. Indexes are 1-based; 0 is none.
struct RP {
  bool is(RPFlag flag) const { return flags.Has(flag); }
  bool usable() const { return !flags.Has(RPFlag::Unusable); }

  TypeId type = 0;
  Flags<RPFlag> flags;
  uint32_t scope = 0;  // of the series function that steps it; 0 for the rule itself
  uint16_t sibling = 0;
  uint16_t child = 0;
  uint16_t parent = 0;  // the card, at the first level
  uint16_t index = 0;   // of a fixed occurrence
  DIADDR current;       // none for none
  DIADDR first;         // where it started from since it was last positioned; none while it has not moved
  uint16_t twinOrigin =
      0;  // at the first level: the parameter whose path named a floating component before it

  // A component rule's parameter of the last occurrence stands one occurrence behind a sibling of its type,
  // its partner.
  uint16_t pairedBefore = 0;  // the one lined up before it; 0 for the first
  uint16_t partner = 0;
  DIADDR pairedAt;  // on a partner: where it was moved when it was paired
};

// What a card's parameters hang from.
struct CardParms {
  uint16_t first = 0;              // the first of its first-level parameters
  uint16_t top = 0;                // the first of the rule's own scope, where the stepping begins
  std::vector<uint16_t> lastRefs;  // of an output card: the parameters of last occurrences, oldest first
};

// A scope still open while a rule is set up.
struct OpEnt {
  RuleNode end;           // where it closes
  uint32_t position = 0;  // its number
};

// The values that one series function of a rule hands out one at a time, member after member.
struct SeriesResult {
  bool exhausted() const { return nextIndex == count; }

  RuleNode origin;         // the function's node
  uint32_t nextIndex = 0;  // members handed out so far
  uint32_t mark = 0;       // the next index when the block last began to move
  uint32_t count = 0;
  std::vector<Value> members;
  // Of the selection functions, which hand out objects of a card, putting a parameter on each.
  uint16_t card = 0;
  uint16_t rp = 0;
  std::vector<DIADDR> objects;
  KeptBytes kept;      // the bytes that the function read of its objects, by their places
  DIADDR lastVisited;  // where UNIQUE puts its parameter back once it has handed out everything
  Value clone;         // CLONE's copy, which it holds in place of members
};

// Sampled positions among the occurrences that a path counts, which spare INDEX and CHOOSE a count from the
// first occurrence each time they are evaluated again further on. Mark k is the ((k + 1) * stride)-th
// occurrence.
struct OccurrenceMarks {
  // Counts afresh from the first occurrence, of the card's items as they stand now.
  void Begin(DS& of, DIADDR at) {
    ds = &of;
    first = at;
    revision = of.items.revision();
    stride = 1;
    marks.assign(1, at);
    last = {};
  }
  // Whether what was learnt of the card's items still holds of them.
  bool Holds(const DS& of) const { return ds == &of && revision == of.items.revision(); }

  // Takes the `count`-th occurrence as the next mark when it is due. A full list keeps every second mark,
  // those at even multiples of the stride, which doubles.
  void Note(DIADDR at, uint32_t count, size_t capacity) {
    if (count != (marks.size() + 1) * stride) return;
    marks.push_back(at);
    if (marks.size() < capacity) return;
    for (size_t k = 0; k < capacity / 2; ++k) marks[k] = marks[2 * k + 1];
    marks.resize(capacity / 2);
    stride *= 2;
  }

  // The last position given, which a rule that steps through the series goes on from, for a count of the
  // same kind.
  struct Answer {
    DIADDR at;
    uint32_t count = 0;
    bool direct = false;  // only the occurrences at the level of the current one counted
    uint8_t level = 0;
  };

  bool absolute = false;  // invalid occurrences count too
  std::vector<uint8_t> path;
  DS* ds = nullptr;  // of the card whose occurrences it counts
  DIADDR first;      // where the count began
  // Of the card's items when the count began. The marks and the last position hold while the items stay as
  // they were: a rollback may record other items where the counted ones stood, and an edited status may
  // change what counts.
  uint64_t revision = 0;
  uint32_t stride = 1;
  std::vector<DIADDR> marks;
  Answer last;
};

// The members of one level of a series that SEARCHUP or SEARCHDOWN goes through, inside one container, each
// with its key, kept for the searches after it. Its handles hold for one pass.
struct SearchList {
  DS* ds = nullptr;
  DIADDR container;
  // The first and the last object of the level in the container when the list was made, and the revision
  // of the card's items then: a container that has grown since, or items that have changed, get a new list.
  DIADDR first;
  DIADDR last;
  uint64_t revision = 0;
  std::vector<DIADDR> members;  // in series order, without those whose key is NONE
  HeldValues keys;              // the key of each member, by its place
  // Of each held key, the first bytes of one that orders by its bytes alone, and their set: they lie close
  // together, so that most probes read nothing else.
  struct Head {
    uint64_t head = 0;
    uint8_t size = 0;  // of the key, and 9 for any that is longer than its head
    bool bytewise = false;
    CharSet set = CharSet::NATIVE;
  };
  std::vector<Head> heads;
  bool keysHeld = true;  // false when there was no room for them: each probe reads its key again
  bool busy = false;     // a search runs over it, which a search inside that one must leave as it is
};

// The objects of one type recorded in a card since an offset, found by walking back from the last one, as
// a parameter is put on the first of them inside a group still being built. Each entry holds while the
// card's items keep its revision: a rollback or an edit moves that on, and may record other items where
// the counted ones stood. Objects recorded since then are counted on from the entry's last one.
struct BuiltSince {
  DIADDR first;
  DIADDR last;
  uint32_t count = 0;
};
class BuiltSinceCache {
 public:
  struct Entry {
    const DS* ds = nullptr;
    uint64_t revision = 0;
    TypeId type = 0;
    uint32_t start = 0;
    BuiltSince found;
  };
  const BuiltSince* Find(const DS* ds, uint64_t revision, TypeId type, uint32_t start) const {
    for (const Entry& entry : entries_) {
      if (entry.ds == ds && entry.type == type && entry.start == start)
        return entry.revision == revision ? &entry.found : nullptr;
    }
    return nullptr;
  }
  void Keep(const Entry& kept) {
    for (Entry& entry : entries_) {
      if (entry.ds == kept.ds && entry.type == kept.type && entry.start == kept.start) {
        entry = kept;
        return;
      }
    }
    if (entries_.size() == kCapacity) entries_.clear();
    entries_.push_back(kept);
  }
  void Clear() { entries_.clear(); }

 private:
  static constexpr size_t kCapacity = 32;
  std::vector<Entry> entries_;
};

// What a search list is kept by: the card, the level of its members, their container, and the key's
// reference. An input card keeps a list for each container; the card being validated or built, whose objects
// may yet change, keeps one for each level, which every search makes again.
struct SearchListKey {
  uint16_t card = 0;
  TypeId level = 0;
  DIADDR container;
  std::vector<uint8_t> keyPath;
};
// The same, with the key's reference where it lies in the rule code: a search looks its list up by this,
// and copies the reference only for a list it adds.
struct SearchListPlace {
  uint16_t card = 0;
  TypeId level = 0;
  DIADDR container;
  ByteView keyPath;
  friend bool operator==(const SearchListPlace& a, const SearchListPlace& b) {
    return a.card == b.card && a.level == b.level && a.container == b.container &&
           std::ranges::equal(a.keyPath, b.keyPath);
  }
};
inline SearchListPlace PlaceOf(const SearchListKey& key) {
  return {.card = key.card, .level = key.level, .container = key.container, .keyPath = key.keyPath};
}
inline const SearchListPlace& PlaceOf(const SearchListPlace& place) { return place; }
// A multi-level search keeps a list for every container of an inner level: they are found by a hash, and
// not by a walk through so many nodes.
struct SearchListHash {
  using is_transparent = void;
  template <typename Key>
  size_t operator()(const Key& key) const {
    const SearchListPlace& place = PlaceOf(key);
    const std::string_view path(reinterpret_cast<const char*>(place.keyPath.data()), place.keyPath.size());
    const uint64_t head = uint64_t{place.card} << 48 | uint64_t{place.level} << 32 | place.container.bits();
    return std::hash<uint64_t>()(head) * 31 + std::hash<std::string_view>()(path);
  }
};
struct SearchListEqual {
  using is_transparent = void;
  template <typename A, typename B>
  bool operator()(const A& a, const B& b) const {
    return PlaceOf(a) == PlaceOf(b);
  }
};

// Where a series function steps: the first parameter of its scope in each card.
struct SeriesPair {
  uint16_t card = 0;
  uint16_t rp = 0;
};
using SeriesRPs = std::vector<SeriesPair>;

// An argument of a functional map for one of its input cards; once it is bound, the card as it was before
// the call: the binding of an outer call of the same map, or none.
struct CardBinding {
  Value operand;
  uint16_t wDS = 0;
  DIADDR diRoot;
};

struct RuleState {
  // Before and after a run.
  void Reset(const CompiledMap& map) {
    lpRule = {};
    byRuleFlags = {};
    lpRefDS = nullptr;
    parms.assign(1, RP{});
    typeCursor.assign(map.types.size(), DIADDR{});
    cards.assign(map.cards.size(), CardParms{});
    callerCards.clear();
    callBindings.clear();
    scopePositions.assign(1, RuleNode{});
    openScopes.clear();
    scopeBase = 0;
    openBase = 0;
    currentScope = 0;
    lpSeriesResults.clear();
    lpIndexRecords.clear();
    lpChooseRecords.clear();
    lpSyntaxHits.clear();
    lpSearchCache.clear();
    builtSince.Clear();
    lpOutCounts.assign(map.maps.size(), 0);
  }
  void BeginOutputCard() {
    lpSearchCache.clear();
    builtSince.Clear();
  }
  void EndPass() { lpSearchCache.clear(); }

  RP& rp(uint16_t index) { return parms[index]; }
  const RP& rp(uint16_t index) const { return parms[index]; }
  uint32_t scopeCount() const { return static_cast<uint32_t>(scopePositions.size() - 1); }

  RuleNode lpRule;  // the node to be evaluated next
  Flags<RuleFlag> byRuleFlags;
  uint16_t wRunDepth = 0;  // RUN exits of this instance in progress
  DS* lpRefDS = nullptr;   // of the object that a rule last referred to

  std::vector<RP> parms{1};                 // entry 0 is never used
  std::vector<DIADDR> typeCursor;           // by type: where a parameter of the type stands, as a search hint
  std::vector<CardParms> cards;             // by card
  std::vector<CardParms> callerCards;       // set aside by the functional map calls under way, innermost last
  std::vector<CardBinding> callBindings;    // of the functional map calls under way, innermost last
  std::vector<RuleNode> scopePositions{1};  // by scope: the series function's node, or MEMBER's list
  std::vector<OpEnt> openScopes;
  uint32_t scopeBase = 0;  // what a set-up goes back to; a functional map's follow its caller's
  size_t openBase = 0;
  uint32_t currentScope = 0;
  std::vector<SeriesResult> lpSeriesResults;  // oldest first
  std::vector<OccurrenceMarks> lpIndexRecords;
  std::vector<OccurrenceMarks> lpChooseRecords;
  std::vector<SyntaxItemHit> lpSyntaxHits;  // PACKAGE's, by card and type
  // Stable, as searches can nest.
  std::unordered_map<SearchListKey, std::unique_ptr<SearchList>, SearchListHash, SearchListEqual>
      lpSearchCache;
  std::vector<uint32_t> lpOutCounts;  // by map: the values given since the rule was set up
  BuiltSinceCache builtSince;
};

}  // namespace nexapi
