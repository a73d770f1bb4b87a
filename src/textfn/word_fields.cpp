// WORD: the n-th of the fields into which every occurrence of a separator cuts a text, counted from the front
// for a positive n and from the back for a negative one.
//
// The text is walked a character at a time. Where the separator matches, a field ends and the next begins
// behind the bytes that matched, which for a literal of white space need not be as many as the separator's
// own. Once fewer bytes are left than the separator takes at least, they all belong to the field at hand. In
// QEL the walk follows the shifts, so that a field cut out of a double-byte run can be given the SO and SI
// that it needs to stand alone.
#include "textfn/word_fields.h"

#include <vector>

#include "charset/matching.h"
#include "textfn/data_word.h"
#include "textfn/pattern_matcher.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/icu_match.h"

namespace nexapi {
namespace {

// Goes through the units of a text in order: characters of a fixed width, or those of its CHOPMAP.
class UnitWalk {
 public:
  UnitWalk(ByteView text, size_t width, ByteView chopMap) : text_(text), width_(width), map_(chopMap) {}

  // The unit that begins at `position` or holds it, and so the bytes up to the next unit.
  ByteView UnitAt(size_t position) {
    if (width_ != 0) {
      const size_t end = std::min(text_.size(), (position / width_ + 1) * width_);
      return text_.subspan(position, end - position);
    }
    while (next_ < map_.size() && unitEnd_ <= position) {
      unitStart_ = unitEnd_;
      unitEnd_ += std::max<size_t>(ChopLength(map_[next_++]), 1);
    }
    // A map that ends early leaves the rest to single bytes.
    if (unitEnd_ <= position) return text_.subspan(position, 1);
    return text_.subspan(position, std::min(unitEnd_, text_.size()) - position);
  }
  // Whether the unit at `position` is the single byte `byte`.
  bool IsSingleByte(size_t position, uint8_t byte) {
    const ByteView unit = UnitAt(position);
    return unit.size() == 1 && (width_ != 0 || unitStart_ == position) && unit[0] == byte;
  }

 private:
  ByteView text_;
  size_t width_;
  ByteView map_;
  size_t next_ = 0;
  size_t unitStart_ = 0;
  size_t unitEnd_ = 0;
};

}  // namespace

std::vector<Separation> FindSeparations(ByteView text, const SeparatorMatcher& match, size_t minimumLength,
                                        size_t width, ByteView chopMap, bool followShifts, size_t limit) {
  std::vector<Separation> found;
  UnitWalk units(text, width, chopMap);
  ShiftState shift = ShiftState::Single;
  // Passes over the units from `from` up to `to`, following the shifts among them.
  const auto carry = [&](size_t from, size_t to) {
    for (size_t at = from; at < to;) {
      if (followShifts && units.IsSingleByte(at, kShiftOut)) shift = ShiftState::Double;
      if (followShifts && units.IsSingleByte(at, kShiftIn)) shift = ShiftState::Single;
      at += std::max<size_t>(units.UnitAt(at).size(), 1);
    }
  };

  size_t position = 0;
  while (found.size() < limit && position < text.size() && text.size() - position >= minimumLength) {
    const size_t matched = match(text.subspan(position), shift);
    // A separator that takes no bytes separates nothing.
    if (matched == 0) {
      const size_t step = std::max<size_t>(units.UnitAt(position).size(), 1);
      carry(position, position + step);
      position += step;
      continue;
    }
    const size_t end = std::min(position + matched, text.size());
    carry(position, end);
    found.push_back({position, end, shift});
    position = end;
  }
  return found;
}

std::optional<Field> NthField(const std::vector<Separation>& separations, size_t textLength,
                              uint32_t magnitude, bool fromBack) {
  // A text with k separations has k + 1 fields.
  const uint64_t fields = uint64_t{separations.size()} + 1;
  if (magnitude == 0 || magnitude > fields) return std::nullopt;
  const uint64_t n = fromBack ? fields - magnitude + 1 : magnitude;
  Field field{0, textLength, ShiftState::Single};
  if (n > 1) {
    const Separation& before = separations[n - 2];
    field.start = before.end;
    field.startShift = before.shiftAfter;
  }
  if (n <= separations.size()) field.end = separations[n - 1].start;
  if (field.end <= field.start) return std::nullopt;
  return field;
}

void AppendStandaloneQel(ByteView text, const Field& field, Buffer& out) {
  const ByteView bytes = text.subspan(field.start, field.end - field.start);
  bool doubleByte = field.startShift == ShiftState::Double;
  if (doubleByte && bytes.front() != kShiftOut) out.Append(kShiftOut);
  for (const uint8_t byte : bytes) {
    if (byte == kShiftOut) doubleByte = true;
    if (byte == kShiftIn) doubleByte = false;
  }
  out.Append(bytes);
  if (doubleByte) out.Append(kShiftIn);
}

namespace {

// FindSeparations for a separator that is found by its bytes alone, in a text of single bytes without shifts.
std::vector<Separation> FindSeparationsByBytes(ByteView text, ByteView separator, size_t minimumLength,
                                               size_t limit) {
  std::vector<Separation> found;
  for (size_t position = 0; found.size() < limit;) {
    const std::optional<size_t> start = FindBytes(text, position, separator);
    if (!start || text.size() - *start < minimumLength) break;
    position = *start + separator.size();
    found.push_back({*start, position, ShiftState::Single});
  }
  return found;
}

// The text's units and the matcher of its set.
class WordCut {
 public:
  WordCut(IS& is, CharSet set, ByteView text)
      : is_(is),
        set_(set),
        text_(text),
        chars_(TablesOf(is, set)),
        icu_(WeShouldUseICU(set)),
        encoding_(is.EncodingOf(set)) {}

