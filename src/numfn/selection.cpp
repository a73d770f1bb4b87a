#include "numfn/selection.h"

#include <algorithm>

#include "base/heap.h"
#include "base/scoped.h"
#include "functions/rule_functions.h"
#include "mapping/rule_parms.h"
#include "numfn/probe_index.h"
#include "runtime/held_values.h"
#include "storage/navigation.h"
#include "textfn/comparison.h"

namespace nexapi {
namespace {

// Whether the function takes the other as its first argument. REJECT takes only a path.
bool Nests(Opcode outer, Opcode inner) {
  if (outer == Opcode::REJECT_OP) return false;
  switch (inner) {
    case Opcode::EXTRACT:
    case Opcode::REJECT_OP:
      return true;
    case Opcode::UNIQUE:
      return outer != Opcode::UNIQUE;
    case Opcode::SORTUP:
    case Opcode::SORTDOWN:
      return outer == Opcode::EXTRACT || outer == Opcode::LOOKUP || outer == Opcode::UNIQUE;
    default:
      return false;
  }
}

bool HasScope(const IS& is, RuleNode node) {
  const RuleState& rules = is.rules;
  for (uint32_t number = rules.scopeCount(); number > rules.scopeBase; --number) {
    if (rules.scopePositions[number] == node) return true;
  }
  return false;
}

// A set of objects in one table, which doubles when it is half full: an object costs no heap block of its
// own.
class ObjectSet {
 public:
  // Whether the object was in the set already; it is from now on.
  bool Insert(DIADDR object) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    uint32_t& slot = SlotOf(object.bits());
    if (slot == object.bits()) return false;
    slot = object.bits();
    ++count_;
    return true;
  }

 private:
  // Where the object is, or the empty slot where it goes. No object has the bits 0.
  uint32_t& SlotOf(uint32_t bits) {
    const size_t mask = slots_.size() - 1;
    size_t at = Mixed(bits) & mask;
    while (slots_[at] != 0 && slots_[at] != bits) at = (at + 1) & mask;
    return slots_[at];
  }
  // The objects of one page differ in their upper half only: every bit must reach the lower ones.
  static uint32_t Mixed(uint32_t bits) {
    bits = (bits ^ (bits >> 16)) * 0x85EBCA6Bu;
    bits = (bits ^ (bits >> 13)) * 0xC2B2AE35u;
    return bits ^ (bits >> 16);
  }
  void Grow() {
    std::vector<uint32_t> old(std::max<size_t>(64, 2 * slots_.size()));
    old.swap(slots_);
    for (const uint32_t bits : old) {
      if (bits != 0) SlotOf(bits) = bits;
    }
  }

  std::vector<uint32_t> slots_;
  size_t count_ = 0;
};

// Counts the steps of a walk and lets the host stop it every so many.
class Progress {
 public:
  Progress(IS& is, uint32_t interval) : is_(is), steps_(is.Status.dwBuilt), interval_(interval) {}

  // False once the host has asked to stop.
  bool Step() {
    ++steps_;
    if (interval_ != 0 && steps_ % interval_ == 0 && !is_.ReportStatus()) return false;
    return !is_.failed();
  }

 private:
  IS& is_;
  uint64_t steps_;
  const uint32_t interval_;
};

// Sets the host's interval for as long as a walk lasts.
class IntervalDuring {
 public:
  IntervalDuring(IS& is, uint32_t interval)
      : is_(is), saved_(std::exchange(is.Status.dwInterval, interval)) {}
  ~IntervalDuring() { is_.Status.dwInterval = saved_; }
  IntervalDuring(const IntervalDuring&) = delete;
  IntervalDuring& operator=(const IntervalDuring&) = delete;

 private:
  IS& is_;
  const uint32_t saved_;
};

class Selector {
 public:
  Selector(IS& is, RuleNode node, std::vector<RuleNode> outer = {})
      : is_(is), node_(node), opcode_(node.opcode()), outer_(std::move(outer)) {}

