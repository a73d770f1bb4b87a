// A syntax object is a literal of the map or the data of a syntax item. Levels with equal syntax share one
// record of the delimiter table: a level looks for a record that holds its delimiter or terminator before it
// makes one, and activates only what is not active already. A variable object that takes its value from its
// item's last object ("USELAST") looks for that value in an earlier record, in the card, and in its default
// literal; one that does not is given its value by the data where it first stands.
#include "validate/level_syntax.h"

#include "validate/found_syntax.h"

namespace nexapi {
namespace {

// A literal release character is the text of its first run, or else the whole literal.
void TakeLiteralRelease(BStr literal, ReleaseChar& release) {
  const LiteralElement first = *literal.begin();
  release.Assign(first.code == LiteralCode::Run ? first.text()
                                                : literal.bytes().first(literal.ElementsSize()));
}

void SetUpRelease(IS& is, const TypeRec& type, LS& level) {
  level.release.Clear();
  const SyntaxObject& release = type.releaseChar;
  if (!release) return;
  if (!release.isVariable()) return TakeLiteralRelease(is.Literal(release.value), level.release);
  if (const Value data = SyntaxItemData(is, release.value)) {
    level.release.Assign(data->bytes());
  } else if (release.defaultLiteral != 0) {
    TakeLiteralRelease(is.Literal(release.defaultLiteral), level.release);
  } else {
    is.WriteToMsgFile(Trace::ReleaseCharacterNotFound, type);
  }
}

// Finds or makes the record of one delimiter or terminator, and gives it a value.
class SyntaxRecord {
 public:
  SyntaxRecord(IS& is, const SyntaxObject& object, const ReleaseChar& release)
      : is_(is), table_(is.delims), object_(object), release_(release) {}

  // A record of the current scope that holds the object already. A variable object that takes its value
  // from the data at each occurrence does not take over the delimiter of a level that is still open, which
  // would lose its value.
  DelimId Find() const {
    ByteView bytes;
    if (!object_.isVariable()) {
      const BStr literal = is_.Literal(object_.value);
      bytes = literal.bytes().first(literal.ElementsSize());
    }
    for (DelimId id = 1; id <= table_.size(); ++id) {
      const Delim& record = table_[id];
      if (!(record.release == release_)) continue;
      if (object_.isVariable()) {
        if (record.wSource == object_.value && (object_.usesLast() || !IsOpenDelimiter(id))) return id;
      } else if (record.wSource == 0 && Equal(record.value().bytes(), bytes)) {
        return id;
      }
    }
    return 0;
  }

  DelimId Make(CharSet literalCharset) const {
    const DelimId id = table_.GetDelimiter();
    Delim& record = table_[id];
    if (object_.isVariable()) {
      record.wSource = object_.value;
      record.byCharset = is_.map().Resolve(is_.type(object_.value).charset);
    } else {
      record.SetLiteral(is_.Literal(object_.value));
      table_.RaiseLookAhead(record.wLitLen);
      record.byCharset = is_.map().Resolve(literalCharset);
    }
    record.release = release_;
    return id;
  }

  // The value of the nearest earlier record of the same syntax item that has one.
  bool TakeEarlierValue(DelimId id) const {
    for (DelimId earlier = id - 1; earlier >= 1; --earlier) {
      const Delim& source = table_[earlier];
      if (source.wSource != object_.value || !source.hasValue()) continue;
      Delim& record = table_[id];
      record.abValue = source.abValue;
      record.wLitLen = source.wLitLen;
      record.wMatchLen = source.wMatchLen;
      return true;
    }
    return false;
  }

  bool TakeDefault(DelimId id) const {
    if (object_.defaultLiteral == 0 || !table_[id].SetLiteral(is_.Literal(object_.defaultLiteral)))
      return false;
    table_.RaiseLookAhead(table_[id].wLitLen);
    return true;
  }

 private:
  // The top level counts too: a terminator is set up while its enclosing group is on top.
  bool IsOpenDelimiter(DelimId id) const {
    LevelStack& levels = is_.parser.levels;
    for (size_t level = 0; level <= levels.depth(); ++level) {
      if (levels[level].wDelim == id) return true;
    }
    return false;
  }

