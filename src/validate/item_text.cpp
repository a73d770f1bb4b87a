// The scan of an item's text for NUL characters, syntax objects and release characters.
#include "validate/item_text.h"

#include <algorithm>

#include "validate/syntax_in_text.h"

namespace nexapi {
namespace {

class TextScan {
 public:
  TextScan(IS& is, const TypeRec& item, ByteView value)
      : is_(is),
        item_(item),
        top_(is.parser.levels.top()),
        encoding_(is.EncodingOf(item.charset)),
        bytes_{.bytes = value},
        length_(std::min<size_t>(value.size(), top_.dwItemSize)),
        nulCheck_(is.map().Has(MapFlag::Strict)),
        syntaxCheck_(!item.terminator && !top_.byState.Has(LevelState::ContentWaiting) &&
                     AnySyntaxActive(is)) {}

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
           !SyntaxBeginsWithByte(is_, 0);
  }
  bool Released(size_t releaseLength);
  bool Grow(size_t bytes);
  void Keep(ByteView content) {
    if (!content.empty() && began_) is_.lpCurDS->actualContent.AppendToPending(content);
  }

  IS& is_;
  const TypeRec& item_;
  LS& top_;
  Encoding encoding_;
  CardBytes bytes_;
  size_t length_;  // scanned: the item's size, and in a fixed-size item its release characters
  size_t position_ = 0;
  ShiftState shift_ = ShiftState::Single;
  bool nulCheck_;
  bool syntaxCheck_;
  bool began_ = false;  // the actual content is being made
};

// A fixed-size item's release characters take bytes of the card beyond its size.
bool TextScan::Grow(size_t bytes) {
  top_.dwLength += static_cast<uint32_t>(bytes);
  top_.dwItemSize += static_cast<uint32_t>(bytes);
  length_ += bytes;
  if (length_ <= bytes_.bytes.size()) return true;
  if (!is_.lpCurDS) return false;
  bytes_ = is_.storage.GetData(*is_.lpCurDS, top_.dwItemOffset, static_cast<uint32_t>(length_));
  return bytes_.bytes.size() >= length_;
}

// The release character at the position is skipped, and what it releases becomes content.
bool TextScan::Released(size_t releaseLength) {
  DS& ds = *is_.lpCurDS;
  if (!began_) {
    top_.byState.Set(LevelState::ContentWaiting);
    const size_t room = item_.fixedSize != 0 ? item_.fixedSize : top_.dwItemSize;
    ds.actualContent.SetUpRDH(bytes_.bytes.first(position_), room);
    if (is_.failed()) return false;
    began_ = true;
  }
  const bool fixed = item_.fixedSize != 0 && item_.fixedSize == item_.minSize;
  const ByteView release = rest().first(std::min(releaseLength, rest().size()));
  if (fixed && !Grow(release.size())) return false;
  position_ += release.size();
  if (position_ >= length_) return true;
  size_t content = 0;
  if (StartsWith(rest(), release)) {
    content = release.size();
  } else {
    content = ReleasedSyntaxAt(is_, release, rest(), encoding_);
    if (content == 0) content = UnitLength();
  }
  content = std::min(content, rest().size());
  Keep(rest().first(content));
  position_ += content;
  return true;
}

bool TextScan::Run() {
  while (position_ < length_) {
    const ByteView here = rest();
    const size_t unit = UnitLength();
    if (unit == 0) break;
    const ByteView character = here.first(unit);
    if (nulCheck_ && IsNul(character)) {
      is_.WriteToMsgFile(Trace::ContainsNull, item_);
      return false;
    }
    if (syntaxCheck_) {
      if (const size_t release = ReleaseCharacterAt(is_, here)) {
        if (!Released(release)) return false;
        continue;
      }
      const uint32_t offset = top_.dwItemOffset + static_cast<uint32_t>(position_);
      if (ActiveSyntaxAt(is_, here, offset, encoding_, false)) return false;
      if (!SyntaxBeginsWithByte(is_, here[0]) && encoding_.WhiteSpaceLength(character) != 0 &&
          ActiveSyntaxAt(is_, here, offset, encoding_, true))
        return false;
    }
    Keep(character);
    position_ += unit;
  }
  return true;
}

}  // namespace

bool TextNeedsScan(IS& is, const TypeRec& item) {
  return is.map().Has(MapFlag::Strict) || (!item.terminator && AnySyntaxActive(is));
}

bool CheckItemText(IS& is, const TypeRec& item, ByteView value) {
  if (!TextNeedsScan(is, item)) return true;
  return TextScan(is, item, value).Run();
}

}  // namespace nexapi