  std::optional<Selection> Run() {
    const RuleNode first = node_.Inside();
    const Opcode kind = first.opcode();
    std::optional<Selection> selection;
    if (kind == Opcode::TYPE_NAME) {
      if (opcode_ != Opcode::REJECT_OP && !HasScope(is_, node_)) return Done(std::nullopt);
      path_ = first.payload();
      selection.emplace(Selection{.card = CardOf(path_)});
      ds_ = selection->card < is_.lpCards.size() ? is_.DSOf(is_.lpCards[selection->card]) : nullptr;
      if (!ds_) return Done(std::move(selection));
      switch (opcode_) {
        case Opcode::EXTRACT:
        case Opcode::LOOKUP:
          ExtractFromPath(*selection);
          break;
        case Opcode::REJECT_OP:
          RejectFromPath(*selection);
          break;
        default:
          OrderFromPath(*selection);
          break;
      }
      return Done(std::move(selection));
    }
    if (!Nests(opcode_, kind) || !HasScope(is_, node_)) return Done(std::nullopt);
    is_.rules.lpRule = first.Inside();
    std::vector<RuleNode> enclosing = outer_;
    enclosing.push_back(node_);
    selection = Selector(is_, first, std::move(enclosing)).Run();
    if (!selection) selection.emplace();
    ds_ = selection->card < is_.lpCards.size() ? is_.DSOf(is_.lpCards[selection->card]) : nullptr;
    if (!ds_ || selection->objects.empty() || is_.failed()) return Done(std::move(selection));
    if (opcode_ == Opcode::EXTRACT || opcode_ == Opcode::LOOKUP) {
      FilterInner(*selection, first.After());
    } else {
      OrderInner(*selection);
    }
    return Done(std::move(selection));
  }

 private:
  std::optional<Selection> Done(std::optional<Selection> selection) {
    is_.rules.lpRule = node_.After();
    return selection;
  }

  uint16_t CardOf(ByteView path) const {
    if (!is_.isBuilding()) return is_.parser.wCurCard;
    return path.size() >= 2 ? LoadBE16(path.data()) : UINT16_MAX;
  }
  // A path of the card alone names the card's root object.
  bool NamesCard() const { return is_.isBuilding() ? path_.size() < 4 : path_.size() < 2; }

  // The object that the path stands on at this combination, none when it stands on nothing.
  DIADDR Candidate(Selection& selection) {
    if (NamesCard()) return is_.lpCards[selection.card].diRoot;
    const uint16_t rp = GetParmData(is_, path_, false);
    if (rp == 0) return {};
    selection.rp = rp;
    return is_.rules.rp(rp).current;
  }

  bool IsInvalid(DIADDR object) {
    const ItemRef item = GethpDI(*ds_, object);
    return !item || item->isInvalid();
  }

  // Every combination of the scope's occurrences, the walk stopping when `visit` returns false. Without
  // occurrences to step, the one combination that the rule stands on. A function inside another also steps
  // the parameters of the functions around it: a path that both name belongs to the outer one's scope, and
  // the outer one only reads what the inner one gives.
  template <typename Visit>
  void Walk(Visit&& visit) {
    SeriesRPs list = InitializeSeriesRPs(is_, node_);
    for (auto outer = outer_.rbegin(); outer != outer_.rend(); ++outer) {
      const SeriesRPs more = InitializeSeriesRPs(is_, *outer);
      list.insert(list.end(), more.begin(), more.end());
    }
    do {
      if (!visit() || is_.failed()) break;
    } while (!list.empty() && UpdateSeriesRPs(is_, list));
  }

  void ExtractFromPath(Selection& selection) {
    const IntervalDuring interval(is_, 64);
    Progress progress(is_, is_.Status.dwInterval);
    const RuleNode condition = node_.Inside().After();
    std::optional<ObjectSet> selected(std::in_place);
    Walk([&] {
      if (!progress.Step()) return false;
      is_.rules.lpRule = condition;
      if (!Evaluate(is_)) return !is_.failed();
      const DIADDR object = Candidate(selection);
      if (!object) return true;
      if (!Kept(selected, selection.objects, object)) Push(selection.objects, object, Allocation::ItemList);
      return opcode_ != Opcode::LOOKUP;
    });
  }

