// Where delimited data end. The search walks the item's data a character at a time from the top level's
// position and stops before the first syntax object in force that stands there: a delimiter or terminator
// filed under the byte at hand, white space that a syntax object stands for, or a member of the restriction
// list of a syntax item whose value is not fixed yet. It also stops where the item's size, its scan limit or
// its most characters say, and where the data end.
//
// A release character in front of a syntax object makes the object data of the item, and is itself no
// content: from the first such character on, the item's content is built in a copy, which becomes its
// actual content. A doubled release character stands for one. A release character that releases nothing is
// dropped, unless it begins a syntax object; inside an item enclosed by an initiator and a terminator it is
// kept as content.
//
// An item with both an initiator and a terminator sees only its own terminator and release character. Its
// terminator is a literal, the value last found for a syntax item, or any member of a syntax item's
// restriction list; a member found becomes the terminator's value for the item.
//
// The scan limit is that of the size the item may have: 32 bytes for a size up to 16, twice the size above
// that. The data are read window by window, keeping enough in view for the longest value that could match.
#include <algorithm>
#include <optional>
#include <vector>

#include "unicode/match.h"
#include "validate/found_syntax.h"
#include "validate/item_size.h"
#include "validate/member_list.h"
#include "validate/syntax_tests.h"
#include "validate/translation.h"

namespace nexapi {
namespace {

constexpr uint32_t kNone = UINT32_MAX;
constexpr size_t kWidestChar = 4;
// A member of a restriction list is looked for with so many bytes in view.
constexpr size_t kMemberView = 240;
// A bounded search looks at no fewer bytes than this, and at twice the size beyond it.
constexpr uint32_t kLeastScan = 32;
constexpr uint32_t kLeastScanSize = 16;

// The card's data from the item's position on, viewed a window at a time.
class DataAhead {
 public:
  DataAhead(IS& is, uint32_t start) : is_(is), ds_(*is.lpCurDS), start_(start) {}

  uint32_t position() const { return start_ + consumed_; }
  uint32_t consumed() const { return consumed_; }
  void Advance(size_t bytes) { consumed_ += static_cast<uint32_t>(bytes); }

  // The bytes from the position on: at least `wanted`, unless the data end sooner.
  ByteView Get(size_t wanted) {
    const uint64_t position = this->position();
    const uint64_t viewEnd = uint64_t{viewStart_} + view_.bytes.size();
    const bool reachesEnd = ds_.endSeen() && viewEnd >= ds_.dwDataSize;
    if (position < viewStart_ || position + wanted > viewEnd) {
      if (!reachesEnd || position < viewStart_ || position > viewEnd) Fetch(wanted);
    }
    return Drop(view_.bytes, position - viewStart_);
  }

  // How many bytes from the position on can be stepped over, one at a time, with no Get of `wanted` bytes
  // fetching a new window on the way.
  size_t SteadyBytes(size_t wanted) const {
    const size_t inView = view_.bytes.size() - (position() - viewStart_);
    const bool reachesEnd = ds_.endSeen() && uint64_t{viewStart_} + view_.bytes.size() >= ds_.dwDataSize;
    if (reachesEnd) return inView;
    return inView >= wanted ? inView - wanted + 1 : 0;
  }

  // Copies the data from the start up to the position.
  void CopyTaken(Buffer& out) {
    const CardBytes taken = is_.storage.GetData(ds_, start_, consumed_);
    out.Assign(taken.bytes);
  }

 private:
  // The window that holds the bytes wanted, from the position to its end. Asking for no more than that
  // spares a copy.
  void Fetch(size_t wanted) {
    view_ = {};
    view_ = is_.storage.GetDPC(ds_, position(), static_cast<uint32_t>(wanted));
    viewStart_ = position();
  }

