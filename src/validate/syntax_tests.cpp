// The syntax tests look at the position only: what a release character suspends is the business of the size
// search, which decides where data end. Every test views the card through a bounded view, which holds what a
// value could match, so data that end too soon are a mismatch and nothing is read past them. White space runs
// to 512 characters, and a character may take four bytes where the value has one.
#include "validate/syntax_tests.h"

#include <algorithm>
#include <optional>

#include "base/scoped.h"
#include "charset/match_walk.h"
#include "unicode/match.h"
#include "validate/found_syntax.h"
#include "validate/level_syntax.h"
#include "validate/member_list.h"
#include "validate/recorder.h"

namespace nexapi {
namespace {

constexpr size_t kWidestChar = 4;
constexpr size_t kSpaceRunChars = 512;
constexpr size_t kThreePartChars = 128;
// What the restriction list of a syntax item is shown of the data.
constexpr uint32_t kMemberView = 4096;
// Of a value taken from data, the trace shows so many bytes.
constexpr size_t kShownValue = 50;
// Past a zero byte, a value that begins with zero bytes is looked for under the first other byte among so
// many.
constexpr size_t kZerosLooked = 5;

// The most data that a value can match.
uint32_t ViewLength(BStr value) {
  size_t length = value.bytes().size() * kWidestChar;
  for (const LiteralElement& element : value) {
    if (element.code == LiteralCode::Space || element.code == LiteralCode::OptionalSpace) {
      length += kSpaceRunChars * kWidestChar;
    } else if (element.code == LiteralCode::ThreePart) {
      length += kThreePartChars * kWidestChar;
    }
  }
  return static_cast<uint32_t>(std::min<size_t>(length, kMaxCardSize));
}

// The least data that a value can match: none for optional white space and three-part elements.
size_t LeastLength(BStr value) {
  size_t length = 0;
  for (const LiteralElement& element : value) {
    if (element.code == LiteralCode::Run) {
      length += element.text().size();
    } else if (element.code != LiteralCode::OptionalSpace && element.code != LiteralCode::ThreePart) {
      length += element.bytes.size();
    }
  }
  return length;
}

// The data of the current card from an offset on.
class DataView {
 public:
  DataView(IS& is, uint32_t offset) : is_(is), ds_(*is.lpCurDS), offset_(offset) {}

  // Whether the data are known to end at or before the offset.
  bool atEnd() const { return ds_.endSeen() && offset_ >= ds_.dwDataSize; }
  // At least `length` bytes, or all that the card has from the offset.
  ByteView Get(uint32_t length) {
    if (!Holds(length)) {
      view_ = {};
      view_ = is_.storage.GetData(ds_, offset_, length);
      asked_ = length;
      cutShort_ = view_.bytes.size() < length;
    }
    return view_.bytes;
  }
  // Whether Get(length) would read nothing from the host: it has the bytes in view, or they are in the
  // card's current window. Reading from the host is how the end of the data becomes known.
  bool Costless(uint32_t length) const { return Holds(length) || ds_.window().Covers(offset_, length); }
  // The first byte in view, if any.
  std::optional<uint8_t> front() const {
    return view_.bytes.empty() ? std::nullopt : std::optional(view_.bytes[0]);
  }

 private:
  bool Holds(uint32_t length) const { return length <= asked_ || cutShort_ || atEnd(); }

