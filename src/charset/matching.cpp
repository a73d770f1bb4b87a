#include "charset/matching.h"

#include <algorithm>
#include <optional>

#include "charset/match_walk.h"

namespace nexapi {
namespace {

// A character as it is ordered: by its value, then by the bytes that follow. A single-byte character has none
// of those, and neither has a full-width one that stands for it.
struct Rank {
  uint8_t value;
  ByteView trail = {};
};

Rank RankOf(const CSDESC& set, ByteView character) {
  if (character.size() == 1) return {character[0]};
  const Rank rank = set.id == CharSet::UNICODEL ? Rank{character[1], character.first(1)}
                                                : Rank{character[0], character.subspan(1)};
  const auto equivalent = set.equivTable ? set.equivTable->Find(rank.value, rank.trail[0]) : std::nullopt;
  return equivalent ? Rank{*equivalent} : rank;
}

// Whether a text stops inside a character, as a prefix of data that goes on with the rest of it would. Bytes
// alike are no match then in the sets whose characters are compared whole.
bool EndsInsideCharacter(const CSDESC& set, ByteView text) {
  if (!set.equivTable) return false;
  bool isCut = false;
  for (ShiftState state = ShiftState::Single; !text.empty();) {
    const TextUnit unit = NextUnit(set.id, text, state);
    isCut = unit.isCut;
    text = text.subspan(unit.length);
  }
  return isCut;
}

// A position in a text. Its bytes are divided into characters only in the sets that have equivalents; in
// UTF-8, as in a single-byte set, the bytes themselves give the order.
class Cursor {
 public:
  struct Unit {
    ByteView bytes;
    ShiftState shiftAfter;
    bool isShift = false;
    bool isCut = false;
  };

  Cursor(const CSDESC& set, ByteView text, ShiftState shift = ShiftState::Single)
      : set_(&set), rest_(text), shift_(shift) {}

  bool AtEnd() const { return rest_.empty(); }
  ByteView Front() const { return rest_; }
  void Skip(size_t bytes) { rest_ = rest_.subspan(bytes); }

  Unit Peek() const {
    if (!set_->equivTable) return {rest_.first(1), shift_};
    ShiftState shift = shift_;
    const TextUnit unit = NextUnit(set_->id, rest_, shift);
    return {rest_.first(unit.length), shift, unit.isShift, unit.isCut};
  }
  // `bytes` may differ from the unit's length where the other text divides the same bytes differently.
  void Pass(const Unit& unit, size_t bytes) {
    shift_ = unit.shiftAfter;
    hasShifted_ |= unit.isShift;
    Skip(bytes);
  }
  void Pass(const Unit& unit) { Pass(unit, unit.bytes.size()); }
  bool PassQelShift() {
    if (set_->id != CharSet::QEL || AtEnd() || !Peek().isShift) return false;
    Pass(Peek());
    return true;
  }

  // What the last shift that was passed has left.
  std::optional<ShiftState> lastShift() const { return hasShifted_ ? std::optional(shift_) : std::nullopt; }

 private:
  const CSDESC* set_;
  ByteView rest_;
  ShiftState shift_ = ShiftState::Single;
  bool hasShifted_ = false;
};

// The data of one comparison: the Subject of charset/match_walk.h.
class Matcher {
 public:
  Matcher(const CSDESC& set, ByteView data, MatchState& state, bool ignoreCase)
      : set_(set),
        data_(data),
        at_(set, data, set.id == CharSet::QEL ? state.byShift : ShiftState::Single),
        state_(state),
        ignoreCase_(ignoreCase) {}

  // Only a match changes the caller's shift state.
  Match Conclude(int order) const {
    if (order != 0) return {.order = order};
    if (set_.id == CharSet::QEL) state_.byShift = at_.lastShift().value_or(state_.byShift);
    return {.length = position()};
  }

  int MatchPattern(ByteView text) {
    mode_ = ignoreCase_ ? CompareMode::Plain : state_.byCompareMode;
    passesShifts_ = mode_ == CompareMode::WithCodes;
    Cursor pattern(set_, text);
    return WalkPattern(*this, pattern, mode_, state_);
  }