  IS& is_;
  DS& ds_;
  const uint32_t start_;
  uint32_t consumed_ = 0;
  CardBytes view_;
  uint32_t viewStart_ = 0;
};

// A unit of the data: a character, or a shift between characters.
struct Unit {
  size_t length = 0;
  bool isShift = false;
  ShiftState after = ShiftState::Single;
};

// What all forms of the search share: the limits, the stepping over characters, and the content that
// release characters make differ from the data.
class SearchBase {
 protected:
  SearchBase(IS& is, const TypeRec& item)
      : is_(is),
        item_(item),
        ds_(*is.lpCurDS),
        level_(is.parser.levels.top()),
        table_(is.delims),
        encoding_(item.language > 1 ? is.EncodingOf(item.charset).ThroughIcu() : is.EncodingOf(item.charset)),
        data_(is, level_.dwOffset),
        shift_(is.match.byShift) {
    if (!encoding_.isStateful()) width_ = encoding_.fixedWidth();
  }

  // False when nothing can be searched: no converter, or no data at the position.
  bool SetUp() {
    if (!encoding_.usable()) return false;
    const bool paddedInGroup =
        item_.padFlags.Has(Pad::OnlyInFixedGroup) && !level_.byFlags.Has(LevelFlag::FixedGroup);
    size_ = paddedInGroup ? item_.fixedSize : item_.maxSize != 0 ? item_.maxSize : item_.fixedSize;
    if (size_ == 0) {
      scanLimit_ = kNone;
    } else {
      scanLimit_ = size_ <= kLeastScanSize ? kLeastScan : 2 * uint32_t{size_};
    }
    if (ds_.endSeen()) {
      if (level_.dwOffset >= ds_.dwDataSize) return false;
      scanLimit_ = std::min(scanLimit_, ds_.dwDataSize - level_.dwOffset);
    }
    return true;
  }

  uint32_t consumed() const { return data_.consumed(); }

  // The unit at the front of `rest`. A set whose characters vary in width is read on from the last unit, so
  // that the shifts of a set that has them hold; only a new view starts from the shift state reached.
  Unit UnitAt(ByteView rest) {
    if (width_ != 0) return {std::min(width_, rest.size()), false, shift_};
    const uint8_t* const end = rest.data() + rest.size();
    if (!reader_ || end != readerEnd_ || rest.data() < readerStart_ ||
        !reader_->SkipTo(static_cast<size_t>(rest.data() - readerStart_))) {
      reader_.emplace(encoding_, rest, shift_);
      readerStart_ = rest.data();
      readerEnd_ = end;
    }
    reader_->Next();
    return {reader_->length(), reader_->isShift(), reader_->shiftState()};
  }

  // The byte that the lists by first byte are consulted by. A value that begins with zero bytes is filed
  // under its first other byte, which is looked for among the next few when the data has a zero byte.
  // Release characters are filed under their own first byte, whatever it is.
  uint8_t KeyAt(ByteView rest, bool& zeroRun) const {
    zeroRun = false;
    if (rest[0] != 0 || table_.FirstByKey(0) != 0) return rest[0];
    const size_t reach = std::min<size_t>(rest.size(), size_t{table_.leadNuls()} + 1);
    for (size_t at = 1; at < reach; ++at) {
      if (rest[at] != 0) {
        zeroRun = true;
        return rest[at];
      }
    }
    return 0;
  }

  // The release character that the data begin with.
  std::optional<ByteView> ReleaseAt(ByteView rest) const {
    const DelimId first = table_.FirstByRelease(rest[0]);
    if (first == 0) return std::nullopt;
    const ByteView release = table_[first].release.bytes();
    if (release.empty() || !StartsWith(rest, release)) return std::nullopt;
    return release;
  }

  // The first record released by the character whose value the data after it begin with, and how much of
  // them it matches. A record learns the length that it matched.
  std::optional<size_t> ReleasedValue(ByteView after, ByteView release) {
    uint32_t steps = 0;
    for (DelimId id = table_.FirstByRelease(release[0]); id != 0 && steps++ <= table_.size();
         id = table_[id].wNextRelease) {
      Delim& record = table_[id];
      if (!Equal(record.release.bytes(), release)) continue;
      const Match match = MatchRecord(record, after);
      if (!match || match.length == 0) continue;
      if (record.wMatchLen == 0)
        record.wMatchLen = static_cast<uint16_t>(std::min<size_t>(match.length, UINT16_MAX));
      return match.length;
    }
    return std::nullopt;
  }

