// A restriction is one of three kinds. A list of texts is tried member by member, in the order of the map,
// and the first that the data begins with wins, not the longest. A list of ranges compares the data with
// each bound as a value, through the comparison of rules. A restriction of characters looks at each
// character's code in a table of the map; one that translates also replaces listed byte sequences, and the
// translated content becomes the item's actual content.
//
// The data is either a view that the caller gives, or the card's bytes at the top level's position. A member
// may match beyond a given view where the view is the card's own bytes: the comparison then goes on into the
// card, but never beyond what is there.
#include "validate/member_list.h"

#include <algorithm>

#include "base/endian.h"
#include "mapfile/restriction_record.h"
#include "textfn/comparison.h"
#include "unicode/char_range.h"
#include "unicode/match.h"
#include "validate/item_info.h"
#include "validate/translation.h"

namespace nexapi {
namespace {

// How much of the card a scan for a member looks at, unless the type's size is larger.
constexpr uint32_t kScanView = 240;

enum class Source : uint8_t {
  Given,  // the caller's bytes are the data, all of it
  View,   // the caller's bytes, from which the member takes what it matches
  Card,   // the card's bytes at the top level's position, likewise
};

enum RangeBound : uint8_t { kExcludesHigh = 0x01, kExcludesLow = 0x02 };
// What the table of a character restriction allows a byte value to be.
enum AllowedAs : uint8_t { kFirstCharacter = 0x01, kLaterCharacter = 0x02 };

// A literal without the pads at one end: those that lead its first run, or that trail its last.
BStr WithoutPads(BStr literal, ByteView pad, bool leading, Buffer& copy) {
  size_t firstRun = SIZE_MAX;
  size_t lastRun = SIZE_MAX;
  size_t index = 0;
  for (const LiteralElement& element : literal) {
    if (element.code == LiteralCode::Run) {
      if (firstRun == SIZE_MAX) firstRun = index;
      lastRun = index;
    }
    ++index;
  }
  const size_t trimmed = leading ? firstRun : lastRun;
  if (trimmed == SIZE_MAX) return literal;
  index = 0;
  for (const LiteralElement& element : literal) {
    if (index++ != trimmed) {
      copy.Append(element.bytes);
      continue;
    }
    ByteView text = element.text();
    while (text.size() >= pad.size() && (leading ? StartsWith(text, pad) : EndsWith(text, pad))) {
      text = leading ? text.subspan(pad.size()) : text.first(text.size() - pad.size());
    }
    if (!text.empty()) AppendRun(text, copy);
  }
  copy.Append(uint8_t{0});
  return BStr(copy.view());
}

// The bytes that the data begins with that are whole pads, no more than `most`.
size_t PadsAtFront(ByteView data, ByteView pad, size_t most) {
  size_t length = 0;
  while (length + pad.size() <= most && StartsWith(data.subspan(length), pad)) length += pad.size();
  return length;
}

// A bound of a range: a literal whose first run is the value; a run of 0 bytes is no bound.
struct Bound {
  ByteView value;
  bool present = false;
};

class MemberTest {
 public:
  MemberTest(IS& is, DS& ds, const TypeRec& type, Source source, ByteView data, StoreLength store)
      : is_(is),
        ds_(ds),
        type_(type),
        level_(is.parser.levels.top()),
        encoding_(is.EncodingOf(type.charset)),
        source_(source),
        store_(store),
        data_(data) {}

  bool Run() {
    if (!encoding_.usable()) return false;
    if (source_ == Source::Card) {
      view_ = is_.storage.GetData(ds_, level_.dwOffset, std::max<uint32_t>(type_.fixedSize, kScanView));
      data_ = view_.bytes;
    }
    SetUpPad();
    if (type_.restrictFlags.Has(Restrict::Characters)) {
      return type_.restrictFlags.Has(Restrict::Translate) ? Translate() : CharactersAllowed();
    }
    return type_.restrictFlags.Has(Restrict::Ranges) ? InRanges() : InTexts();
  }

 private:
  bool excludes() const { return type_.restrictFlags.Has(Restrict::Exclude); }
  // The result for data that is, or is not, a member.
  bool Verdict(bool member) const { return member != excludes(); }
  bool given() const { return source_ == Source::Given; }