  int OrderAgainst(ByteView text) {
    mode_ = state_.byCompareMode;
    passesShifts_ = false;
    Cursor second(set_, text);
    return WalkBoth(*this, second, mode_);
  }

  bool AtEnd() const { return at_.AtEnd(); }
  ByteView Front() const { return at_.Front(); }

  bool SkipSpace(SpaceRun run) {
    const ByteView reach = run == SpaceRun::OfOrdering ? Front() : Take(Front(), kMaxSpaceRun);
    size_t length = 0;
    for (; length < reach.size(); length += narrowWidth()) {
      const auto code = NarrowCode(reach.subspan(length));
      if (!code || !set_.charTypes.IsSpace(*code)) break;
    }
    at_.Skip(length);
    return length > 0;
  }

  bool OrdersBeforeSpace() const {
    const auto code = NarrowCode(Front());
    return code && *code < set_.classTable.space;
  }

  Quote FrontQuote() const {
    const auto code = NarrowCode(Front());
    if (code == set_.classTable.doubleQuote) return Quote::Double;
    return code == set_.classTable.singleQuote ? Quote::Single : Quote::None;
  }
  void SkipQuote() { at_.Skip(narrowWidth()); }

  bool TakeSame(Cursor& text) {
    if (!set_.equivTable) {
      const size_t common = CommonLength(Front(), text.Front());
      at_.Skip(common);
      text.Skip(common);
      return common > 0;
    }
    // In QEL, words without shifts of their own face double-byte data, and the other way round.
    const Cursor::Unit mine = at_.Peek(), theirs = text.Peek();
    const ByteView bytes = Take(text.Front(), std::max(mine.bytes.size(), theirs.bytes.size()));
    if (bytes.size() < mine.bytes.size() || !StartsWith(Front(), bytes)) return false;
    at_.Pass(mine, bytes.size());
    text.Pass(theirs, bytes.size());
    return true;
  }

  int TakeAlike(Cursor& text) {
    if (passesShifts_) {
      const bool inData = at_.PassQelShift();
      if (text.PassQelShift() || inData) return 0;
    }
    const Cursor::Unit mine = at_.Peek(), theirs = text.Peek();
    if (mine.isCut) return -1;
    if (!ignoreCase_ || !AreSameLetter(mine.bytes, theirs.bytes)) {
      if (const int order = TestEquivalents(set_, mine.bytes, theirs.bytes)) return order;
    }
    at_.Pass(mine);
    text.Pass(theirs);
    return 0;
  }

  int AfterData(Cursor& text) const {
    if (passesShifts_) text.PassQelShift();
    return text.AtEnd() || (mode_ == CompareMode::WithCodes && IsOptionalSpaceOnly(text.Front())) ? 0 : -1;
  }

  int MatchRun(ByteView bytes) {
    if (!HasShifts(set_.id) && StartsWith(Front(), bytes) && !EndsInsideCharacter(set_, bytes)) {
      at_.Skip(bytes.size());
      return 0;
    }
    Cursor run(set_, bytes);
    return WalkPattern(*this, run, CompareMode::Plain, state_);
  }

  // A three-part element is its leading part and then the run that follows the element, the target. Between
  // the two the data may have a name that ends in the suffix, such as the prefix of a qualified name.
  int MatchThreePart(BStr::Iterator& element) {
    const BStr suffix = element->suffix();
    const bool hasLeading = !element->leading().bytes().empty();
    const bool led = Attempt([&] { return WalkLiteral(*this, element->leading(), state_); }) == 0;
    const BStr::Iterator next = element.rest().begin();
    const ByteView target = next->code == LiteralCode::Run ? next->text() : ByteView{};
    const auto matchRun = [this](ByteView run) { return MatchRun(run); };
    // An element that ends the literal matches whether or not its leading part is there.
    const bool endsLiteral = next == element.rest().end();
    if (target.empty()) return led || endsLiteral ? MatchWithoutTarget(FirstRun(suffix), matchRun) : 1;

    element = next;
    if (!led) return Front()[0] == target[0] ? MatchTarget(target, matchRun) : 1;
    size_t allowance = 0;
    for (const LiteralElement& part : suffix) {
      if (part.code == LiteralCode::Run) allowance += CountNonWord(part.text());
    }
    return Scan(target, FirstRun(suffix), allowance, hasLeading, matchRun).order;
  }