  IS& is_;
  DS& ds_;
  const uint32_t offset_;
  CardBytes view_;
  uint32_t asked_ = 0;
  bool cutShort_ = false;
};

Match MatchValue(IS& is, CharSet set, DataView& data, BStr value, bool ignoreCase) {
  return MatchLiteral(is.EncodingOf(set), data.Get(ViewLength(value)), value, is.match,
                      {.ignoreCase = ignoreCase});
}

// Writes a message about the data at an offset, as if the top level, or the one below it, stood there.
void TraceAt(IS& is, uint32_t offset, Trace message, const TraceArgs& args, bool belowTop = false) {
  if (!is.trace.isOn()) return;
  LevelStack& levels = is.parser.levels;
  const bool lowered = belowTop && levels.depth() > 0;
  if (lowered) levels.Pop();
  {
    LS& level = levels.top();
    const ScopedValue position(level.dwOffset, offset);
    const ScopedValue length(level.dwLength, 0U);
    is.WriteToMsgFile(message, args);
  }
  if (lowered) levels.Reopen();
}

// Records a syntax item found in the data, without touching what the top level says of its own object.
void RecordSyntaxItem(IS& is, const TypeRec& item, uint32_t offset, uint32_t length) {
  LS& level = is.parser.levels.top();
  Flags<LevelState> state = level.byState;
  state.Clear({LevelState::ContentWaiting, LevelState::DefaultMatched, LevelState::InRestart,
               LevelState::BeganRestart});
  const ScopedValue position(level.dwOffset, offset);
  const ScopedValue span(level.dwLength, length);
  const ScopedValue initiator(level.wInitLen, 0U);
  const ScopedValue terminator(level.wTermLen, 0U);
  const ScopedValue status(level.byStatus, ObjectStatus{});
  const ScopedValue states(level.byState, state);
  SetTypeFound(is, item);
}

// The first bytes of a value, as a literal for the trace.
struct ShownValue {
  explicit ShownValue(ByteView text) {
    const size_t length = std::min(text.size(), kShownValue);
    bytes[0] = static_cast<uint8_t>(LiteralCode::Run);
    bytes[1] = static_cast<uint8_t>(length);
    CopyBytes(&bytes[2], text.first(length));
    literal = BStr(ByteView(bytes.data(), length + 2));
  }
  std::array<uint8_t, kShownValue + 2> bytes{};
  BStr literal;
};

// The member of the syntax item's restriction list that the data at the offset begin with.
class MemberAt {
 public:
  MemberAt(IS& is, const TypeRec& item, uint32_t offset) {
    LS& level = is.parser.levels.top();
    const ScopedValue position(level.dwOffset, offset);
    const ScopedValue length(level.dwLength, 0U);
    view_ = is.storage.GetData(*is.lpCurDS, offset, kMemberView);
    if (Timing_TestMemberList(is, *is.lpCurDS, item, view_.bytes, MemberLength::Find,
                              StoreLength::InTopLevel)) {
      member_ = Take(view_.bytes, level.dwLength);
    }
  }

  const std::optional<ByteView>& member() const { return member_; }

 private:
  CardBytes view_;
  std::optional<ByteView> member_;
};

class ActiveSyntaxTest {
 public:
  // `data` views the card from the top level's position.
  ActiveSyntaxTest(IS& is, DataView& data)
      : is_(is), table_(is.delims), level_(is.parser.levels.top()), data_(data) {}

  ActiveSyntax Run() {
    const ByteView front = data_.Get(std::max<uint32_t>(table_.lookAhead(), kZerosLooked + 1));
    if (front.empty()) return AtEndOfData();
    if (const std::optional<ActiveSyntax> found = WalkList(ListFor(front))) return *found;
    return WalkWhiteSpace();
  }

 private:
  // Data that begin with zero bytes may begin a value of a two-byte set.
  DelimId ListFor(ByteView front) const {
    if (front[0] != 0 || table_.FirstByKey(0) != 0) return table_.FirstByKey(front[0]);
    for (size_t i = 1; i <= kZerosLooked && i < front.size(); ++i) {
      if (front[i] != 0) return table_.FirstByKey(front[i]);
    }
    return 0;
  }

  std::optional<ActiveSyntax> WalkList(DelimId head) {
    uint32_t steps = 0;
    for (DelimId id = head; id != 0 && steps++ < table_.size(); id = table_[id].wNextFirst) {
      if (!is_.EncodingOf(table_[id].byCharset).usable())
        return ActiveSyntax{.kind = ActiveSyntax::Kind::Other};
      if (const Match match = Compare(id)) return Found(id, match.length);
    }
    return std::nullopt;
  }

  ActiveSyntax WalkWhiteSpace() {
    uint32_t steps = 0;
    for (DelimId id = table_.FirstByKey(DelimiterTable::kWhiteSpaceKey); id != 0 && steps++ < table_.size();
         id = table_[id].wNextFirst) {
      const Encoding encoding = is_.EncodingOf(table_[id].byCharset);
      if (!encoding.usable()) return {.kind = ActiveSyntax::Kind::Other};
      if (encoding.WhiteSpaceLength(data_.Get(kWidestChar)) == 0) continue;
      const Match match = Compare(id);
      if (!match) continue;
      table_.wWSMatch = static_cast<uint32_t>(match.length);
      if (match.length == 0) return {};
      return Found(id, match.length);
    }
    return {};
  }