  // Whether the object is already selected, noting it when it is not. Without room for the index of the
  // selected objects, they are looked through one by one.
  static bool Kept(std::optional<ObjectSet>& index, const std::vector<DIADDR>& selected, DIADDR object) {
    if (index) {
      try {
        return !index->Insert(object);
      } catch (const std::bad_alloc&) {
        index.reset();
      }
    }
    return std::find(selected.begin(), selected.end(), object) != selected.end();
  }

  // REJECT counts its combinations on the countdown of output building, which it shares with the rules.
  void RejectFromPath(Selection& selection) {
    Walk([&] {
      const DIADDR object = Candidate(selection);
      if (object && IsInvalid(object)) Push(selection.objects, object, Allocation::ItemList);
      return is_.CountForStatus();
    });
  }

  // UNIQUE and the sorts over a path: the value of the first argument at every combination.
  void OrderFromPath(Selection& selection) {
    Progress progress(is_, is_.Status.dwInterval);
    Ordering ordering(*this, selection, /*plain=*/true);
    Walk([&] {
      is_.rules.lpRule = node_.Inside();
      Value value = FindOperand(is_);
      if (!value) return false;
      if (TreatLikeNone(*value) || !value->diaddr) return true;
      const DIADDR object = value->diaddr;
      if (NamesCard() || selection.rp == 0) Candidate(selection);
      if (opcode_ == Opcode::UNIQUE) selection.lastVisited = object;
      if (opcode_ == Opcode::UNIQUE && IsInvalid(object)) return true;
      return ordering.Add(object, *value, progress);
    });
    ordering.Finish();
  }

  void OrderInner(Selection& selection) {
    Progress progress(is_, is_.Status.dwInterval);
    std::vector<DIADDR> inner = std::move(selection.objects);
    selection.objects.clear();
    Ordering ordering(*this, selection, /*plain=*/false);
    for (const DIADDR object : inner) {
      Value value = ValueOf(is_, selection, object);
      if (!value) continue;
      if (!ordering.Add(object, *value, progress)) break;
    }
    ordering.Finish();
  }

  void FilterInner(Selection& selection, RuleNode condition) {
    Progress progress(is_, is_.Status.dwInterval);
    std::vector<DIADDR>& objects = selection.objects;
    size_t retained = 0;
    for (size_t place = 0; place < objects.size(); ++place) {
      if (!progress.Step()) break;
      const DIADDR object = objects[place];
      StandOn(is_, selection, object);
      is_.rules.lpRule = condition;
      if (Evaluate(is_)) {
        selection.kept.Move(place, retained);
        objects[retained++] = object;
      }
      if (is_.failed()) break;
    }
    objects.resize(retained);
    selection.kept.Keep(retained);
  }

  // The index of UNIQUE, which keeps values ascending and drops one that it finds, or of the sorts, which
  // keep them descending, a value equal to others going behind the first of them that a probe meets.
  class Ordering {
    // A candidate as the index holds it: its number, and beside it the head of its bytes or of its order key,
    // with their size and the set in which they order as bytes, or the head of its number. A probe reads all
    // of it at once, and mostly nothing else.
    struct Probed {
      static Probed Of(uint32_t member, std::optional<CharSet> set, ByteView bytes, const Operand& value) {
        Probed entry{
            .member = member, .size = static_cast<uint8_t>(std::min<size_t>(bytes.size(), 9)), .set = set};
        if (set) entry.head = HeadOf(bytes, *set);
        if (value.isMP() && !value.isNone()) {
          const NumberHead ofNumber = HeadOf(value.mp);
          entry.head = ofNumber.magnitude;
          entry.number = true;
          entry.negative = ofNumber.negative;
          entry.zero = ofNumber.zero;
          entry.whole = ofNumber.whole;
        }
        return entry;
      }
      NumberHead numberHead() const {
        return {.magnitude = head, .negative = negative, .zero = zero, .whole = whole};
      }

      uint64_t head = 0;
      uint32_t member = 0;
      uint8_t size = 0;  // of a text, and 9 for any that is longer than its head
      std::optional<CharSet> set;
      bool number : 1 = false;
      bool negative : 1 = false;
      bool zero : 1 = false;
      bool whole : 1 = false;
      bool keyed : 1 = false;  // the bytes are the text's order key
    };
    static_assert(sizeof(Probed) == 16);

