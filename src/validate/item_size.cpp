// The size of an item comes from the first of these that applies: a binary item's fixed size; a delimited
// item's search for its end; a size that the data can be seen to allow (the largest, a fixed number of
// characters, a fixed size, or all that is left where no syntax can end the item); the member of its
// restriction list that stands there; else a search bounded by the size it may have.
//
// Where the end of the data is known, no size reaches past it.
#include "validate/item_size.h"

#include <algorithm>
#include <optional>

#include "validate/member_list.h"

namespace nexapi {
namespace {

// The most bytes that one character takes, with the shifts that may come before it.
constexpr uint32_t kCharacterReach = 8;
// As many characters as there are.
constexpr uint32_t kAllCharacters = UINT32_MAX;

bool AnySyntaxInForce(const DelimiterTable& table) {
  if (table.size() == 0) return false;
  for (unsigned key = 0; key < 256; ++key) {
    if (table.FirstByKey(static_cast<uint8_t>(key)) || table.FirstByRelease(static_cast<uint8_t>(key)))
      return true;
  }
  return false;
}

class ItemSize {
 public:
  ItemSize(IS& is, const TypeRec& item, ParseFlags flags)
      : is_(is),
        item_(item),
        flags_(flags),
        ds_(*is.lpCurDS),
        level_(is.parser.levels.top()),
        encoding_(is.EncodingOf(item.charset)) {}

  uint32_t Run() {
    level_.dwChars = 0;
    uint32_t size = Measure();
    if (size == 0 && item_.restriction != 0 && item_.restrictFlags.empty() &&
        is_.options.byIgnore.Has(Ignore::RestrictionFaults) && FindMemberInCard(is_, ds_, item_)) {
      size = level_.dwLength;
    }
    if (hasCharacterLimits() && level_.dwChars == 0) level_.dwChars = CharactersIn(size);
    return size;
  }

 private:
  bool hasCharacterLimits() const { return item_.minChars != 0 || item_.maxChars != 0; }
  bool isFixedCharacters() const { return item_.minChars != 0 && item_.minChars == item_.maxChars; }
  bool isFixedSize() const { return item_.minSize != 0 && item_.minSize == item_.fixedSize; }

  // The bytes from the position to the end of the data, once that end is known.
  std::optional<uint32_t> LeftInData() const {
    if (!ds_.endSeen()) return std::nullopt;
    return ds_.dwDataSize - std::min(ds_.dwDataSize, level_.dwOffset);
  }
  bool Fits(uint32_t size) const {
    const std::optional<uint32_t> left = LeftInData();
    return !left || size <= *left;
  }
  uint32_t limit() const { return level_.isLimited() ? level_.dwLimit : 0; }

  uint32_t Measure() {
    if (level_.byKind.Has(LevelKind::BinaryItem) && item_.fixedSize != 0) {
      const uint32_t bytes = item_.fixedBytes();
      return Fits(bytes) ? bytes : *LeftInData();
    }
    const bool delimited = (item_.terminator || flags_.Has(ParseFlag::EndsAtSyntax)) &&
                           !item_.presentation.Has(ItemClass::Syntax);
    if (delimited) return Search(0, StopAtMaxChars::No);
    if (item_.maxSize != 0) return Largest(item_.maxSize);
    if (isQuick() && item_.fixedSize == 0) return RestOfData();
    return FixedForms();
  }

  // Nothing in the data can end the item before the data ends.
  bool isQuick() const {
    if (flags_.Has(ParseFlag::FullSearch)) return false;
    if (item_.restriction != 0 && item_.restrictFlags.empty()) return false;
    return !AnySyntaxInForce(is_.delims);
  }

  uint32_t RestOfData() {
    const uint32_t end = ds_.FindDataSize();
    const uint32_t size = end - std::min(end, level_.dwOffset);
    if (hasCharacterLimits()) level_.dwChars = CharactersIn(size, item_.maxChars);
    return size;
  }