  // In a pattern the target is all the rest.
  ThreePartOutcome MatchThreePart(const LiteralElement& construct, ByteView target) {
    if (++threeParts_ > kMaxThreeParts) return {1, true};
    const auto matchPattern = [this](ByteView pattern) { return MatchPattern(pattern); };
    const ByteView leading = construct.leading().bytes(), suffix = construct.suffix().bytes();
    if (Attempt([&] { return MatchPattern(leading); }) != 0) {
      if (target.empty() || Front()[0] != target[0]) return {1, false};
      return {MatchTarget(Take(target, leading.size()), matchPattern), true};
    }
    if (target.empty()) return {MatchWithoutTarget(suffix, matchPattern), true};
    return Scan(target, suffix, CountNonWord(suffix), !leading.empty(), matchPattern);
  }

 private:
  size_t position() const { return data_.size() - Front().size(); }
  size_t narrowWidth() const { return IsUcs2(set_.id) ? 2 : 1; }

  static size_t CommonLength(ByteView a, ByteView b) {
    return static_cast<size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
  }

  static ByteView FirstRun(BStr literal) {
    const BStr::Iterator first = literal.begin();
    return first->code == LiteralCode::Run ? first->text() : ByteView{};
  }

  // The byte by which the set's tables know the first character of a text, if they can.
  std::optional<uint8_t> NarrowCode(ByteView text) const {
    if (!IsUcs2(set_.id)) return text[0];
    const size_t low = set_.id == CharSet::UNICODE ? 1 : 0;
    if (text.size() < 2 || text[1 - low] != 0) return std::nullopt;
    return text[low];
  }

  bool AreSameLetter(ByteView a, ByteView b) const {
    if (a.size() != narrowWidth() || b.size() != narrowWidth()) return false;
    const auto first = NarrowCode(a), second = NarrowCode(b);
    return first && second && set_.charTypes.ToUpper(*first) == set_.charTypes.ToUpper(*second);
  }

  // The character at a place in a text: a unit in the sets with equivalents, in UTF-8 the sequence that its
  // first byte begins, else one byte.
  Cursor::Unit CharacterAt(const Cursor& at) const {
    Cursor::Unit unit = at.Peek();
    if (set_.id == CharSet::UTF8) unit.bytes = Take(at.Front(), utf8lens(at.Front()[0]));
    return unit;
  }

  bool IsWordCharacter(ByteView character) const {
    const auto code = character.size() == narrowWidth() ? NarrowCode(character) : std::nullopt;
    return code && set_.charTypes.IsWord(*code);
  }

  size_t CountNonWord(ByteView text) const {
    size_t count = 0;
    for (Cursor at(set_, text); !at.AtEnd();) {
      const Cursor::Unit character = CharacterAt(at);
      count += IsWordCharacter(character.bytes) ? 0 : 1;
      at.Pass(character);
    }
    return count;
  }

  // Stays in place unless `match` succeeds.
  template <typename Action>
  int Attempt(Action match) {
    const Cursor start = at_;
    const int order = match();
    if (order != 0) at_ = start;
    return order;
  }

  // The data begins with the target's first byte.
  template <typename MatchText>
  int MatchTarget(ByteView target, MatchText match) {
    if (target.size() > 1) return Attempt([&] { return match(target); });
    at_.Skip(1);
    return 0;
  }

  // With nothing to look for, the suffix is taken if it stands here.
  template <typename MatchText>
  int MatchWithoutTarget(ByteView suffix, MatchText match) {
    Attempt([&] { return match(suffix); });
    return 0;
  }