   public:
    // `plain`: the sorts over a path compare texts byte for byte, pattern codes and all.
    Ordering(Selector& selector, Selection& selection, bool plain)
        : is_(selector.is_),
          selection_(selection),
          unique_(selector.opcode_ == Opcode::UNIQUE),
          up_(selector.opcode_ == Opcode::SORTUP),
          plain_(plain && !unique_),
          ds_(selector.ds_) {}

    bool Add(DIADDR object, Operand& value, Progress& progress) {
      const uint32_t member = static_cast<uint32_t>(candidates_.size());
      bool going = true;
      bool metEqual = false;
      const auto probe = [&](const Probed& entry) {
        if (!going) return Probe::Stop;
        if (!progress.Step()) {
          going = false;
          return Probe::Stop;
        }
        if (unique_) {
          switch (Compare(value, entry)) {
            case Order::Greater:
              return Probe::Up;
            case Order::Equal:
              return Probe::Stop;
            default:
              return Probe::Down;
          }
        }
        switch (Compare(value, entry)) {
          case Order::Equal:
            metEqual = true;
            return Probe::Up;
          case Order::Greater:
            return metEqual ? Probe::Stop : Probe::Up;
          default:
            return metEqual ? Probe::Stop : Probe::Down;
        }
      };
      Push(candidates_, object, Allocation::Buffer);
      ReadCard(object, value);
      const ByteView bytes = value.isMP() ? ByteView() : is_.GetDataPtr(value);
      const std::optional<CharSet> bytewise = ByteOrderedSet(is_, value, bytes);
      held_.Hold(value, bytes, bytewise);
      Push(keyStarts_, keys_.size(), Allocation::Buffer);
      if (!bytewise) Reserve(keys_, keys_.size() + kMostKeyBytes * bytes.size(), Allocation::Buffer);
      const std::optional<CharSet> keyed =
          bytewise ? std::nullopt : OrderKey(is_, value, bytes, /*codesCount=*/!plain_, keys_);
      newestSet_ = bytewise ? bytewise : keyed;
      newestBytes_ = keyed ? KeyOf(member) : held_.BytesOf(member);
      newest_ = Probed::Of(member, newestSet_, newestBytes_, value);
      newest_.keyed = keyed.has_value();
      newestNumber_ = newest_.number;
      const bool inserted = index_.Insert(newest_, probe, unique_);
      if (!going) return false;
      if (unique_ && inserted) {
        Push(selection_.objects, object, Allocation::ItemList);
        Push(uniqueMembers_, member, Allocation::Buffer);
      }
      return !is_.failed();
    }

    void Finish() {
      if (unique_) return KeepBytes(uniqueMembers_);
      std::vector<uint32_t> order;
      Reserve(order, index_.size(), Allocation::Buffer);
      for (const Probed& entry : index_.Entries()) order.push_back(entry.member);
      if (up_) std::reverse(order.begin(), order.end());
      selection_.objects.clear();
      Reserve(selection_.objects, order.size(), Allocation::ItemList);
      for (const uint32_t member : order) selection_.objects.push_back(candidates_[member]);
      KeepBytes(order);
    }

   private:
    // For UNIQUE the order of the new value against a held one, for the sorts that of the held one against
    // the new. Two texts that order by their bytes or by their order keys, and two numbers, compare by those
    // alone, mostly by their heads, and the held one is not made an operand again.
    Order Compare(Operand& value, const Probed& held) {
      const uint32_t entry = held.member;
      if (newestSet_) {
        if (const std::optional<Order> order = CompareBytewise(held)) return *order;
        // The full comparison may change the new value, which the bytes held of it then no longer show.
        newestSet_.reset();
      }
      if (newestNumber_ && held.number) {
        if (const std::optional<Order> order = unique_
                                                   ? CompareHeads(newest_.numberHead(), held.numberHead())
                                                   : CompareHeads(held.numberHead(), newest_.numberHead()))
          return *order;
      }
      if (value.isMP() && !value.isNone() && held_.HoldsNumber(entry)) {
        held_.RestoreNumber(entry, keptNumber_);
        return static_cast<Order>(unique_ ? MPCompare(value.mp, keptNumber_)
                                          : MPCompare(keptNumber_, value.mp));
      }
      newestNumber_ = false;
      held_.Restore(entry, *kept_);
      if (unique_) return DoCompare(is_, value, *kept_);
      const ScopedValue mode(is_.values.match.byCompareMode,
                             plain_ ? CompareMode::Plain : is_.values.match.byCompareMode);
      return DoCompare(is_, *kept_, value);
    }