  // No data remain: only a value that stands for none can be there. That is a property of the value, not of
  // what it matched last: optional white space that took three spaces before still takes none here.
  ActiveSyntax AtEndOfData() {
    uint32_t steps = 0;
    for (DelimId id = table_.FirstByKey(DelimiterTable::kWhiteSpaceKey); id != 0 && steps++ < table_.size();
         id = table_[id].wNextFirst) {
      if (!is_.EncodingOf(table_[id].byCharset).usable()) return {.kind = ActiveSyntax::Kind::Other};
      if (GetLitLen(table_[id].value()) == 0) return Found(id, 0);
    }
    return {};
  }

  Match Compare(DelimId id) {
    const Delim& record = table_[id];
    return MatchValue(is_, record.byCharset, data_, record.value(),
                      record.byFlags.Has(DelimFlag::IgnoreCase));
  }

  ActiveSyntax Found(DelimId id, size_t length) {
    if (length == 0) {
      length = 1;
    } else {
      table_[id].wMatchLen = static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX));
    }
    if (!IsOwn(id)) return {.kind = ActiveSyntax::Kind::Other};
    return {.kind = ActiveSyntax::Kind::OwnDelimiter, .length = static_cast<uint32_t>(length)};
  }

  // The level's delimiter, or the rest of it after its leading optional white space. An equal record that
  // another level activated first stands for it too: the data cannot tell them apart.
  bool IsOwn(DelimId id) const {
    const Delim& found = table_[id];
    uint32_t steps = 0;
    for (DelimId own = level_.wDelim; own != 0 && own <= table_.size() && steps++ <= table_.size();
         own = table_[own].wCont) {
      const Delim& record = table_[own];
      if (own == id ||
          (record.release == found.release && Equal(record.value().bytes(), found.value().bytes())))
        return true;
    }
    return false;
  }

  IS& is_;
  DelimiterTable& table_;
  const LS& level_;
  DataView& data_;
};

class DelimiterTestRun {
 public:
  DelimiterTestRun(IS& is, const TypeRec& group, DelimiterTest mode)
      : is_(is),
        table_(is.delims),
        group_(group),
        level_(is.parser.levels.top()),
        id_(level_.wDelim),
        peek_(mode == DelimiterTest::Peek),
        set_(is.map().Resolve(group.charset)),
        data_(is, level_.dwOffset) {}

  DelimiterFound Run() {
    if (id_ == 0 || id_ > table_.size()) return {};
    const DS& ds = *is_.lpCurDS;
    if (ds.endSeen() && level_.dwOffset >= ds.dwDataSize && GetLitLen(record().value()) != 0) return {};
    if (!is_.EncodingOf(set_).usable()) return {.kind = DelimiterFound::Kind::OtherSyntax};
    if (TakesValueHere() && (Item().restriction != 0 || record().hasValue())) return TakeValueFromData();

    const ActiveSyntax active = ActiveSyntaxTest(is_, data_).Run();
    if (active.kind == ActiveSyntax::Kind::Other) return {.kind = DelimiterFound::Kind::OtherSyntax};
    if (active.kind == ActiveSyntax::Kind::OwnDelimiter) {
      if (!peek_) Advance(active.length);
      return {.kind = DelimiterFound::Kind::Found, .length = active.length};
    }
    if (record().hasValue()) return CompareKnownValue(data_);
    if (!FindValue()) return {};
    // Finding the value may have read other data of the card, so the comparison takes a fresh look.
    DataView data(is_, level_.dwOffset);
    return CompareKnownValue(data);
  }

 private:
  Delim& record() { return table_[id_]; }
  const TypeRec& Item() const { return is_.type(table_[id_].wSource); }

  // A delimiter that is the data of a syntax item, and takes a new value in each occurrence of its group,
  // takes it where the group's first delimiter stands.
  bool TakesValueHere() const {
    const SyntaxObject& delimiter = group_.delimiter;
    if (peek_ || !delimiter.isVariable() || delimiter.usesLast() || table_[id_].wSource == 0) return false;
    return level_.wCurComp == 0 || (group_.groupSyntax.Has(Placement::Between) && level_.wCurComp <= 1);
  }