  // Looks for the target, either at once or right behind the suffix. On the way it passes word characters,
  // and `allowance` others; the target is looked for only where a character begins. A target that is found
  // too soon after the leading part makes the order 1; if nothing is found, the order is that of a missing
  // leading part (-1) or 1.
  template <typename MatchText>
  ThreePartOutcome Scan(ByteView target, ByteView suffix, size_t allowance, bool hasLeading,
                        MatchText match) {
    int order = hasLeading ? 1 : -1;
    size_t skipped = 0;  // bytes
    for (size_t tried = 0; tried <= kMaxSkipped; ++tried) {
      if (AtEnd()) return {-1, true};
      const Cursor::Unit character = CharacterAt(at_);
      if (Front()[0] == target[0]) {
        const Cursor start = at_;
        const size_t end = position();
        if (MatchTarget(target, match) == 0) {
          if (skipped == 0 || (skipped >= suffix.size() && MatchBehind(end, suffix, match) == 0))
            return {0, true};
          if (skipped < suffix.size()) order = 1;
        }
        at_ = start;
      } else if (!IsWordCharacter(character.bytes) && allowance-- == 0) {
        return {1, false};
      }
      at_.Pass(character);
      skipped += character.bytes.size();
    }
    return {order, true};
  }

  // Matches the bytes that end at `end`, without moving.
  template <typename MatchText>
  int MatchBehind(size_t end, ByteView suffix, MatchText match) {
    const Cursor resume = std::exchange(at_, Cursor(set_, data_.subspan(end - suffix.size())));
    const int order = match(suffix);
    at_ = resume;
    return order;
  }

  const CSDESC& set_;
  ByteView data_;
  Cursor at_;
  MatchState& state_;
  bool ignoreCase_;
  CompareMode mode_ = CompareMode::Plain;  // the runs of a literal have no codes
  bool passesShifts_ = true;               // a shift of QEL on one side only is no difference
  int threeParts_ = 0;
};

// Most syntax that is tried in Japanese data is ruled out by a plain ASCII character on each side.
bool DifferInAscii(CharSet set, ByteView data, ByteView run) {
  constexpr uint8_t kFirstNonAscii = 0x80;
  if ((set != CharSet::SJIS && set != CharSet::EUC) || data.empty() || run.empty()) return false;
  return data[0] != run[0] && std::max(data[0], run[0]) < kFirstNonAscii;
}

}  // namespace

Match XCompare(const CSDESC& set, ByteView data, ByteView pattern, MatchState& state, bool ignoreCase) {
  if (set.id != CharSet::QEL && StartsWith(data, pattern) && !EndsInsideCharacter(set, pattern))
    return {.length = pattern.size()};
  Matcher matcher(set, data, state, ignoreCase);
  return matcher.Conclude(matcher.MatchPattern(pattern));
}

Match ZCompare(const CSDESC& set, ByteView data, BStr literal, MatchState& state, bool ignoreCase) {
  if (const auto run = literal.SoleRun(); run && !ignoreCase && DifferInAscii(set.id, data, *run))
    return MatchBytes(data, *run);
  Matcher matcher(set, data, state, ignoreCase);
  return matcher.Conclude(WalkLiteral(matcher, literal, state));
}

Match ZCompLit(const CSDESC& set, ByteView data, ByteView run, MatchState& state, bool ignoreCase) {
  Matcher matcher(set, data, state, ignoreCase);
  return matcher.Conclude(matcher.MatchRun(run));
}

int YCompare(const CSDESC& set, ByteView first, ByteView second, const MatchState& state, bool ignoreCase) {
  MatchState unchanged = state;
  unchanged.byShift = ShiftState::Single;  // whole texts
  return Matcher(set, first, unchanged, ignoreCase).OrderAgainst(second);
}

bool AppendRankKey(const CSDESC& set, ByteView text, std::vector<uint8_t>& key) {
  const size_t start = key.size();
  for (Cursor at(set, text); !at.AtEnd();) {
    const Cursor::Unit unit = at.Peek();
    const Rank rank = RankOf(set, unit.bytes);
    // A zero after the value would order as the end of a shorter rank.
    if (unit.isShift || unit.isCut || std::ranges::find(rank.trail, 0) != rank.trail.end()) {
      key.resize(start);
      return false;
    }
    key.push_back(rank.value);
    key.insert(key.end(), rank.trail.begin(), rank.trail.end());
    key.push_back(0);
    at.Pass(unit);
  }
  return true;
}

int TestEquivalents(const CSDESC& set, ByteView first, ByteView second) {
  const Rank a = RankOf(set, first), b = RankOf(set, second);
  return a.value != b.value ? OrderOf(a.value, b.value) : CompareBytes(a.trail, b.trail);
}

}  // namespace nexapi
