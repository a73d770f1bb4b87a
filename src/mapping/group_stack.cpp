// Opening and closing output groups. A group that opens takes over from its parent: the committed end moves
// to the output position, the state bits of building start afresh, and the group's release character,
// delimiter and terminator become active syntax records. A group that closes gives the parent its bits back,
// and is either recorded as built, over the bytes it committed, or, when nothing was written in it, taken
// back: output, mark and committed end return to where it began and the items recorded inside it are dropped.
//
// Held syntax complicates the positions. A group that begins behind syntax of its own that is still held
// starts, in the output, after every held byte; the group's own held bytes are remembered so that a group
// taken back also gives them up.
#include "mapping/group_stack.h"

#include "base/heap.h"
#include "charset/literal.h"
#include "mapping/output_position.h"
#include "validate/found_syntax.h"

namespace nexapi {
namespace {

// The compiled text of a syntax object. A syntax item's text lies in the delimiter table, and is copied so
// that it outlives growth of the table; a literal stays where the map keeps it.
struct SyntaxText {
  ByteView literal;
  Buffer copy;
  bool copied = false;
  bool present = false;
  BStr text() const { return BStr(copied ? copy.view() : literal); }
};

// The syntax records of a group that opens.
class GroupSyntax {
 public:
  GroupSyntax(IS& is, const TypeRec& group, GS& entry)
      : is_(is), table_(is.delims), group_(group), entry_(entry) {}

  void SetUp() {
    SetUpRelease();
    if (group_.delimiter) {
      if (const std::optional<DelimId> id = RecordOf(group_.delimiter, DelimiterCharset())) {
        entry_.delimId = *id;
        if (table_.MakeDelimActive(*id)) entry_.flags.Set(GSFlag::DelimActive);
      }
    }
    // A literal terminator needs a record only to carry a release character.
    if (group_.terminator && (group_.terminator.isVariable() || !release_.empty())) {
      const CharSet charset = is_.type(group_.terminator.isVariable() ? group_.terminator.value : 0).charset;
      if (const std::optional<DelimId> id = RecordOf(group_.terminator, charset)) {
        entry_.termId = *id;
        if (table_.MakeDelimActive(*id)) entry_.flags.Set(GSFlag::TermActive);
      }
    }
  }

 private:
  // The current text of a syntax object, or its literal.
  SyntaxText TextOf(const SyntaxObject& object) const {
    SyntaxText found;
    std::optional<BStr> text = object.isVariable() ? GetCtrlChar(is_, object.value, object.defaultLiteral)
                                                   : is_.Literal(object.value);
    if (!text) return found;
    found.present = true;
    found.literal = text->bytes().first(text->ElementsSize());
    if (object.isVariable()) {
      found.copy = is_.NewBuffer(found.literal);
      found.copied = true;
    }
    return found;
  }

  void SetUpRelease() {
    const SyntaxObject& object = group_.releaseChar;
    if (!object) return;
    const SyntaxText text = TextOf(object);
    if (!text.present) return;
    Buffer expanded = is_.NewBuffer();
    InterpretLiteral(text.text(), LiteralCharsOf(is_.map().Resolve(object.charset())), Quote::None, expanded);
    release_.Assign(expanded.view());
  }

  // A literal delimiter is matched in the set of the release character, or else in that of the group's
  // literals.
  CharSet DelimiterCharset() const {
    if (group_.delimiter.isVariable()) return is_.type(group_.delimiter.value).charset;
    const CharSet release = group_.releaseChar.charset();
    return static_cast<uint8_t>(release) != 0 ? release : group_.syntaxCharset;
  }

  // A record with the object's text and the group's release character, one found or else a new one. None
  // when the object has no text.
  std::optional<DelimId> RecordOf(const SyntaxObject& object, CharSet charset) {
    const SyntaxText text = TextOf(object);
    if (!text.present) return std::nullopt;
    const TypeId source = object.isVariable() ? object.value : 0;
    DelimId id = Find(source, text.text());
    if (id == 0) {
      id = table_.GetDelimiter();
      Delim& record = table_[id];
      record.wSource = source;
      record.byCharset = is_.map().Resolve(charset);
      if (!text.text().empty() && record.SetLiteral(text.text())) table_.RaiseLookAhead(record.wLitLen);
      record.byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
    }
    if (!release_.empty()) {
      if (!entry_.flags.Has(GSFlag::HasRelease)) {
        entry_.flags.Set(GSFlag::HasRelease);
        ++is_.output.wRelGroups;
      }
      table_[id].release = release_;
    }
    return id;
  }