  DelimiterFound TakeValueFromData() {
    const bool wasFixed = record().byFlags.Has(DelimFlag::Fixed);
    record().byFlags.Clear(DelimFlag::Fixed);
    if (level_.byFlags.Has(LevelFlag::ActivatedDelimiter)) {
      table_.MakeDelimInactive(id_);
      level_.byFlags.Clear(LevelFlag::ActivatedDelimiter);
    }
    const TypeRec& item = Item();
    DataView data(is_, level_.dwOffset);
    if (item.restriction != 0) {
      const MemberAt member(is_, item, level_.dwOffset);
      if (is_.failed()) return {};
      if (!member.member() || !SetFoundValue(is_, id_, *member.member())) {
        is_.WriteToMsgFile(Trace::DelimiterNotInList, item);
        return {};
      }
    } else {
      // Without a list, the value that the delimiter has must stand there.
      const Match match = MatchValue(is_, set_, data, record().value(), IgnoresCase());
      if (!match) {
        is_.WriteToMsgFile(Trace::DelimiterMismatch, {.type = &group_, .literal = record().value()});
        return {};
      }
      record().wMatchLen = static_cast<uint16_t>(std::min<size_t>(match.length, UINT16_MAX));
    }
    const bool known = wasFixed && MatchValue(is_, set_, data, record().value(), IgnoresCase());
    if (!known) {
      RecordSyntaxItem(is_, item, level_.dwOffset, record().wMatchLen);
      if (is_.failed()) return {};
      const ShownValue shown(record().value().SoleRun().value_or(ByteView()));
      is_.WriteToMsgFile(Trace::DelimiterValue, {.type = &item, .literal = shown.literal});
    }
    record().byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
    if (table_.MakeDelimActive(id_)) level_.byFlags.Set(LevelFlag::ActivatedDelimiter);
    const uint32_t length = record().wMatchLen;
    Advance(length);
    level_.Charge(length);
    return {.kind = DelimiterFound::Kind::Found, .length = length};
  }

  // The value of a delimiter that no active record matched: the syntax item's in the card, or the default.
  bool FindValue() {
    if (record().wSource != 0 && TakeSyntaxItemValue(is_, id_)) return true;
    if (peek_) return false;
    const SyntaxObject& delimiter = group_.delimiter;
    if (delimiter.defaultLiteral != 0 && record().SetLiteral(is_.Literal(delimiter.defaultLiteral))) {
      record().byFlags.Set(DelimFlag::Fixed);
      table_.RaiseLookAhead(record().wLitLen);
      return true;
    }
    is_.WriteToMsgFile(Trace::DelimiterNotYetFound, {.type = &group_, .value = delimiter.value});
    return false;
  }

  // The data in view go only as far as the value could match, as they would in a look of its own.
  DelimiterFound CompareKnownValue(DataView& data) {
    const BStr value = record().value();
    const uint32_t reach = ViewLength(value);
    const Match match = CannotStandHere(data, reach)
                            ? Match{.order = -1}
                            : MatchLiteral(is_.EncodingOf(set_), Take(data.Get(reach), reach), value,
                                           is_.match, {.ignoreCase = IgnoresCase()});
    if (!match) {
      if (!peek_)
        is_.WriteToMsgFile(Trace::DelimiterMismatch, {.type = &group_, .literal = record().value()});
      return {};
    }
    const auto length = static_cast<uint32_t>(match.length);
    record().wMatchLen = static_cast<uint16_t>(std::min<size_t>(length, UINT16_MAX));
    if (peek_) return {.kind = DelimiterFound::Kind::Found, .length = 1};
    if (table_.MakeDelimActive(id_)) level_.byFlags.Set(LevelFlag::ActivatedDelimiter);
    Advance(length);
    if (level_.dwOccurs != 0) level_.Charge(length);
    return {.kind = DelimiterFound::Kind::Found, .length = length};
  }

  bool IgnoresCase() { return record().byFlags.Has(DelimFlag::IgnoreCase); }

  // A value that is a run of bytes to be matched as they are cannot stand where the data begin with another
  // byte. That is known from the first look at the data, provided that the look of the full comparison, as
  // far as `reach`, would read nothing more.
  bool CannotStandHere(const DataView& data, uint32_t reach) {
    const std::optional<ByteView> run = record().value().SoleRun();
    const std::optional<uint8_t> front = data.front();
    return run && !run->empty() && front && *front != (*run)[0] &&
           MatchesBytewise(is_.EncodingOf(set_), {.ignoreCase = IgnoresCase()}) && data.Costless(reach);
  }