  // Values are compared in their own sets, by the item's locale where ICU serves them.
  Match MatchRecord(const Delim& record, ByteView data) {
    return MatchLiteral(is_.EncodingOf(record.byCharset), data, record.value(), is_.match,
                        {.ignoreCase = record.byFlags.Has(DelimFlag::IgnoreCase), .locale = item_.language});
  }
  bool Matches(const Delim& record, ByteView data) { return static_cast<bool>(MatchRecord(record, data)); }

  // Drops a release character of `length` bytes from the content.
  void RemoveRelease(size_t length) {
    if (!content_) {
      content_.emplace(is_.NewBuffer());
      data_.CopyTaken(*content_);
    }
    removed_ += length;
    data_.Advance(length);
  }

  // Takes bytes at the position as content.
  void TakeContent(ByteView bytes, bool countChars) {
    if (content_) content_->Append(bytes);
    if (countChars)
      chars_ += static_cast<uint32_t>(width_ != 0 ? bytes.size() / width_ : encoding_.CountChars(bytes));
    data_.Advance(bytes.size());
  }
  void TakeUnit(ByteView rest, const Unit& unit) {
    shift_ = unit.after;
    TakeContent(rest.first(unit.length), false);
    if (!unit.isShift) ++chars_;
  }

  // A shift that closes the item's last characters belongs to it.
  void TakeClosingShift(size_t wanted) {
    const ByteView rest = data_.Get(wanted);
    if (rest.empty() || width_ != 0) return;
    if (const Unit unit = UnitAt(rest); unit.isShift) TakeUnit(rest, unit);
  }

  // The item's span and content length; a content that differs from the data waits to be committed.
  uint32_t Finish() {
    level_.dwLength = consumed();
    if (!content_) return consumed();
    level_.byState.Set(LevelState::ContentWaiting);
    ds_.actualContent.SetUpRDH(content_->view());
    if (is_.failed()) return 0;
    return consumed() - static_cast<uint32_t>(removed_);
  }

  IS& is_;
  const TypeRec& item_;
  DS& ds_;
  LS& level_;
  DelimiterTable& table_;
  Encoding encoding_;
  DataAhead data_;
  ShiftState shift_;
  size_t width_ = 0;  // of every character, where it is fixed
  std::optional<CharReader> reader_;
  const uint8_t* readerStart_ = nullptr;
  const uint8_t* readerEnd_ = nullptr;

  uint16_t size_ = 0;  // the size the item may have; 0 for an unsized search
  uint32_t scanLimit_ = kNone;
  uint32_t chars_ = 0;  // of the content
  size_t removed_ = 0;  // release characters' bytes
  std::optional<Buffer> content_;
};

// An item that ends at whatever syntax object of the enclosing levels comes first.
class GeneralSearch : SearchBase {
 public:
  GeneralSearch(IS& is, const TypeRec& item, uint32_t maximum, StopAtMaxChars stop)
      : SearchBase(is, item), maximum_(maximum == 0 ? kNone : maximum) {
    if (stop == StopAtMaxChars::Yes && item.maxChars != 0) charLimit_ = item.maxChars;
  }

  uint32_t Run() {
    if (!SetUp()) return 0;
    level_.dwChars = 0;
    FindSyntaxValues();
    if (item_.restrictFlags.Has(Restrict::Characters) && item_.restrictFlags.Has(Restrict::Translate)) {
      const auto& index = is_.map().restrictIndex;
      if (item_.restriction < index.size() && !index[item_.restriction].empty()) {
        translation_.emplace(index[item_.restriction]);
      }
    }
    bool ended = false;
    while (!LimitReached()) {
      ByteView rest = data_.Get(wanted());
      if (rest.empty()) break;
      if (TakePlainRun(rest)) continue;
      bool zeroRun = false;
      const uint8_t key = KeyAt(rest, zeroRun);
      if (TakeReleased(rest, key)) continue;
      if ((ended = EndsAt(rest, key, zeroRun))) break;
      if (TakeTranslated(rest)) continue;
      TakeUnit(rest, UnitAt(rest));
    }
    if (!ended) TakeClosingShift(wanted());
    level_.dwChars = chars_;
    return Finish();
  }