  void SetUpPad() {
    if (!type_.isPadded() || type_.padLiteral == 0) return;
    if (type_.padFlags.Has(Pad::OnlyInFixedGroup) && !level_.byFlags.Has(LevelFlag::FixedGroup)) return;
    const std::optional<ByteView> pad = is_.Literal(type_.padLiteral).SoleRun();
    if (!pad || pad->empty()) return;
    pad_ = *pad;
    if (!type_.isRightJustified() || !given()) return;
    while (data_.size() > pad_.size() && StartsWith(data_, pad_)) data_ = data_.subspan(pad_.size());
  }

  bool ForEachMember(const std::function<bool(ByteView)>& visit) const {
    return nexapi::ForEachMember(is_.map(), type_, visit);
  }

  // Ranges.

  static Bound ReadBound(ByteView& rest) {
    Bound bound;
    if (rest.size() < 2) return bound;
    const size_t size = LoadBE16(rest.data());
    const ByteView literal = Take(rest.subspan(2), size);
    rest = Drop(rest, 2 + size + size % 2);
    if (literal.size() >= 2 && literal[0] == static_cast<uint8_t>(LiteralCode::Run)) {
      bound.value = Take(literal.subspan(2), literal[1]);
      bound.present = !bound.value.empty();
    }
    return bound;
  }

  // A value of the item's type, as rules see one.
  void Describe(Operand& operand, ByteView bytes) {
    operand.Borrow(bytes);
    operand.form = Form::Text;
    operand.flags.Set(OperandFlag::Value);
    if (type_.isNumber()) operand.flags.Set(OperandFlag::Numeric);
    SetItemInfo(is_, &type_, operand);
  }

  // Whether the bound lets the data in: `allowed` is the bound's order against the data.
  bool Passes(const Bound& bound, bool excluded, Order allowed) {
    if (!bound.present) return true;
    Describe(*member_, bound.value);
    const Order order = DoCompare(is_, *member_, *data_operand_);
    return order == allowed || (!excluded && order == Order::Equal);
  }

  bool InRanges() {
    data_operand_ = is_.GetOperand();
    member_ = is_.GetOperand();
    Describe(*data_operand_, data_);
    const bool found = ForEachMember([&](ByteView range) {
      if (range.size() < 2) return false;
      const uint8_t flags = range[0];
      ByteView rest = range.subspan(2);
      const Bound low = ReadBound(rest);
      const Bound high = ReadBound(rest);
      return Passes(low, flags & kExcludesLow, Order::Less) &&
             Passes(high, flags & kExcludesHigh, Order::Greater);
    });
    return Verdict(found);
  }

  // Texts.

  // How far a member may match: the given bytes, or where they are the card's, on into the current window
  // up to the end of the data.
  ByteView Reach() const {
    if (source_ == Source::Card) return data_;
    const ByteView window = ds_.window().From(level_.dwOffset);
    const uint8_t* const end = window.data() + window.size();
    if (data_.empty() || window.empty() || data_.data() < window.data() || data_.data() >= end) return data_;
    ByteView reach(data_.data(), static_cast<size_t>(end - data_.data()));
    if (ds_.endSeen()) {
      const uint32_t offset = level_.dwOffset + static_cast<uint32_t>(data_.data() - window.data());
      reach = Take(reach, ds_.dwDataSize - std::min(ds_.dwDataSize, offset));
    }
    return std::max(reach, data_, [](ByteView a, ByteView b) { return a.size() < b.size(); });
  }

  static bool IsOptionalSpaceOnly(BStr literal) {
    const ByteView bytes = literal.bytes();
    return !bytes.empty() && bytes[0] == static_cast<uint8_t>(LiteralCode::OptionalSpace) &&
           (bytes.size() == 1 || bytes[1] == static_cast<uint8_t>(LiteralCode::End));
  }

  MatchOptions matchOptions() const {
    return {.ignoreCase = type_.numberKind.Has(NumberKind::IgnoreCase), .locale = type_.language};
  }

  std::optional<size_t> MatchAtFront(BStr literal, ByteView reach) {
    if (reach.empty()) {
      if (IsOptionalSpaceOnly(literal)) return 0;
      return std::nullopt;
    }
    const Match match = MatchLiteral(encoding_, reach, literal, is_.match, matchOptions());
    if (!match) return std::nullopt;
    return match.length;
  }