  // Never past the end of the data: a value that stands for none counts as one byte.
  void Advance(uint32_t length) {
    const DS& ds = *is_.lpCurDS;
    uint64_t offset = uint64_t{level_.dwOffset} + length;
    if (ds.endSeen()) offset = std::min<uint64_t>(offset, std::max(ds.dwDataSize, level_.dwOffset));
    level_.dwOffset = static_cast<uint32_t>(std::min<uint64_t>(offset, kMaxCardSize));
  }

  IS& is_;
  DelimiterTable& table_;
  const TypeRec& group_;
  LS& level_;
  const DelimId id_;
  const bool peek_;
  const CharSet set_;
  DataView data_;  // from the position, for the active syntax and then the delimiter's own value
};

// An initiator, a terminator or an empty literal, at the position where it would stand.
class SyntaxObjectTest {
 public:
  enum class Role : uint8_t { Initiator, Terminator };

  SyntaxObjectTest(IS& is, const TypeRec& type, Role role)
      : is_(is),
        table_(is.delims),
        type_(type),
        role_(role),
        object_(role == Role::Initiator ? type.initiator : type.terminator),
        level_(is.parser.levels.top()),
        position_(role == Role::Initiator ? level_.dwOffset : level_.position()),
        set_(SyntaxCharsetOf(is, type, object_.charset())),
        data_(is, position_) {}

  bool Run(DelimId* record) {
    if (!object_ || !is_.EncodingOf(set_).usable()) return false;
    const Outcome outcome = object_.isVariable() ? TestVariable(record) : TestLiteral(record);
    if (is_.failed() || outcome.kind == Outcome::Refused) return false;
    if (outcome.kind == Outcome::Mismatch) {
      TraceMismatch();
      return false;
    }
    Accept(outcome.length);
    return true;
  }

 private:
  struct Outcome {
    enum Kind : uint8_t { Found, Mismatch, Refused } kind = Mismatch;  // Refused has been traced
    uint32_t length = 0;
  };
  static Outcome FoundWith(size_t length) { return {Outcome::Found, static_cast<uint32_t>(length)}; }

  bool initiator() const { return role_ == Role::Initiator; }

  Outcome TestLiteral(const DelimId* record) {
    const bool named = record && *record != 0 && *record <= table_.size();
    expected_ = named ? table_[*record].value() : is_.Literal(object_.value);
    size_t view = ViewLength(expected_);
    const size_t least = LeastLength(expected_);
    const DS& ds = *is_.lpCurDS;
    if (ds.endSeen()) view = std::min<size_t>(view, ds.dwDataSize - std::min(ds.dwDataSize, position_));
    if (view < least) return {};
    if (view == 0) return FoundWith(0);
    const Match match = MatchValue(is_, set_, data_, expected_, object_.ignoresCase());
    return match ? FoundWith(match.length) : Outcome{};
  }

  Outcome TestVariable(DelimId* record) {
    // Without a restriction list to take a value from, the value found last must stand there.
    const TypeRec& item = is_.type(object_.value);
    if (object_.usesLast() || item.restriction == 0) return TestLastValue(item);

    const MemberAt member(is_, item, position_);
    if (is_.failed()) return {Outcome::Refused};
    const DelimId id = member.member() ? SyntaxItemRecord(is_, item) : 0;
    if (id == 0 || !SetFoundValue(is_, id, *member.member())) {
      TraceAt(is_, position_, initiator() ? Trace::InitiatorNotInList : Trace::TerminatorNotInList,
              {.type = &item});
      return {Outcome::Refused};
    }
    table_[id].byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
    if (record && *record == 0) *record = id;
    const uint32_t length = table_[id].wMatchLen;
    TraceAt(is_, position_, initiator() ? Trace::InitiatorValue : Trace::TerminatorValue,
            {.type = &item, .literal = table_[id].value()});
    RecordSyntaxItem(is_, item, position_, length);
    return FoundWith(length);
  }

  Outcome TestLastValue(const TypeRec& item) {
    const DelimId id = table_.FindSource(item.id);
    if (id != 0 && !table_[id].hasValue()) TakeSyntaxItemValue(is_, id);
    if (id == 0 || !table_[id].hasValue()) {
      is_.WriteToMsgFile(initiator() ? Trace::InitiatorNotYetFound : Trace::TerminatorNotYetFound,
                         {.type = &type_, .value = item.id});
      return {Outcome::Refused};
    }
    expected_ = table_[id].value();
    if (data_.atEnd()) return {};
    const Match match = MatchValue(is_, set_, data_, expected_, object_.ignoresCase());
    return match ? FoundWith(match.length) : Outcome{};
  }