 private:
  size_t wanted() const {
    return std::max<size_t>(table_.lookAhead(), syntaxValues_.empty() ? 0 : kMemberView) + kWidestChar;
  }

  bool LimitReached() const { return consumed() >= std::min(maximum_, scanLimit_) || chars_ >= charLimit_; }

  // Where every character is one byte and only the lists by byte can end the item, a run of bytes under
  // which nothing is filed is content, taken at once as the search would take it byte by byte. True when
  // the run went as far as the limits and the view allow, so that both are to be looked at again; else
  // `rest` is left at the byte that stopped the run, inside every limit, and that byte is looked at next.
  bool TakePlainRun(ByteView& rest) {
    if (width_ != 1 || !syntaxValues_.empty() || translation_ ||
        table_.FirstByKey(DelimiterTable::kWhiteSpaceKey) != 0) {
      return false;
    }
    const size_t most =
        std::min({rest.size(), data_.SteadyBytes(wanted()),
                  size_t{std::min(maximum_, scanLimit_) - consumed()}, size_t{charLimit_ - chars_}});
    const ByteView ahead = rest.first(most);
    const auto stop =
        std::find_if_not(ahead.begin(), ahead.end(), [this](uint8_t byte) { return IsPlain(byte); });
    const auto run = static_cast<size_t>(stop - ahead.begin());
    if (run == 0) return false;
    TakeContent(rest.first(run), false);
    chars_ += static_cast<uint32_t>(run);
    if (run == most) return true;
    rest = rest.subspan(run);
    return false;
  }
  bool IsPlain(uint8_t byte) const {
    return byte != 0 && table_.FirstByKey(byte) == 0 && table_.FirstByRelease(byte) == 0;
  }

  // The records whose value is any member of their syntax item's restriction list.
  void FindSyntaxValues() {
    const uint32_t records = table_.size();
    for (DelimId id = 1; id <= records; ++id) {
      const Delim& record = table_[id];
      if (record.byFlags.Has(DelimFlag::Lasting) || record.wSource == 0) continue;
      if (is_.type(record.wSource).restriction != 0) syntaxValues_.push_back(record.wSource);
    }
  }

  // A release character, with what it releases. False when there is none, or when it is to be taken as an
  // ordinary character.
  bool TakeReleased(ByteView rest, uint8_t key) {
    const std::optional<ByteView> release = ReleaseAt(rest);
    if (!release || rest.size() < 2 * release->size()) return false;
    const size_t length = release->size();
    const ByteView after = rest.subspan(length);
    if (StartsWith(after, *release)) {
      Release(length);
      TakeContent(after.first(length), true);
      return true;
    }
    if (const std::optional<size_t> matched = ReleasedValue(after, *release)) {
      Release(length);
      TakeContent(after.first(*matched), true);
      return true;
    }
    if (table_.FirstByKey(key) != 0) return false;
    Release(length);
    return true;
  }