    // The bytes that an input card gives for the object, which handing it out reads again. Those of a text
    // are about to be fetched for its value. A number has read them already: the sorts read them once more
    // while their window is at hand, but UNIQUE hands its members out in the card's order, and so finds
    // their windows at hand then too.
    void ReadCard(DIADDR object, Operand& value) {
      CardRead read;
      if (keeps_ && value.wf == ds_ && value.diaddr == object && !value.ownsBuffer()) {
        std::optional<KeptBytes::Read> from;
        CardBytes number;
        ByteView bytes;
        if (!value.isMP() && !value.hasData()) {
          from = {value.offset, value.length};
          bytes = is_.GetDataPtr(value);
        } else if (value.isMP() && !unique_) {
          const ItemRef item = GethpDI(*ds_, object);
          if (item && !item->hasActualContent()) {
            from = {item->dwOffset, item->dwLength};
            number = is_.storage.GetData(*ds_, item->dwOffset, item->dwLength);
            bytes = number.bytes;
          }
        }
        if (from) {
          read = {.read = *from,
                  .start = readBytes_.size(),
                  .size = static_cast<uint32_t>(bytes.size()),
                  .made = true};
          Reserve(readBytes_, readBytes_.size() + bytes.size(), Allocation::Buffer);
          readBytes_.insert(readBytes_.end(), bytes.begin(), bytes.end());
        }
      }
      Push(reads_, read, Allocation::Buffer);
    }

    // The bytes read of the members, in the order in which they are handed out, which then reads none.
    void KeepBytes(const std::vector<uint32_t>& order) {
      if (!keeps_) return;
      size_t bytes = 0;
      for (const uint32_t member : order) bytes += reads_[member].size;
      selection_.kept.Reserve(order.size(), bytes);
      for (const uint32_t member : order) {
        const CardRead& read = reads_[member];
        selection_.kept.Add(read.made ? std::optional(read.read) : std::nullopt,
                            ByteView(readBytes_.data() + read.start, read.size));
      }
    }

    // Most pairs part in their heads, which lie together, and so their bytes, which lie apart, are not read.
    std::optional<Order> CompareBytewise(const Probed& held) const {
      if (held.set != newestSet_ || held.keyed != newest_.keyed) return std::nullopt;
      const uint32_t entry = held.member;
      const Probed& newest = newest_;
      // Keys hold no pattern codes.
      const CompareMode mode =
          (unique_ || !plain_) && !held.keyed ? is_.values.match.byCompareMode : CompareMode::Plain;
      // Read only when the heads leave the order open.
      const auto heldBytes = [&] { return held.keyed ? KeyOf(entry) : held_.BytesOf(entry); };
      if (unique_) {
        if (const std::optional<Order> order =
                CompareHeads(newest.head, newest.size, held.head, held.size, *held.set, mode))
          return order;
        return CompareByteOrdered(newestBytes_, heldBytes(), *held.set, mode);
      }
      if (const std::optional<Order> order =
              CompareHeads(held.head, held.size, newest.head, newest.size, *held.set, mode))
        return order;
      return CompareByteOrdered(heldBytes(), newestBytes_, *held.set, mode);
    }

    // The key of a member, empty unless it has one.
    ByteView KeyOf(uint32_t member) const {
      const uint64_t start = keyStarts_[member];
      const uint64_t end = member + 1 < keyStarts_.size() ? keyStarts_[member + 1] : keys_.size();
      return {keys_.data() + start, static_cast<size_t>(end - start)};
    }