  uint32_t Largest(uint32_t largest) {
    if (item_.padFlags.Has(Pad::OnlyInFixedGroup) && !level_.byFlags.Has(LevelFlag::FixedGroup)) {
      return FixedForms();
    }
    if (!Fits(largest)) {
      if (isFixedCharacters()) return FixedForms();
      if (isFixedSize() && Fits(item_.fixedSize)) return item_.fixedSize;
      return ByRestriction();
    }
    if (item_.countsCharacters()) return BytesOfCharacters(largest);
    return largest;
  }

  uint32_t FixedForms() {
    if (isFixedCharacters()) {
      if (!Fits(item_.fixedSize)) return ByRestriction();
      return BytesOfCharacters(item_.maxChars);
    }
    if (isFixedSize() && Fits(item_.fixedSize)) return item_.fixedSize;
    return ByRestriction();
  }

  // A text list that the member found measures, or characters that the restriction allows.
  bool RestrictionMeasures() const {
    if (item_.restriction == 0 || item_.restrictFlags.Has(Restrict::Ranges)) return false;
    if (!item_.restrictFlags.Has(Restrict::Characters) && item_.restrictFlags.Has(Restrict::Exclude))
      return false;
    if (!item_.restrictFlags.empty() && !flags_.Has(ParseFlag::FullSearch)) return false;
    return item_.presentation.Has(ItemClass::Syntax) || level_.byKind.Has(LevelKind::Implicit);
  }

  uint32_t ByRestriction() {
    if (!RestrictionMeasures()) return BoundedSearch();
    if (!FindMemberInCard(is_, ds_, item_)) return Search(0, StopAtMaxChars::No);
    if (item_.countsCharacters()) return BytesOfCharacters(item_.maxChars);
    if (item_.fixedSize != 0 && item_.fixedSize < level_.dwLength) level_.dwLength = item_.fixedSize;
    return level_.dwLength;
  }

  uint32_t BoundedSearch() {
    uint32_t candidate = item_.maxSize;
    if (candidate == 0 && item_.isText()) candidate = item_.fixedSize;
    if (Fits(candidate)) {
      const uint32_t bound = candidate == 0 ? limit()
                             : limit() == 0 ? candidate
                                            : std::min(candidate, limit());
      return Search(bound, StopAtMaxChars::No);
    }
    uint32_t size = Search(limit(), StopAtMaxChars::Yes);
    if (item_.isNumber()) return size;
    if (item_.maxChars != 0 && level_.dwChars > item_.maxChars) {
      level_.dwLength = size;
      level_.dwChars = item_.maxChars;
    } else if (item_.fixedSize != 0 && size > item_.fixedSize) {
      size = level_.dwLength = item_.fixedSize;
    }
    return size;
  }

  uint32_t Search(uint32_t maximum, StopAtMaxChars stop) {
    return Timing_FindDSize(is_, item_, maximum, stop);
  }

  // The bytes of so many characters at the position, as far as the data goes.
  uint32_t BytesOfCharacters(uint32_t count) {
    const TextExtent extent = FirstCharacters(UINT32_MAX, count);
    level_.dwChars = static_cast<uint32_t>(extent.chars);
    return static_cast<uint32_t>(extent.bytes);
  }
  // The characters in the first `size` bytes, counted no further than `most` (0 for all of them).
  uint32_t CharactersIn(uint32_t size, uint32_t most = 0) {
    return static_cast<uint32_t>(FirstCharacters(size, most == 0 ? kAllCharacters : most).chars);
  }

  TextExtent FirstCharacters(uint32_t within, uint32_t count) {
    if (const size_t width = encoding_.fixedWidth(); width != 0 && count == kAllCharacters) {
      const uint32_t available = std::min(within, LeftInData().value_or(within));
      return {available / width * width, available / width};
    }
    const uint64_t reach = uint64_t{count} * kCharacterReach;
    const CardBytes data =
        is_.storage.GetData(ds_, level_.dwOffset, static_cast<uint32_t>(std::min<uint64_t>(within, reach)));
    return encoding_.chop_ICUxChars(data.bytes, count);
  }

  IS& is_;
  const TypeRec& item_;
  ParseFlags flags_;
  DS& ds_;
  LS& level_;
  Encoding encoding_;
};

}  // namespace

uint32_t GetItemSize(IS& is, const TypeRec& item, ParseFlags flags) {
  return ItemSize(is, item, flags).Run();
}

}  // namespace nexapi