  // The release character is no content, and the limits make room for it.
  void Release(size_t length) {
    RemoveRelease(length);
    if (scanLimit_ != kNone) scanLimit_ = Grown(scanLimit_, length);
    if (maximum_ != kNone && !item_.padFlags.Has(Pad::ReleaseCounts)) maximum_ = Grown(maximum_, length);
  }
  static uint32_t Grown(uint32_t limit, size_t by) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{limit} + by, kNone - 1));
  }

  bool EndsAt(ByteView rest, uint8_t key, bool zeroRun) {
    return DelimiterAt(rest, key, zeroRun) || WhiteSpaceAt(rest) || SyntaxValueAt(rest);
  }

  bool DelimiterAt(ByteView rest, uint8_t key, bool zeroRun) {
    // A value of one byte is decided by its key, but the key of white space is no byte of the data.
    const bool byKey = !zeroRun && key != DelimiterTable::kWhiteSpaceKey;
    uint32_t steps = 0;
    for (DelimId id = table_.FirstByKey(key); id != 0 && steps++ <= table_.size();
         id = table_[id].wNextFirst) {
      const Delim& record = table_[id];
      if ((byKey && record.wMatchLen == 1) || Matches(record, rest)) return true;
    }
    return false;
  }

  bool WhiteSpaceAt(ByteView rest) {
    const DelimId first = table_.FirstByKey(DelimiterTable::kWhiteSpaceKey);
    if (first == 0 || encoding_.WhiteSpaceLength(rest) == 0) return false;
    uint32_t steps = 0;
    for (DelimId id = first; id != 0 && steps++ <= table_.size(); id = table_[id].wNextFirst) {
      const Delim& record = table_[id];
      const Encoding recordEncoding = is_.EncodingOf(record.byCharset);
      const bool white = recordEncoding.usesIcu() || recordEncoding.WhiteSpaceLength(rest) != 0;
      const MatchOptions options{.ignoreCase = record.byFlags.Has(DelimFlag::IgnoreCase),
                                 .locale = item_.language};
      if (white &&
          spaceRuns_.Compare(recordEncoding, rest, data_.position(), record.value(), is_.match, options))
        return true;
    }
    return false;
  }

  bool SyntaxValueAt(ByteView rest) {
    for (const TypeId source : syntaxValues_) {
      if (Timing_TestMemberList(is_, ds_, is_.type(source), rest, MemberLength::Find, StoreLength::No)) {
        return true;
      }
    }
    return false;
  }

  // A sequence that the item's restriction translates is taken whole; the limits follow the length that it
  // has once translated.
  bool TakeTranslated(ByteView rest) {
    if (!translation_) return false;
    const size_t longest = scanLimit_ == kNone ? SIZE_MAX : scanLimit_;
    const std::optional<Translation::Replacement> replacement = translation_->At(rest, longest);
    if (!replacement) return false;
    const auto reach = static_cast<int64_t>(consumed() + rest.size());
    const int64_t change =
        static_cast<int64_t>(replacement->sourceLength) - static_cast<int64_t>(replacement->target.size());
    const auto adjusted = [&](uint32_t limit) {
      return static_cast<uint32_t>(std::clamp<int64_t>(int64_t{limit} + change, 0, reach));
    };
    if (maximum_ != kNone) maximum_ = adjusted(maximum_);
    if (scanLimit_ != kNone) scanLimit_ = adjusted(scanLimit_);
    TakeContent(rest.first(replacement->sourceLength), true);
    return true;
  }

  uint32_t maximum_;
  uint32_t charLimit_ = kNone;
  std::vector<TypeId> syntaxValues_;
  std::optional<Translation> translation_;
  SpaceRunMatch spaceRuns_;
};

// An item between its initiator and a terminator whose value is known: a literal or the last value found.
class EnclosedSearch : SearchBase {
 public:
  EnclosedSearch(IS& is, const TypeRec& item) : SearchBase(is, item) {}

  uint32_t Run() {
    if (!SetUp()) return 0;
    const std::optional<BStr> terminator = Terminator();
    if (!terminator) return 0;
    terminator_ = *terminator;
    const size_t wanted = std::max<size_t>(table_.lookAhead(), terminator_.bytes().size() * kWidestChar);
    while (consumed() < scanLimit_) {
      const ByteView rest = data_.Get(wanted);
      if (rest.empty()) break;
      if (const std::optional<ByteView> release = ReleaseAt(rest)) {
        if (TakeReleased(rest, *release)) continue;
        break;
      }
      if (EndsAt(rest)) break;
      TakeUnit(rest, UnitAt(rest));
    }
    return Finish();
  }

 private:
  bool EndsAt(ByteView rest) {
    return static_cast<bool>(
        MatchLiteral(encoding_, rest, terminator_, is_.match,
                     {.ignoreCase = item_.terminator.ignoresCase(), .locale = item_.language}));
  }

  // False when the terminator stands at the release character.
  bool TakeReleased(ByteView rest, ByteView release) {
    const size_t length = release.size();
    const ByteView after = rest.subspan(length);
    if (StartsWith(after, release)) {
      Release(length);
      TakeContent(after.first(length), false);
      return true;
    }
    if (const std::optional<size_t> matched = ReleasedValue(after, release)) {
      Release(length);
      TakeContent(after.first(*matched), false);
      return true;
    }
    if (EndsAt(rest)) return false;
    TakeContent(rest.first(length), false);
    return true;
  }

