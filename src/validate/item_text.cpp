// The scan of an item's text for NUL characters, syntax objects and release characters.
//
// The active syntax objects are listed by the first byte of their value, the first byte other than zero for a
// value of a two-byte set, and by the first byte of the release character that suspends them. At each
// character the scan looks only at the lists of its bytes. Every comparison sees no more than the rest of the
// item, so a value that would run past the item's end is no match.
#include "validate/item_text.h"

#include <algorithm>

#include "unicode/match.h"
#include "validate/syntax_tests.h"

namespace nexapi {
namespace {

// What a syntax object of the table shows of the data: whether its value stands there. Values of white space
// are compared through `spaceRuns` at `offset`.
bool ValueMatches(IS& is, const Delim& record, ByteView data, SpaceRunMatch* spaceRuns = nullptr,
                  size_t offset = 0) {
  const Encoding encoding = is.EncodingOf(record.byCharset);
  if (!encoding.usable()) return true;  // what cannot be read cannot be ruled out
  const MatchOptions options{.ignoreCase = record.byFlags.Has(DelimFlag::IgnoreCase)};
  const Match match = spaceRuns
                          ? spaceRuns->Compare(encoding, data, offset, record.value(), is.match, options)
                          : MatchLiteral(encoding, data, record.value(), is.match, options);
  return match && match.length != 0;
}

class TextScan {
 public:
  TextScan(IS& is, const TypeRec& item, ByteView value)
      : is_(is),
        table_(is.delims),
        item_(item),
        top_(is.parser.levels.top()),
        encoding_(is.EncodingOf(item.charset)),
        bytes_{.bytes = value},
        length_(std::min<size_t>(value.size(), top_.dwItemSize)),
        byteStride_(!encoding_.usesIcu() && encoding_.fixedWidth() == 1 && !encoding_.isStateful()),
        nulCheck_(is.map().Has(MapFlag::Strict)),
        syntaxCheck_(!item.terminator && !top_.byState.Has(LevelState::ContentWaiting) &&
                     table_.size() != 0) {}

  bool Run();

 private:
  ByteView rest() const { return bytes_.bytes.first(length_).subspan(position_); }
  size_t UnitLength() {
    CharReader reader(encoding_, rest(), shift_);
    if (!reader.Next()) return 0;
    shift_ = reader.shiftState();
    return reader.length();
  }
  bool IsNul(ByteView character) const {
    return std::ranges::all_of(character, [](uint8_t byte) { return byte == 0; }) &&
           table_.FirstByKey(0) == 0 && table_.FirstByRelease(0) == 0;
  }
  // The list of values that may begin at the data; see the head of the file.
  uint8_t KeyOf(ByteView data) const {
    if (data[0] != 0 || table_.FirstByKey(0) != 0) return data[0];
    for (size_t i = 1; i <= table_.leadNuls() && i < data.size(); ++i) {
      if (data[i] != 0) return data[i];
    }
    return 0;
  }
  size_t PlainRun() const;
  ByteView ReleaseAt(ByteView data) const;
  size_t ReleasedLength(ByteView release, ByteView data);
  bool SyntaxAt(ByteView data, ByteView character);
  bool Released(ByteView release);
  bool Grow(size_t bytes);
  void Keep(ByteView content) {
    if (!content.empty() && began_) is_.lpCurDS->actualContent.AppendToPending(content);
  }