  void KeepMatchedMember(BStr literal) {
    std::vector<uint8_t>& kept = is_.parser.matchedMember;
    kept.assign(literal.bytes().begin(), literal.bytes().end());
  }

  // Whether the member of `matched` bytes is taken, and how long it is then.
  std::optional<size_t> Accept(BStr literal, size_t matched) {
    if (given() && matched < data_.size()) {
      // The rest may be the pads of a left-justified value that is shorter than the data; those of a
      // right-justified one went before it.
      const size_t rest = data_.size() - matched;
      if (pad_.empty() || type_.isRightJustified() || PadsAtFront(data_.subspan(matched), pad_, rest) != rest)
        return std::nullopt;
      matched = data_.size();
    }
    if (type_.presentation.Has(ItemClass::Syntax)) {
      KeepMatchedMember(literal);
      if (matched >= type_.minSize && (type_.fixedSize == 0 || type_.fixedSize >= matched)) {
        level_.dwLength = static_cast<uint32_t>(matched);
        return matched;
      }
    }
    if (source_ != Source::Card) return matched;
    // Finding the item's size in the card: pads that follow the member fill it up to its minimum.
    if (matched >= type_.minSize) return matched;
    level_.dwLength = type_.minSize;
    if (pad_.empty()) return matched;
    return matched + PadsAtFront(Drop(data_, matched), pad_, type_.minSize - matched);
  }

  bool InTexts() {
    const ByteView reach = Reach();
    // Members are tried in the order of the list; one that is compared byte by byte is passed over at once
    // where the data begin with another byte than it does.
    const bool bytewise = pad_.empty() && MatchesBytewise(encoding_, matchOptions());
    std::optional<size_t> taken;
    ForEachMember([&](ByteView entry) {
      BStr literal(entry);
      if (bytewise && !MayBeginWith(literal, reach)) return false;
      Buffer copy = is_.NewBuffer();
      if (!pad_.empty()) literal = WithoutPads(literal, pad_, type_.isRightJustified(), copy);
      const std::optional<size_t> matched = MatchAtFront(literal, reach);
      if (matched) taken = Accept(BStr(entry), *matched);
      return taken.has_value();
    });
    if (taken) {
      Store(*taken);
      return Verdict(true);
    }
    if (const std::optional<size_t> allPads = AllPads()) {
      Store(*allPads);
      return true;
    }
    return Verdict(false);
  }

  // Data that begins with pads enough for the minimum, where the size is being found.
  std::optional<size_t> AllPads() const {
    if (source_ == Source::Given || pad_.empty() || type_.minSize == 0) return std::nullopt;
    const size_t wanted = (type_.minSize + pad_.size() - 1) / pad_.size() * pad_.size();
    if (PadsAtFront(data_, pad_, wanted) < wanted) return std::nullopt;
    return wanted;
  }

  void Store(size_t length) {
    if (store_ == StoreLength::InTopLevel) level_.dwLength = static_cast<uint32_t>(length);
  }

  // Characters.

  ByteView Record() const {
    const auto& index = is_.map().restrictIndex;
    return type_.restriction < index.size() ? index[type_.restriction] : ByteView();
  }

  // The bytes of one character in the table's sense, and the byte that keys it in the table.
  RestrictionUnit CharShape() const {
    if (encoding_.usesIcu()) return {std::max<size_t>(encoding_.fixedWidth(), 1)};
    return RestrictionUnitOf(encoding_.set());
  }
  static std::optional<uint8_t> CodeOf(ByteView character, const RestrictionUnit& shape) {
    if (character.size() < shape.width || !shape.OtherByteZero(character)) return std::nullopt;
    return shape.KeyOf(character);
  }

  // Scanning: the bytes to look at for the size. Given: all of them.
  ByteView Scanned() const { return given() ? data_ : Take(data_, kScanView); }

  bool CharactersAllowed() {
    const ByteView record = Record();
    if (encoding_.usesIcu()) {
      ICUCharRange& range = CompiledRange(record);
      if (given()) return range.Allows(encoding_, data_);
      return ScanWithIcu(range);
    }
    const ByteView table = Take(Drop(record, 8), 256);
    const RestrictionUnit shape = CharShape();
    const ByteView scanned = Scanned();
    size_t passed = 0;
    for (; passed + shape.width <= scanned.size(); passed += shape.width) {
      const std::optional<uint8_t> code = CodeOf(scanned.subspan(passed, shape.width), shape);
      const uint8_t wanted = passed == 0 ? kFirstCharacter : kLaterCharacter;
      if (!code || *code >= table.size() || !(table[*code] & wanted)) break;
    }
    if (given()) return passed == scanned.size();
    level_.dwLength = static_cast<uint32_t>(passed);
    return passed != 0;
  }