  // The record of a syntax item is found by its item, that of a literal by its text; both must have the same
  // release character.
  DelimId Find(TypeId source, BStr text) const {
    for (DelimId id = 1; id <= table_.size(); ++id) {
      const Delim& record = table_[id];
      if (!(record.release == release_) || record.wSource != source) continue;
      if (source != 0 || Equal(record.value().bytes(), text.bytes().first(text.ElementsSize()))) return id;
    }
    return 0;
  }

  IS& is_;
  DelimiterTable& table_;
  const TypeRec& group_;
  GS& entry_;
  ReleaseChar release_;
};

// The size that a closing group has taken of the committed output. Where the group, or an enclosing one that
// began after it, started behind held bytes of its own, those bytes came before the group in the output.
uint32_t BuiltSize(const OutputState& out, const GS& closed) {
  const uint32_t committed = out.MapLS.dwCommit;
  const uint32_t start = closed.startPos;
  if (closed.held != 0) return committed - std::min(committed, start);
  const GS& parent = out.lpGS[out.wGSDepth];
  if (parent.held != 0 && committed != start && parent.startPos > start) {
    return committed - std::min(committed, start + parent.held);
  }
  if (out.wGSDepth > 1 && committed != start) {
    for (uint32_t depth = out.wGSDepth - 1; depth >= 1; --depth) {
      const GS& ancestor = out.lpGS[depth];
      if (ancestor.held == 0 || ancestor.startPos <= start) continue;
      const uint32_t size = committed - std::min(committed, start + ancestor.held);
      if (size != 0) return size;
      break;
    }
  }
  return committed > start ? committed - start : 0;
}

void TakeBackEmptyGroup(IS& is, const GS& closed) {
  OutputLevel& level = is.output.MapLS;
  level.bySyntax.Clear(SyntaxBit::SYN_ALWAYS);
  if (is.lpCurDS && closed.diNext != is.lpCurDS->diNext()) is.lpCurDS->ReleaseDIsAfter(closed.diNext);
  const uint32_t start = closed.startPos - std::min(closed.startPos, closed.held);
  level.dwPos = std::min(level.dwPos, start);
  level.dwMark = std::min(level.dwMark, start);
  level.dwCommit = std::min(level.dwCommit, closed.commit - std::min(closed.commit, closed.held));
}

void RecordBuiltGroup(IS& is, const GS& closed, TypeId type) {
  OutputState& out = is.output;
  is.WriteToMsgFile(Trace::Built, is.type(type));
  uint32_t size = BuiltSize(out, closed);
  if (size >= out.MapLS.wEndSyntax) size -= out.MapLS.wEndSyntax;
  SetTypeBuilt(is, {.typePlus1 = type + 1u, .size = size, .flags = BuiltFlag::AlreadyWritten});
  out.MapLS.byBuild.Set(BuildBit::BUILD_VALUE);
  out.MapLS.dwMark = out.MapLS.dwPos;
}

// The state bits of building go back to what they were in the enclosing group.
void RestoreBits(IS& is, const GS& closed, TypeId type) {
  OutputLevel& level = is.output.MapLS;
  if (closed.flags.Has(GSFlag::WasWritten)) level.byBuild.Set(BuildBit::BUILD_WRITTEN);
  if (closed.flags.Has(GSFlag::SetPadGroup)) level.byBuild.Clear(BuildBit::BUILD_PADGROUP);
  if (closed.flags.Has(GSFlag::WasAlways) || closed.flags.Has(GSFlag::SkipWasClear)) {
    level.bySyntax.Clear(SyntaxBit::SYN_SKIP);
  } else if (!level.byBuild.Has(BuildBit::BUILD_WRITTEN)) {
    level.bySyntax.Set(SyntaxBit::SYN_SKIP);
  }
  level.bySyntax.Clear(SyntaxBit::SYN_CHOICE);
  if (closed.flags.Has(GSFlag::WasChoice)) level.bySyntax.Set(SyntaxBit::SYN_CHOICE);
  level.bySyntax.Clear(SyntaxBit::SYN_GROUP80);
  if (is.type(type).groupFlags.Has(GroupFlag::KeepsEmpty)) level.bySyntax.Set(SyntaxBit::SYN_GROUP80);
  if (closed.flags.Has(GSFlag::DelimActive)) is.delims.MakeDelimInactive(closed.delimId);
  if (closed.flags.Has(GSFlag::TermActive)) is.delims.MakeDelimInactive(closed.termId);
}

}  // namespace

GS& TestGSCount(IS& is) {
  OutputState& out = is.output;
  const size_t next = size_t{out.wGSDepth} + 1;
  if (out.lpGS.size() <= next) Resize(out.lpGS, next + 1, Allocation::GroupStack);
  return out.lpGS[next] = GS{};
}

void PushGroupStack(IS& is, TypeId type) {
  OutputState& out = is.output;
  OutputLevel& level = out.MapLS;
  const TypeRec& group = is.type(type);
  TestGSCount(is);
  GS& entry = out.lpGS[++out.wGSDepth];
  entry.type = type;

  // Positions.
  const bool behindOwnHeld = !out.lpHeld.empty() && out.lpHeld.newest().flags.Has(HeldFlag::HELD_KEEP) &&
                             out.lpHeld.newest().group == type &&
                             (out.lpHeld.newest().flags.Has(HeldFlag::HELD_FIRM) || out.lpHeld.size() > 1);
  const uint32_t held = behindOwnHeld ? out.lpHeld.TotalUsed() : 0;
  entry.held = behindOwnHeld ? out.lpHeld.newest().used() : 0;
  entry.startPos = level.dwPos + held;
  entry.commit = level.dwCommit + held;
  level.dwCommit = level.dwPos;
  entry.diNext = is.lpCurDS ? is.lpCurDS->diNext() : DIADDR();

  // State bits.
  if (!level.byBuild.Has(BuildBit::BUILD_PADGROUP) && group.isFixed()) {
    level.byBuild.Set(BuildBit::BUILD_PADGROUP);
    entry.flags.Set(GSFlag::SetPadGroup);
  }
  if (level.byBuild.Has(BuildBit::BUILD_WRITTEN)) entry.flags.Set(GSFlag::WasWritten);
  if (level.bySyntax.Has(SyntaxBit::SYN_ALWAYS)) entry.flags.Set(GSFlag::WasAlways);
  level.byBuild.Clear({BuildBit::BUILD_VALUE, BuildBit::BUILD_WRITTEN});
  if (level.bySyntax.Has(SyntaxBit::SYN_SKIP)) {
    level.bySyntax.Clear(SyntaxBit::SYN_SKIP);
  } else {
    entry.flags.Set(GSFlag::SkipWasClear);
  }
  if (level.bySyntax.Has(SyntaxBit::SYN_CHOICE)) {
    entry.flags.Set(GSFlag::WasChoice);
    level.bySyntax.Clear(SyntaxBit::SYN_CHOICE);
  }
  if (group.isChoice()) level.bySyntax.Set(SyntaxBit::SYN_CHOICE);
  level.bySyntax.Clear(SyntaxBit::SYN_GROUP80);
  if (group.groupFlags.Has(GroupFlag::KeepsEmpty)) level.bySyntax.Set(SyntaxBit::SYN_GROUP80);

  GroupSyntax(is, group, entry).SetUp();
  is.WriteToMsgFile(Trace::Building, group);
  entry.whiteSpace = group.groupFlags.Has(GroupFlag::WhiteSpace) ? group.whiteSpace : 0;
}

void PopGroupStack(IS& is, TypeId type) {
  OutputState& out = is.output;
  if (out.wGSDepth == 0) return;
  const GS closed = out.lpGS[out.wGSDepth--];
  if (type == 0) type = closed.type;
  OutputLevel& level = out.MapLS;
  if (closed.flags.Has(GSFlag::HasRelease) && out.wRelGroups > 0) --out.wRelGroups;
  level.byBuild.Clear(BuildBit::BUILD_VALUE);
  if (!level.byBuild.Has(BuildBit::BUILD_WRITTEN) && !closed.flags.Has(GSFlag::WasAlways)) {
    TakeBackEmptyGroup(is, closed);
  } else {
    RecordBuiltGroup(is, closed, type);
  }
  RestoreBits(is, closed, type);
}

void PopGroupStack(IS& is) { PopGroupStack(is, 0); }

std::optional<BStr> GetCtrlChar(IS& is, TypeId syntaxType, PoolId defaultLiteral) {
  if (syntaxType == 0) {
    if (defaultLiteral == 0) return std::nullopt;
    return is.Literal(defaultLiteral);
  }
  if (const DelimId id = is.delims.FindSource(syntaxType); id != 0 && is.delims[id].hasValue()) {
    return is.delims[id].value();
  }
  if (defaultLiteral == 0) return std::nullopt;
  const BStr literal = is.Literal(defaultLiteral);
  if (literal.empty()) return literal;
  // The default becomes the item's value, without making its record active.
  Delim& record = is.delims[SyntaxItemRecord(is, is.type(syntaxType))];
  if (record.SetLiteral(literal)) {
    record.byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
    is.delims.RaiseLookAhead(record.wLitLen);
  }
  return literal;
}

}  // namespace nexapi