  void Release(size_t length) {
    RemoveRelease(length);
    if (scanLimit_ != kNone)
      scanLimit_ = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{scanLimit_} + length, kNone - 1));
  }

  // The literal, or the value last found, or failing that the terminator's default.
  std::optional<BStr> Terminator() {
    const SyntaxObject& terminator = item_.terminator;
    if (!terminator.isVariable()) return is_.Literal(terminator.value);
    const DelimId id = table_.FindSource(terminator.value);
    if (id != 0 && !table_[id].hasValue() && !TakeSyntaxItemValue(is_, id) &&
        terminator.defaultLiteral != 0) {
      Delim& record = table_[id];
      if (record.SetLiteral(is_.Literal(terminator.defaultLiteral))) {
        record.byFlags.Set(DelimFlag::Fixed);
        table_.RaiseLookAhead(record.wLitLen);
        table_.Relink(id);
      }
    }
    if (id == 0 || !table_[id].hasValue()) {
      is_.WriteToMsgFile(Trace::TerminatorNotYetFound, {.type = &item_, .value = terminator.value});
      return std::nullopt;
    }
    return table_[id].value();
  }

  BStr terminator_;
};

// An item between its initiator and any member of a syntax item's restriction list.
class MemberTerminatedSearch : SearchBase {
 public:
  MemberTerminatedSearch(IS& is, const TypeRec& item, StopAtMaxChars stop)
      : SearchBase(is, item), terminator_(is.type(item.terminator.value)) {
    if (stop == StopAtMaxChars::Yes && item.maxChars != 0) charLimit_ = item.maxChars;
  }

  uint32_t Run() {
    if (!SetUp()) return 0;
    level_.dwChars = 0;
    const size_t wanted = kMemberView + 1;
    while (consumed() < scanLimit_ && chars_ < charLimit_) {
      const ByteView rest = data_.Get(wanted);
      if (rest.empty()) break;
      if (MemberAt(rest)) {
        level_.dwChars = chars_;
        level_.dwLength = consumed();
        return consumed();
      }
      TakeUnit(rest, UnitAt(rest));
    }
    TakeClosingShift(wanted);
    level_.dwChars = chars_;
    const uint32_t length = size_ == 0 ? consumed() : 0;
    level_.dwLength = length;
    return length;
  }

 private:
  // The member found becomes the value that the terminator has for this item.
  bool MemberAt(ByteView rest) {
    const MatchOptions options{.ignoreCase = terminator_.numberKind.Has(NumberKind::IgnoreCase),
                               .locale = item_.language};
    const bool bytewise = MatchesBytewise(encoding_, options);
    return ForEachMember(is_.map(), terminator_, [&](ByteView entry) {
      const BStr member(entry);
      if (bytewise && !MayBeginWith(member, rest)) return false;
      const Match match = MatchLiteral(encoding_, rest, member, is_.match, options);
      if (!match) return false;
      if (const DelimId id = table_.FindSource(terminator_.id); id != 0 && table_[id].SetLiteral(member)) {
        table_[id].byFlags.Set(DelimFlag::Fixed);
        table_.Relink(id);
      }
      level_.wTermLen = static_cast<uint32_t>(match.length);
      table_.RaiseLookAhead(std::max(match.length, member.bytes().size()));
      return true;
    });
  }

  const TypeRec& terminator_;
  uint32_t charLimit_ = kNone;
};

}  // namespace

uint32_t Timing_FindDSize(IS& is, const TypeRec& item, uint32_t maximum, StopAtMaxChars stop) {
  if (!item.initiator || !item.terminator) return GeneralSearch(is, item, maximum, stop).Run();
  if (item.terminator.isVariable() && !item.terminator.usesLast()) {
    return MemberTerminatedSearch(is, item, stop).Run();
  }
  return EnclosedSearch(is, item).Run();
}

}  // namespace nexapi