  ICUCharRange& CompiledRange(ByteView record) {
    auto& ranges = is_.parser.charRanges;
    auto found = ranges.find(type_.restriction);
    if (found == ranges.end()) {
      found = ranges.emplace(type_.restriction, ICUCharRange::FromBigEndian(Drop(record, 8))).first;
    }
    return found->second;
  }

  // The longest front of the scanned bytes, in whole characters, that the expression allows. A front that
  // fails may still grow into one that passes ("[A-Z][a-z]+" refuses "S" but takes "Smith"), so every front
  // is tried.
  bool ScanWithIcu(ICUCharRange& range) {
    const ByteView scanned = Scanned();
    size_t longest = 0;
    for (CharReader reader(encoding_, scanned); reader.Next();) {
      if (range.Allows(encoding_, scanned.first(reader.endOffset()))) longest = reader.endOffset();
    }
    level_.dwLength = static_cast<uint32_t>(longest);
    return longest != 0;
  }

  bool Translate() {
    if (source_ == Source::View) return true;
    const Translation translation(Record());
    const RestrictionUnit shape = CharShape();
    const ByteView scanned = Scanned();
    Buffer content = is_.NewBuffer();
    bool replaced = false;
    size_t at = 0;
    while (at < scanned.size()) {
      const ByteView rest = scanned.subspan(at);
      if (const std::optional<Translation::Replacement> replacement = translation.At(rest)) {
        if (!replaced) content.Assign(scanned.first(at));
        replaced = true;
        content.Append(replacement->target);
        at += replacement->sourceLength;
        continue;
      }
      const size_t width = std::min(shape.width, rest.size());
      const std::optional<uint8_t> code = CodeOf(rest.first(width), shape);
      if (!code || !translation.StandsForItself(*code)) {
        if (given()) return false;
        break;
      }
      content.Append(rest.first(width));
      at += width;
    }
    if (!given()) level_.dwLength = static_cast<uint32_t>(at);
    if (replaced) {
      level_.byState.Set(LevelState::ContentWaiting);
      ds_.actualContent.SetUpRDH(content.view());
    }
    return !is_.failed();
  }

  IS& is_;
  DS& ds_;
  const TypeRec& type_;
  LS& level_;
  Encoding encoding_;
  Source source_;
  StoreLength store_;
  ByteView data_;
  CardBytes view_;
  ByteView pad_;
  Value data_operand_;
  Value member_;
};

}  // namespace

bool MayBeginWith(BStr literal, ByteView data) {
  const std::optional<ByteView> run = literal.SoleRun();
  return !run || run->empty() || data.empty() || (*run)[0] == data[0];
}

bool ForEachMember(const CompiledMap& map, const TypeRec& type, const std::function<bool(ByteView)>& visit) {
  if (type.restriction == 0) return false;
  if (!type.flagsA.Has(TypeTrait::RestrictionIsList)) return visit(map.memberValues.Entry(type.restriction));
  const size_t start = size_t{type.restriction - 1u} << map.memberListShift;
  const ByteView list = Drop(map.memberLists.view(), start);
  if (list.size() < 2) return false;
  const size_t count = std::min<size_t>(LoadBE16(list.data()), list.size() / 2 - 1);
  for (size_t i = 1; i <= count; ++i) {
    if (visit(map.memberValues.Entry(LoadBE16(&list[2 * i])))) return true;
  }
  return false;
}

bool Timing_TestMemberList(IS& is, DS& ds, const TypeRec& type, ByteView data, MemberLength length,
                           StoreLength store) {
  const Source source = length == MemberLength::Given ? Source::Given : Source::View;
  return MemberTest(is, ds, type, source, data, store).Run();
}

bool FindMemberInCard(IS& is, DS& ds, const TypeRec& type) {
  return MemberTest(is, ds, type, Source::Card, {}, StoreLength::InTopLevel).Run();
}

}  // namespace nexapi