  bool usable() const { return !icu_ || encoding_.icuSet(); }

  std::vector<Separation> Separations(const TextPattern& separator, size_t limit) {
    size_t width = byCharLens(set_);
    if (!icu_ && width == 1) {
      if (const std::optional<ByteView> bytes = PlainBytesOf(separator, chars_))
        return FindSeparationsByBytes(text_, *bytes, separator.minimumLength(), limit);
    }
    Buffer map = is_.NewBuffer();
    if (width == 0) {
      if (icu_ && encoding_.fixedWidth() != 0) {
        width = encoding_.fixedWidth();
      } else {
        encoding_.Chop(text_, map);
      }
    }
    const Encoding ordered = encoding_.OrderedLike(text_);
    MatchState state;
    const SeparatorMatcher match = [&](ByteView data, ShiftState shift) -> size_t {
      state.byShift = shift;
      Match found;
      if (icu_) {
        const IcuText at{ordered, data};
        found = separator.literal ? ICUZCompareNoConvert(at, *separator.literal, state, {})
                                  : ICUXCompareNoConvert(at, separator.bytes, state, {});
      } else {
        found = separator.literal ? ZCompare(chars_, data, *separator.literal, state)
                                  : XCompare(chars_, data, separator.bytes, state);
      }
      return found ? found.length : 0;
    };
    return FindSeparations(text_, match, separator.minimumLength(), width, map.view(), set_ == CharSet::QEL,
                           limit);
  }

  // The field as a text of its own.
  Buffer Standalone(const Field& field) {
    Buffer out = is_.NewBuffer();
    if (set_ == CharSet::QEL) {
      AppendStandaloneQel(text_, field, out);
      return out;
    }
    const ByteView part = text_.subspan(field.start, field.end - field.start);
    Buffer scratch = is_.NewBuffer();
    out.Append(icu_ ? encoding_.Standalone(text_, part, scratch) : part);
    return out;
  }

 private:
  IS& is_;
  CharSet set_;
  ByteView text_;
  const CSDESC& chars_;
  bool icu_;
  Encoding encoding_;
};

}  // namespace

Value WordOp(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const ByteView bytes = is.GetDataPtr(*text);
  const CharSet set = WorkingSet(is, *text, NativeId::Kept);

  Value separator = args.Next();
  if (separator.IsNone()) return None(std::move(separator));
  Buffer scratch = is.NewBuffer();
  const TextPattern pattern =
      PatternInSet(is, *separator, WorkingSet(is, *separator, NativeId::Kept), set, bytes, scratch);

  Value count = args.Next();
  if (count.IsNone()) return None(std::move(count));
  const std::optional<SignedWord> n = DataWordOf(is, *count);
  if (!n || n->magnitude == 0) return None(std::move(count));

  WordCut cut(is, set, bytes);
  if (!cut.usable()) return text;
  const std::optional<Field> field = NthField(cut.Separations(pattern, n->negative ? SIZE_MAX : n->magnitude),
                                              bytes.size(), n->magnitude, n->negative);
  if (!field) return None(std::move(text));

  const bool addsShifts = set == CharSet::QEL || WeShouldUseICU(set);
  if (!addsShifts && (text->isInline() || text->ownsBuffer())) {
    text->Narrow(field->start, field->end - field->start);
  } else {
    text->Own(cut.Standalone(*field));
  }
  // The field keeps its place in the card.
  text->offset += static_cast<uint32_t>(field->start);
  text->literal = {};
  return text;
}

}  // namespace nexapi
