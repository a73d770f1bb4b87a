/*
 * Stores syntax values as records and threads the active ones through two sets of linked lists,
 * whose links are record ids with 0 as the end. A record is obtained, given a value and then
 * activated: activation derives a key from the value, Link inserts the record, and a value with
 * leading optional space may gain a second record. Changing a value moves nothing in the lists, so
 * Relink has to follow. Ids mean something only within one table, so a scope change swaps the
 * records and both arrays of heads together, while the look-ahead and zero-byte counts carry on
 * across scopes.
 */
#include "runtime/delimiter_table.h"

#include <algorithm>

#include "base/heap.h"

namespace nexapi {
namespace {

constexpr size_t kFirstAllocation = 16;

bool StartsWithOptionalSpace(BStr value) {
  return !value.bytes().empty() && value.bytes()[0] == static_cast<uint8_t>(LiteralCode::OptionalSpace);
}

}  // namespace

bool ReleaseChar::Assign(ByteView bytes) {
  abRelChar.clear();
  if (bytes.size() > kRoom) return false;
  abRelChar.assign(bytes.begin(), bytes.end());
  return true;
}

bool Delim::SetLiteral(BStr literal) {
  const size_t size = literal.ElementsSize();
  if (size == 0 || size >= kValueRoom) {
    ClearValue();
    return false;
  }
  AssignValue(literal.bytes().first(size));
  wMatchLen = static_cast<uint16_t>(GetLitLen(literal));
  return true;
}

// The stored form is the run code, a count byte, the text and a closing zero. The text "AB" takes
// five bytes, with wLitLen 4 because the zero is not counted, and wMatchLen 2. The limit of 255
// comes from the count having to fit one byte.
bool Delim::SetRun(ByteView text) {
  if (text.empty() || text.size() > kLongestRun) {
    ClearValue();
    return false;
  }
  abValue.resize(text.size() + 3);
  abValue[0] = static_cast<uint8_t>(LiteralCode::Run);
  abValue[1] = static_cast<uint8_t>(text.size());
  CopyBytes(&abValue[2], text);
  abValue[text.size() + 2] = 0;
  wLitLen = static_cast<uint16_t>(text.size() + 2);
  wMatchLen = static_cast<uint16_t>(text.size());
  return true;
}

// The bytes must not lie in this record's own abValue, which is overwritten here. The match length
// is left for the caller to set.
void Delim::AssignValue(ByteView bytes) {
  abValue.assign(bytes.begin(), bytes.end());
  abValue.push_back(0);
  wLitLen = static_cast<uint16_t>(bytes.size());
}

void Delim::ClearValue() {
  wLitLen = wMatchLen = 0;
  abValue.clear();
}

void DelimiterTable::Reset() {
  lpDelims_.clear();
  awByFirst_.fill(0);
  awByRelease_.fill(0);
  scopes_.clear();
  wLookAhead_ = 1;
  wLeadNuls_ = 0;
  wWSMatch = 0;
}

// Every list is emptied at once, so the heads and the links in the records are cleared together
// instead of unlinking one by one. Continuation ids stay, and the next activation uses them again.
void DelimiterTable::DeactivateAll() {
  awByFirst_.fill(0);
  awByRelease_.fill(0);
  for (Delim& record : lpDelims_) {
    record.linked = record.releaseLinked = false;
    record.wNextFirst = record.wNextRelease = 0;
  }
}

// Adding a record may move the whole table, so references to records taken before this call must
// not be used after it.
DelimId DelimiterTable::GetDelimiter() {
  Reserve(lpDelims_, std::max(lpDelims_.size() + 1, kFirstAllocation), Allocation::DelimiterTable);
  lpDelims_.emplace_back();
  return size();
}

void DelimiterTable::CutBackTo(uint32_t count) {
  if (count >= size()) return;
  // Unlinking comes before the resize, because the lists hold ids and would otherwise lead to
  // records that are gone.
  for (DelimId id = count + 1; id <= size(); ++id) MakeDelimInactive(id);
  lpDelims_.resize(count);
  // A record that stays may have had its continuation among those dropped.
  for (DelimId id = 1; id <= count; ++id) {
    if ((*this)[id].wCont <= count) continue;
    (*this)[id].wCont = 0;
    Relink(id);
  }
}

DelimId DelimiterTable::FindSource(TypeId source) const {
  for (DelimId id = 1; id <= size(); ++id) {
    if ((*this)[id].wSource == source) return id;
  }
  return 0;
}

// A value that begins with zero bytes, as a comma of a big-endian two-byte set does, is listed under its
// first other byte; a test that meets zero bytes looks a little further for it.
uint8_t DelimiterTable::KeyOf(BStr value) {
  const ByteView bytes = value.bytes();
  if (bytes.empty()) return 0;
  const LiteralElement first = *value.begin();
  // For a run of the bytes 00 2C the key is 2C and the count of leading zeros rises to at least 1.
  // A run of zeros alone is listed under key 0.
  if (first.code == LiteralCode::Run) {
    const ByteView text = first.text();
    const auto other = std::ranges::find_if(text, [](uint8_t byte) { return byte != 0; });
    const auto zeros = static_cast<uint32_t>(other - text.begin());
    wLeadNuls_ = std::max(wLeadNuls_, zeros);
    return other == text.end() ? 0 : *other;
  }
  if (StartsWithOptionalSpace(value)) return kWhiteSpaceKey;
  return bytes[0];
}

bool DelimiterTable::MakeDelimActive(DelimId id) {
  if (id == 0 || id > size() || !(*this)[id].hasValue()) return true;
  const bool optionalSpace = StartsWithOptionalSpace((*this)[id].value());
  // The flag follows the value, which may have changed since the record was last linked.
  if (optionalSpace) {
    (*this)[id].byFlags.Set(DelimFlag::LeadingWhiteSpace);
  } else {
    (*this)[id].byFlags.Clear(DelimFlag::LeadingWhiteSpace);
  }
  if (!Link(id, KeyOf((*this)[id].value()), (*this)[id].wLitLen)) return false;
  if (optionalSpace) LinkContinuation(id);
  return true;
}

// With lengths 5, 3, 3, 1 in the list, a new 3 goes directly behind the 5. A duplicate is refused
// before any link is written, so the lists stay as they were.
bool DelimiterTable::Link(DelimId id, uint8_t key, uint16_t length) {
  Delim& record = (*this)[id];
  DelimId after = 0;
  uint32_t steps = 0;
  for (DelimId at = awByFirst_[key]; at != 0 && steps++ < size(); at = (*this)[at].wNextFirst) {
    const Delim& other = (*this)[at];
    const bool duplicate =
        other.wLitLen == length && other.release == record.release &&
        other.byFlags.Has(DelimFlag::ReleaseListed) == record.byFlags.Has(DelimFlag::ReleaseListed) &&
        (length == 1 || Equal(other.value().bytes(), record.value().bytes()));
    if (duplicate) return false;
    if (other.wLitLen > length) after = at;
  }
  DelimId& before = after != 0 ? (*this)[after].wNextFirst : awByFirst_[key];
  record.wNextFirst = before;
  before = id;
  record.linked = true;
  record.firstKey = key;

  if (!record.release.empty()) {
    const uint8_t releaseKey = record.release.abRelChar[0];
    record.wNextRelease = awByRelease_[releaseKey];
    awByRelease_[releaseKey] = id;
    record.releaseLinked = true;
    record.releaseKey = releaseKey;
    record.byFlags.Set(DelimFlag::ReleaseListed);
  }
  return true;
}

// The value without its leading optional white space becomes a record of its own, unless what follows is
// white space that is required: then the white-space list alone finds it.
void DelimiterTable::LinkContinuation(DelimId id) {
  const BStr value = (*this)[id].value();
  BStr::Iterator element = value.begin();
  for (++element; element != value.end() && element->code == LiteralCode::OptionalSpace;) ++element;
  if (element == value.end() || element->code == LiteralCode::Space) return;
  const ByteView restBytes = value.bytes().subspan(element->bytes.data() - value.bytes().data());
  // Copied, because GetDelimiter below may move the records and AssignValue writes to one of them.
  const std::vector<uint8_t> rest(restBytes.begin(), restBytes.end());

  DelimId cont = (*this)[id].wCont;
  const bool made = cont == 0 || cont > size();
  if (made) cont = GetDelimiter();
  const Delim& record = (*this)[id];
  Delim& continuation = (*this)[cont];
  if (made) {
    continuation.wSource = record.wSource;
    continuation.wMatchLen = record.wMatchLen;
    continuation.release = record.release;
    continuation.byFlags = record.byFlags;
    continuation.byCharset = record.byCharset;
  }
  continuation.AssignValue(rest);
  (*this)[id].wCont = cont;

  // A new continuation goes behind every longer value of its list.
  const bool linked = Link(cont, KeyOf(continuation.value()), made ? 1 : continuation.wLitLen);
  if (!linked && made) {
    // The record just made is the last one and no list holds it, so it can be dropped without
    // unlinking.
    lpDelims_.pop_back();
    (*this)[id].wCont = 0;
  }
}

void DelimiterTable::MakeDelimInactive(DelimId id) {
  for (uint32_t steps = 0; id != 0 && id <= size() && steps <= size(); ++steps) {
    Delim& record = (*this)[id];
    if (record.linked) {
      // The key saved at linking is used, since the value may since have come to give another. The
      // loop then goes on to the continuation; its step limit ends it even if the ids form a
      // circle.
      Unlink(awByFirst_, record.firstKey, id, &Delim::wNextFirst);
      record.linked = false;
    }
    if (record.releaseLinked) {
      Unlink(awByRelease_, record.releaseKey, id, &Delim::wNextRelease);
      record.releaseLinked = false;
    }
    id = record.wCont;
  }
}

void DelimiterTable::Unlink(Heads& heads, uint8_t key, DelimId id, DelimId Delim::*next) {
  // Holds the address of the link that leads to the current record, so the head and a link inside
  // a record are changed in the same way.
  DelimId* link = &heads[key];
  for (uint32_t steps = 0; *link != 0 && steps <= size(); ++steps) {
    if (*link == id) {
      *link = (*this)[id].*next;
      (*this)[id].*next = 0;
      return;
    }
    link = &((*this)[*link].*next);
  }
}

void DelimiterTable::Relink(DelimId id) {
  if (id == 0 || id > size() || !(*this)[id].linked) return;
  MakeDelimInactive(id);
  MakeDelimActive(id);
}

void DelimiterTable::OpenScope(TypeId owner) {
  SavedScope saved{
      .wType = owner, .lpDelims = std::move(lpDelims_), .awByFirst = awByFirst_, .awByRelease = awByRelease_};
  Push(scopes_, std::move(saved), Allocation::Buffer);
  // Ids start again at 1 in the new scope. A spare table, if there is one, brings its memory but
  // no records.
  lpDelims_ = {};
  if (!spareTables_.empty()) {
    lpDelims_ = std::move(spareTables_.back());
    spareTables_.pop_back();
  }
  awByFirst_.fill(0);
  awByRelease_.fill(0);
}

bool DelimiterTable::CloseScopeOf(TypeId owner) {
  if (scopes_.empty() || scopes_.back().wType != owner) return false;
  CloseScope();
  return true;
}

void DelimiterTable::CloseScope() {
  if (scopes_.empty()) return;
  SavedScope& saved = scopes_.back();
  // Clearing destroys the records but keeps the vector's capacity for the next scope. The saved
  // reference stays good until the pop, which therefore comes last.
  lpDelims_.clear();
  Push(spareTables_, std::move(lpDelims_), Allocation::Buffer);
  lpDelims_ = std::move(saved.lpDelims);
  awByFirst_ = saved.awByFirst;
  awByRelease_ = saved.awByRelease;
  scopes_.pop_back();
}

}  // namespace nexapi