  IS& is_;
  DelimiterTable& table_;
  const TypeRec& item_;
  LS& top_;
  Encoding encoding_;
  CardBytes bytes_;
  size_t length_;  // scanned: the item's size, and in a fixed-size item its release characters
  size_t position_ = 0;
  ShiftState shift_ = ShiftState::Single;
  bool byteStride_;  // every character is one byte, and the shift state never changes
  bool nulCheck_;
  bool syntaxCheck_;
  bool began_ = false;       // the actual content is being made
  SpaceRunMatch spaceRuns_;  // from the item's start
};

// The release character of an active object with which the data begin; empty for none.
ByteView TextScan::ReleaseAt(ByteView data) const {
  uint32_t steps = 0;
  for (DelimId id = table_.FirstByRelease(data[0]); id != 0 && steps++ < table_.size();
       id = table_[id].wNextRelease) {
    const ByteView release = table_[id].release.bytes();
    if (!release.empty() && StartsWith(data, release)) return release;
  }
  return {};
}

// What a release character makes content of the data after it: a doubled release character stands for
// itself, an object that it suspends is taken whole, and otherwise one character is content.
size_t TextScan::ReleasedLength(ByteView release, ByteView data) {
  if (StartsWith(data, release)) return release.size();
  uint32_t steps = 0;
  for (DelimId id = table_.FirstByRelease(release[0]); id != 0 && steps++ < table_.size();
       id = table_[id].wNextRelease) {
    const Delim& record = table_[id];
    if (!Equal(record.release.bytes(), release)) continue;
    const Encoding encoding = is_.EncodingOf(record.byCharset);
    if (!encoding.usable()) continue;
    const Match match = MatchLiteral(encoding, data, record.value(), is_.match,
                                     {.ignoreCase = record.byFlags.Has(DelimFlag::IgnoreCase)});
    if (match && match.length != 0) return match.length;
  }
  CharReader reader(encoding_, data, shift_);
  return reader.Next() ? reader.length() : 0;
}

// Whether an active syntax object, or one of white space, stands at the data.
bool TextScan::SyntaxAt(ByteView data, ByteView character) {
  const uint8_t key = KeyOf(data);
  const bool zeroRun = key != data[0];
  const uint32_t offset = top_.dwItemOffset + static_cast<uint32_t>(position_);
  const DS& ds = *is_.lpCurDS;
  uint32_t steps = 0;
  for (DelimId id = table_.FirstByKey(key); id != 0 && steps++ < table_.size(); id = table_[id].wNextFirst) {
    const Delim& record = table_[id];
    if (record.wMatchLen == 1 && !zeroRun) return true;
    if (record.wMatchLen > data.size()) continue;
    if (ds.endSeen() && uint64_t{offset} + record.wMatchLen > ds.dwDataSize) continue;
    if (ValueMatches(is_, record, data)) return true;
  }
  if (table_.FirstByKey(key) != 0 || table_.FirstByKey(DelimiterTable::kWhiteSpaceKey) == 0 ||
      encoding_.WhiteSpaceLength(character) == 0) {
    return false;
  }
  steps = 0;
  for (DelimId id = table_.FirstByKey(DelimiterTable::kWhiteSpaceKey); id != 0 && steps++ < table_.size();
       id = table_[id].wNextFirst) {
    if (ValueMatches(is_, table_[id], data, &spaceRuns_, position_)) return true;
  }
  return false;
}

// A fixed-size item's release characters take bytes of the card beyond its size.
bool TextScan::Grow(size_t bytes) {
  top_.dwLength += static_cast<uint32_t>(bytes);
  top_.dwItemSize += static_cast<uint32_t>(bytes);
  length_ += bytes;
  if (length_ <= bytes_.bytes.size()) return true;
  bytes_ = is_.storage.GetData(*is_.lpCurDS, top_.dwItemOffset, static_cast<uint32_t>(length_));
  return bytes_.bytes.size() >= length_;
}

// Steps over the release character at the position; what it releases becomes content.
bool TextScan::Released(ByteView release) {
  if (!began_) {
    top_.byState.Set(LevelState::ContentWaiting);
    const size_t room = item_.fixedSize != 0 ? item_.fixedSize : top_.dwItemSize;
    is_.lpCurDS->actualContent.SetUpRDH(bytes_.bytes.first(position_), room);
    if (is_.failed()) return false;
    began_ = true;
  }
  const size_t releaseLength = release.size();
  const bool fixed = item_.fixedSize != 0 && item_.fixedSize == item_.minSize;
  if (fixed && !Grow(releaseLength)) return false;
  position_ += releaseLength;
  if (position_ >= length_) return true;
  const size_t content = std::min(ReleasedLength(release, rest()), rest().size());
  Keep(rest().first(content));
  position_ += content;
  return true;
}

// In a set of single bytes without shifts, the bytes that no test can stop at: neither NUL nor the first byte
// of an active value or release character, nor white space where values of white space are active.
size_t TextScan::PlainRun() const {
  if (!byteStride_) return 0;
  const ByteView data = rest();
  const bool whiteSpaceListed = table_.FirstByKey(DelimiterTable::kWhiteSpaceKey) != 0;
  const auto plain = [&](uint8_t byte) {
    if (byte == 0) return false;
    if (!syntaxCheck_) return true;
    return table_.FirstByKey(byte) == 0 && table_.FirstByRelease(byte) == 0 &&
           (!whiteSpaceListed || encoding_.WhiteSpaceLength(ByteView(&byte, 1)) == 0);
  };
  size_t run = 0;
  while (run < data.size() && plain(data[run])) ++run;
  return run;
}

bool TextScan::Run() {
  while (position_ < length_) {
    if (const size_t run = PlainRun()) {
      Keep(rest().first(run));
      position_ += run;
      continue;
    }
    const ByteView here = rest();
    const size_t unit = UnitLength();
    if (unit == 0) break;
    const ByteView character = here.first(unit);
    if (nulCheck_ && IsNul(character)) {
      is_.WriteToMsgFile(Trace::ContainsNull, item_);
      return false;
    }
    if (syntaxCheck_) {
      if (const ByteView release = ReleaseAt(here); !release.empty()) {
        if (!Released(release)) return false;
        continue;
      }
      if (SyntaxAt(here, character)) return false;
    }
    Keep(character);
    position_ += unit;
  }
  return true;
}

}  // namespace

bool TextNeedsScan(IS& is, const TypeRec& item) {
  return is.map().Has(MapFlag::Strict) || (!item.terminator && is.delims.size() != 0);
}

bool CheckItemText(IS& is, const TypeRec& item, ByteView value) {
  if (!TextNeedsScan(is, item)) return true;
  return TextScan(is, item, value).Run();
}

}  // namespace nexapi