  IS& is_;
  DelimiterTable& table_;
  const SyntaxObject& object_;
  const ReleaseChar& release_;
};

void SetUpDelimiter(IS& is, const TypeRec& group, LS& level) {
  DelimiterTable& table = is.delims;
  const SyntaxObject& delimiter = group.delimiter;
  const SyntaxRecord syntax(is, delimiter, level.release);
  DelimId id = syntax.Find();
  if (id == 0) {
    const CharSet literalCharset =
        group.charset != CharSet::NATIVE ? group.charset : is.map().FindCharSet(group.id);
    id = syntax.Make(literalCharset);
    level.byFlags.Set(LevelFlag::CreatedDelims);
  }
  level.wDelim = id;

  Delim& record = table[id];
  if (!delimiter.isVariable()) {
    record.byFlags.Set(DelimFlag::Fixed);
  } else if (!delimiter.usesLast()) {
    record.byFlags.Clear({DelimFlag::Fixed, DelimFlag::Lasting});
  } else {
    record.byFlags.Set(DelimFlag::Lasting);
    if (!record.hasValue()) {
      if (syntax.TakeEarlierValue(id)) {
        table[id].byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
      } else if (!TakeSyntaxItemValue(is, id) && syntax.TakeDefault(id)) {
        table[id].byFlags.Set(DelimFlag::Fixed);
      }
    }
  }
  if (table[id].hasValue() && table.MakeDelimActive(id)) level.byFlags.Set(LevelFlag::ActivatedDelimiter);
}

}  // namespace

CharSet SyntaxCharsetOf(const IS& is, const TypeRec& type, CharSet named) {
  CharSet set = type.isItem() ? type.charset : type.syntaxCharset;
  if (set == CharSet::NATIVE) set = named;
  return is.map().Resolve(set);
}

void SetUpLS(IS& is) {
  LS& level = is.parser.levels.top();
  const TypeRec& type = is.type(level.wType);
  level.wFirstComp = type.firstComp;
  level.wCompCount = type.compCount;
  if (type.groupFlags.Has(GroupFlag::KeepsEmpty)) level.byState.Set(LevelState::KeepsEmpty);
  if (type.isExternal()) return;
  SetUpRelease(is, type, level);
  if (type.delimiter) SetUpDelimiter(is, type, level);
}

DelimId SetTerminator(IS& is, const TypeRec& type) {
  DelimiterTable& table = is.delims;
  if (type.initiator) table.OpenScope(type.id);
  LS& level = is.parser.levels.top();
  SetUpRelease(is, type, level);

  const SyntaxObject& terminator = type.terminator;
  const SyntaxRecord syntax(is, terminator, level.release);
  DelimId id = syntax.Find();
  if (id != 0 && terminator.isVariable()) table[id].byFlags.Set(DelimFlag::Lasting);
  if (id == 0) id = syntax.Make(SyntaxCharsetOf(is, type, terminator.charset()));

  Delim& record = table[id];
  if (!terminator.isVariable()) {
    record.byFlags.Set({DelimFlag::Fixed, DelimFlag::Lasting});
  } else if (!terminator.usesLast()) {
    record.byFlags.Clear({DelimFlag::Fixed, DelimFlag::Lasting});
  } else {
    record.byFlags.Set(DelimFlag::Lasting);
    if (!record.hasValue() && !TakeSyntaxItemValue(is, id) &&
        (syntax.TakeEarlierValue(id) || syntax.TakeDefault(id))) {
      table[id].byFlags.Set(DelimFlag::Fixed);
    }
  }
  if (terminator.ignoresCase()) table[id].byFlags.Set(DelimFlag::IgnoreCase);

  const Delim& ready = table[id];
  if (ready.hasValue() && ready.byFlags.Has(DelimFlag::Lasting) && table.MakeDelimActive(id)) return id;
  return 0;
}

void PopSyntax(IS& is, const TypeRec& type) { is.delims.CloseScopeOf(type.id); }

SyntaxMark MarkSyntax(IS& is) { return {.delims = is.delims.size(), .scopes = is.delims.scopeDepth()}; }

void RollBackSyntax(IS& is, SyntaxMark mark) {
  DelimiterTable& table = is.delims;
  while (table.scopeDepth() > mark.scopes) table.CloseScope();
  table.CutBackTo(mark.delims);
}

}  // namespace nexapi