    IS& is_;
    Selection& selection_;
    const bool unique_;
    const bool up_;
    const bool plain_;
    DS* const ds_;
    std::vector<DIADDR> candidates_;
    HeldValues held_;  // the value of each candidate
    // The order keys of the candidates that have one, one after another, and where each one's begins.
    std::vector<uint8_t> keys_;
    std::vector<uint64_t> keyStarts_;
    // Of each candidate, the bytes that its card gives for it, where they were read.
    struct CardRead {
      KeptBytes::Read read;
      uint64_t start = 0;  // in readBytes_
      uint32_t size = 0;
      bool made = false;
    };
    const bool keeps_ = ds_ && is_.lpCards[selection_.card].isInput();
    std::vector<CardRead> reads_;
    std::vector<uint8_t> readBytes_;
    std::vector<uint32_t> uniqueMembers_;  // those that UNIQUE keeps
    Value kept_ = is_.GetOperand();        // a held value, made again for a comparison
    MP keptNumber_;                        // the same for a held number compared with a number
    // The set in which the value being added orders by its bytes, while its held copy still shows it, and
    // those bytes.
    std::optional<CharSet> newestSet_;
    ByteView newestBytes_;
    bool newestNumber_ = false;  // the same for a number and its head
    Probed newest_;
    ProbeIndex<Probed> index_;
  };

  IS& is_;
  const RuleNode node_;
  const Opcode opcode_;
  const std::vector<RuleNode>
      outer_;  // the functions that this one is the first argument of, outermost first
  ByteView path_;
  DS* ds_ = nullptr;
};

}  // namespace

std::optional<Selection> Select(IS& is, RuleNode node) { return Selector(is, node).Run(); }

void StandOn(IS& is, const Selection& selection, DIADDR object) {
  if (selection.rp == 0) return;
  RuleState& rules = is.rules;
  RP& rp = rules.rp(selection.rp);
  if (rp.current == object && rp.usable()) return;
  rp.current = object;
  rules.typeCursor[rp.type] = object;
  rp.flags.Clear(RPFlag::Unusable);
  ResetDown(is, selection.card, selection.rp);
}

void StandAtEnd(IS& is, const Selection& selection) {
  if (selection.rp == 0 || !selection.lastVisited || selection.card >= is.lpCards.size()) return;
  DS* ds = is.DSOf(is.lpCards[selection.card]);
  if (!ds) return;
  RuleState& rules = is.rules;
  const DIADDR last = selection.lastVisited;
  RP& rp = rules.rp(selection.rp);
  rp.current = last;
  rules.typeCursor[rp.type] = last;
  rp.flags.Clear(RPFlag::Unusable);
  // A container is recorded after what it contains: the first occurrence at or after the object is its own.
  for (uint16_t at = selection.rp; !rules.rp(at).is(RPFlag::FirstLevel);) {
    at = rules.rp(at).parent;
    RP& above = rules.rp(at);
    if (at == 0 || above.is(RPFlag::Fixed)) break;
    if (above.current && above.current < last) {
      ItemRef item = GethpDI(*ds, above.current);
      while (item && item.address() < last) item = GetNextDI(std::move(item));
      if (item) {
        above.current = item.address();
        rules.typeCursor[above.type] = above.current;
      }
    }
    if (above.is(RPFlag::FirstLevel)) break;
  }
}

Value ValueOf(IS& is, const Selection& selection, DIADDR object, const KeptBytes* kept, size_t place) {
  if (selection.card >= is.lpCards.size()) return {};
  DS* ds = is.DSOf(is.lpCards[selection.card]);
  if (!ds) return {};
  const ItemRef item = GethpDI(*ds, object);
  if (!item) return {};
  is.rules.lpRefDS = ds;
  // Bytes that an input card gave once it gives again, unless they are content kept apart from it.
  std::optional<CardBytes> content;
  if (kept && !item->hasActualContent() && is.lpCards[selection.card].isInput())
    content = kept->Find(place, item->dwOffset, item->dwLength);
  return ObjectValue(is, selection.card, *ds, item, std::move(content));
}

}  // namespace nexapi