  // A terminator is charged with the content in front of it, which its parser then charges no more.
  void Accept(uint32_t length) {
    if (initiator()) {
      level_.wInitLen = length;
      level_.dwLength = 0;
      level_.dwOffset += length;
      level_.Charge(length);
    } else {
      level_.wTermLen = length;
      level_.Charge(
          static_cast<uint32_t>(std::min<uint64_t>(uint64_t{length} + level_.dwLength, UINT32_MAX)));
    }
  }

  // About a group's terminator, the group's parent speaks.
  void TraceMismatch() {
    const TraceArgs args{.type = &type_, .literal = expected_};
    if (initiator()) return is_.WriteToMsgFile(Trace::InitiatorMismatch, args);
    TraceAt(is_, position_, Trace::TerminatorMismatch, args, type_.isGroup());
  }

  IS& is_;
  DelimiterTable& table_;
  const TypeRec& type_;
  const Role role_;
  const SyntaxObject& object_;
  LS& level_;
  const uint32_t position_;
  const CharSet set_;
  DataView data_;
  BStr expected_;
};

}  // namespace

ActiveSyntax TestASO(IS& is) {
  DataView data(is, is.parser.levels.top().dwOffset);
  return ActiveSyntaxTest(is, data).Run();
}

DelimiterFound TestDelimiter(IS& is, const TypeRec& group, DelimiterTest mode) {
  return DelimiterTestRun(is, group, mode).Run();
}

bool TestEmpty(IS& is, const TypeRec& type) {
  const NoneLiteral& none = type.noneLiteral;
  if (!none) return false;
  const CharSet set = is.map().Resolve(none.charset());
  if (!is.EncodingOf(set).usable()) return false;
  LS& level = is.parser.levels.top();
  DataView data(is, level.dwOffset);
  if (data.atEnd()) return false;
  const Match match = MatchValue(is, set, data, is.Literal(none.value), none.ignoresCase());
  if (!match) return false;
  const auto length = static_cast<uint32_t>(match.length);
  level.wInitLen = length;
  level.dwLength = 0;
  level.dwOffset += length;
  level.Charge(length);
  return true;
}

bool TestInitiator(IS& is, const TypeRec& type) {
  return SyntaxObjectTest(is, type, SyntaxObjectTest::Role::Initiator).Run(nullptr);
}

bool TestTerminator(IS& is, const TypeRec& type, DelimId& record) {
  return SyntaxObjectTest(is, type, SyntaxObjectTest::Role::Terminator).Run(&record);
}

// Past its leading white space a value is compared as the rest of it, from where that white space ended. That
// holds in the built-in sets whose white space is one byte and whose data have no shifts, and for values
// without three-part elements, which may look back.
Match SpaceRunMatch::Compare(Encoding encoding, ByteView data, uint64_t offset, BStr value, MatchState& state,
                             MatchOptions options) {
  const BStr::Iterator first = value.begin();
  const BStr rest = first.rest();
  const bool split =
      (first->code == LiteralCode::Space || first->code == LiteralCode::OptionalSpace) && !data.empty() &&
      !encoding.usesIcu() && !IsUcs2(encoding.set()) && !HasShifts(encoding.set()) &&
      std::ranges::none_of(
          rest, [](const LiteralElement& element) { return element.code == LiteralCode::ThreePart; });
  const size_t skipped = split ? LeadingSpace(encoding.descriptor(), data, offset) : 0;
  if (skipped == 0) return MatchLiteral(encoding, data, value, state, options);
  const Match match = ZCompare(encoding.descriptor(), data.subspan(skipped), rest, state, options.ignoreCase);
  return match ? Match{.length = skipped + match.length} : match;
}

size_t SpaceRunMatch::LeadingSpace(const CSDESC& set, ByteView data, uint64_t offset) {
  const size_t reach = std::min(data.size(), kMaxSpaceRun);
  if (set_ != &set || offset < from_ || offset > to_) {
    set_ = &set;
    from_ = to_ = offset;
    endsThere_ = false;
  }
  if (to_ >= offset + reach) return reach;
  if (endsThere_) return static_cast<size_t>(to_ - offset);
  auto length = static_cast<size_t>(to_ - offset);
  while (length < reach && set.charTypes.IsSpace(data[length])) ++length;
  to_ = offset + length;
  endsThere_ = length < reach;
  return length;
}

}  // namespace nexapi
