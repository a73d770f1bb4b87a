// TRIMLEFT and TRIMRIGHT: a text without the spaces, or the whole occurrences of a pad, at one of its ends.
//
// A pad that counts as NONE trims spaces. The built-in sets know only their one space character; UCS-2 has it
// in 2-byte units. The sets of ICU trim whatever Unicode counts as space.
//
// In a set that shifts between single and double bytes, the bytes at a position inside a double-byte run do
// not say what they are. Occurrences of a pad are then looked for in the text turned into Unicode, and what
// they take is measured back in characters of the text; the part that is kept gets the shifts it needs.
#include "charset/matching.h"
#include "charset/multibyte_text.h"
#include "textfn/number_text.h"
#include "textfn/pattern_scan.h"
#include "textfn/text_arguments.h"
#include "textfn/text_functions.h"
#include "unicode/icu_match.h"

namespace nexapi {
namespace {

// The unit of space that the built-in rules trim, by the id a text was given: NATIVE the ASCII blank, UCS-2
// the set's space in 2 bytes, any other set its space byte.
struct SpaceUnit {
  std::array<uint8_t, 2> bytes;
  size_t size;

  ByteView view() const { return {bytes.data(), size}; }
};

SpaceUnit SpaceUnitOf(CharSet declared, const CSDESC& chars) {
  const uint8_t space = chars.classTable.space;
  switch (declared) {
    case CharSet::NATIVE:
      return {{0x20, 0}, 1};
    case CharSet::UNICODE:
      return {{0x00, space}, 2};
    case CharSet::UNICODEL:
      return {{space, 0x00}, 2};
    default:
      return {{space, 0}, 1};
  }
}

bool KeepsBuiltInSpace(CharSet declared) {
  return declared == CharSet::NATIVE || declared == CharSet::UNICODE || declared == CharSet::UNICODEL;
}

size_t LeadingUnits(ByteView text, ByteView unit) {
  size_t length = 0;
  while (text.size() - length >= unit.size() && MatchBytes(text.subspan(length), unit)) length += unit.size();
  return length;
}

size_t TrailingUnits(ByteView text, ByteView unit) {
  size_t length = 0;
  while (text.size() - length >= unit.size() &&
         MatchBytes(text.subspan(text.size() - length - unit.size()), unit))
    length += unit.size();
  return length;
}

// Trims one text, on the path that the sets of the text and of the pad choose.
class Trim {
 public:
  Trim(IS& is, const Operand& text, ByteView bytes, CharSet set, CharSet padSet)
      : bytes_(bytes),
        body_(bytes),
        set_(set),
        unicode_(is.NewBuffer()),
        declared_(DeclaredSet(is, text)),
        chars_(TablesOf(is, set)),
        icu_(WeShouldUseICU(set) || WeShouldUseICU(padSet)),
        padUsable_(is.EncodingOf(padSet).usable()),
        encoding_(icu_ ? ServingIcu(is.EncodingOf(set)) : is.EncodingOf(set)) {
    // Behind a byte-order mark the text is read in the order that the mark names.
    const Encoding ordered = encoding_.OrderedLike(bytes);
    if (ordered.set() != encoding_.set()) {
      CharReader reader(encoding_, bytes);
      if (reader.Next() && reader.isShift()) mark_ = reader.length();
      body_ = bytes.subspan(mark_);
      matching_ = ordered;
    }
  }

  bool byIcu() const { return icu_; }
  bool shifts() const { return encoding_.isStateful(); }
  // False when ICU has no converter for the text's set or the pad's.
  bool usable() const { return !icu_ || (encoding_.icuSet() && padUsable_); }
  const CSDESC& chars() const { return chars_; }
  CharSet routineSet() const { return chars_.id; }
  const Encoding& encoding() const { return encoding_; }

  size_t LeadingSpace() const {
    if (!icu_ || KeepsBuiltInSpace(declared_))
      return LeadingUnits(bytes_, SpaceUnitOf(declared_, chars_).view());
    return mark_ + Body().LeadingSpace(body_);
  }
  size_t TrailingSpace() const {
    if (!icu_ || KeepsBuiltInSpace(declared_))
      return TrailingUnits(bytes_, SpaceUnitOf(declared_, chars_).view());
    return Body().TrailingSpace(body_);
  }

  // The pad, in the set in which it is looked for: the text's, or Unicode when the text shifts and is read
  // here rather than by a routine of its set. A text that cannot be turned into Unicode is read as it is.
  TextPattern PadFor(IS& is, Operand& pad, CharSet padSet, bool byRoutine, Buffer& scratch) {
    inUnicode_ = !byRoutine && shifts() && encoding_.ToUtf16(body_, unicode_);
    if (!inUnicode_) return PatternInSet(is, pad, padSet, set_, bytes_, scratch);
    return PatternInSet(is, pad, padSet, kNativeUnicode, unicode_.view(), scratch);
  }

  // The bytes of the whole occurrences of the pad at the front.
  size_t LeadingPads(const TextPattern& pad) {
    if (!inUnicode_) return mark_ + LeadingOccurrences(pad, Body(), body_);
    const size_t units = LeadingOccurrences(pad, Unicode(), unicode_.view());
    return mark_ + BodyBytesOf(CountUnits(Unicode(), unicode_.view().first(units)), units, true);
  }

  // The same at the end.
  size_t TrailingPads(const TextPattern& pad) {
    if (!inUnicode_) return TrailingOccurrences(pad, Body(), body_);
    const size_t units = TrailingOccurrences(pad, Unicode(), unicode_.view());
    const ByteView trimmed = unicode_.view().last(units);
    return BodyBytesOf(CountUnits(Unicode(), trimmed), units, false);
  }

 private:
  Encoding Body() const { return matching_.value_or(encoding_); }
  Encoding Unicode() const { return Encoding(kNativeUnicode, encoding_.cache()); }
  static Encoding ServingIcu(Encoding encoding) {
    return encoding.usesIcu() ? encoding : encoding.ThroughIcu();
  }

  size_t LeadingOccurrences(const TextPattern& pad, Encoding encoding, ByteView data) {
    const size_t minimum = pad.minimumLength();
    size_t length = 0;
    while (data.size() - length >= minimum) {
      const Match match = MatchAt(pad, encoding, data.subspan(length));
      if (!match || match.length == 0) break;
      length += match.length;
    }
    return length;
  }

  // Each occurrence is looked for where one of the shortest would begin, and may reach only as far as the
  // text still does.
  size_t TrailingOccurrences(const TextPattern& pad, Encoding encoding, ByteView data) {
    const size_t minimum = pad.minimumLength();
    size_t remaining = data.size();
    while (remaining >= minimum && remaining > 0) {
      const size_t at = remaining - std::min(std::max<size_t>(minimum, 1), remaining);
      const Match match = MatchAt(pad, encoding, data.subspan(at, remaining - at));
      if (!match || match.length == 0 || match.length > remaining) break;
      remaining -= match.length;
    }
    return data.size() - remaining;
  }

  // The bytes of the body that `chars` characters take at its front or at its end, when the Unicode text
  // lost `units` bytes to them; all of it when they were all there was.
  size_t BodyBytesOf(size_t chars, size_t units, bool front) const {
    if (units == unicode_.size()) return body_.size();
    return front ? encoding_.FirstChars(body_, chars).bytes : encoding_.LastChars(body_, chars).bytes;
  }

  Match MatchAt(const TextPattern& pad, Encoding encoding, ByteView data) {
    if (icu_ || inUnicode_) {
      const IcuText text{encoding, data};
      return pad.literal ? ICUZCompareNoConvert(text, *pad.literal, state_, {})
                         : ICUXCompareNoConvert(text, pad.bytes, state_, {});
    }
    return pad.literal ? ZCompare(chars_, data, *pad.literal, state_)
                       : XCompare(chars_, data, pad.bytes, state_);
  }

  ByteView bytes_;
  ByteView body_;  // behind any byte-order mark
  CharSet set_;
  Buffer unicode_;  // the body in native UTF-16, when occurrences are looked for there
  bool inUnicode_ = false;
  size_t mark_ = 0;  // the mark's bytes
  CharSet declared_;
  const CSDESC& chars_;
  bool icu_;
  bool padUsable_;
  Encoding encoding_;
  std::optional<Encoding> matching_;  // the body's order, when a mark names it
  MatchState state_;
};

// The text cut down to `kept`, a part of its bytes: where it lies when the operand owns those bytes, else
// copied once into a buffer of the operand's own. A text of a set with shifts or a byte-order mark keeps
// what its characters need.
Value Keep(IS& is, Value text, ByteView bytes, ByteView kept, const Trim& trim) {
  if (kept.empty()) return None(std::move(text));
  Buffer scratch = is.NewBuffer();
  if (trim.byIcu() || trim.shifts()) kept = trim.encoding().Standalone(bytes, kept, scratch);
  const bool inPlace =
      kept.data() >= bytes.data() && kept.data() + kept.size() <= bytes.data() + bytes.size();
  if (inPlace && (text->isInline() || text->ownsBuffer() || kept.data() == bytes.data())) {
    text->Narrow(static_cast<size_t>(kept.data() - bytes.data()), kept.size());
  } else {
    Buffer copy = inPlace ? is.NewBuffer(kept) : std::move(scratch);
    text->Own(std::move(copy));
  }
  text->literal = {};
  return text;
}

// Whether a routine of the text's set trims the pad, which it takes only as text.
bool ByPadRoutine(IS& is, const Trim& trim, Operand& pad) {
  MakeValueText(is, pad);
  return !trim.byIcu() && trim.chars().hasPadRoutines() && !IsLiteral(pad);
}

// What a descriptor routine wrote in place of the text.
Value TakeRoutineResult(Value text, Buffer out) {
  if (out.empty()) return None(std::move(text));
  text->Own(std::move(out));
  text->literal = {};
  return text;
}

}  // namespace

Value TrimLeft(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  // The text's bytes stay where they are while the pad is evaluated.
  const ByteView bytes = is.GetDataPtr(*text);
  const CharSet set = WorkingSet(is, *text, NativeId::Kept);
  Value pad = args.Next();
  Trim trim(is, *text, bytes, set, WorkingSet(is, *pad, NativeId::Kept));
  if (!trim.usable()) return text;

  if (pad.IsNone()) {
    if (!trim.byIcu() && trim.chars().hasRoutines() && !IsLiteral(*text)) {
      Buffer out = is.NewBuffer();
      multibyte::TrimLeft(trim.routineSet(), bytes, out);
      return TakeRoutineResult(std::move(text), std::move(out));
    }
    return Keep(is, std::move(text), bytes, bytes.subspan(trim.LeadingSpace()), trim);
  }
  Buffer scratch = is.NewBuffer();
  const bool byRoutine = ByPadRoutine(is, trim, *pad);
  const TextPattern padText = trim.PadFor(is, *pad, WorkingSet(is, *pad, NativeId::Kept), byRoutine, scratch);
  if (byRoutine) {
    Buffer out = is.NewBuffer();
    multibyte::TrimLeft(trim.routineSet(), bytes, padText.bytes, out);
    return TakeRoutineResult(std::move(text), std::move(out));
  }
  return Keep(is, std::move(text), bytes, bytes.subspan(trim.LeadingPads(padText)), trim);
}

Value TrimRight(Arguments& args) {
  IS& is = args.is;
  Value text = ReadText(args);
  if (text.IsNone()) return Unchanged(std::move(text));
  const ByteView bytes = is.GetDataPtr(*text);
  const CharSet set = WorkingSet(is, *text, NativeId::MapsSet);
  Value pad = args.Next();
  Trim trim(is, *text, bytes, set, WorkingSet(is, *pad, NativeId::MapsSet));
  if (!trim.usable()) return text;

  if (pad.IsNone()) {
    if (!trim.byIcu() && trim.chars().hasRoutines()) {
      Buffer out = is.NewBuffer();
      multibyte::TrimRight(trim.routineSet(), bytes, out);
      text->diaddr = {};
      return TakeRoutineResult(std::move(text), std::move(out));
    }
    return Keep(is, std::move(text), bytes, bytes.first(bytes.size() - trim.TrailingSpace()), trim);
  }
  Buffer scratch = is.NewBuffer();
  const bool byRoutine = ByPadRoutine(is, trim, *pad);
  const TextPattern padText =
      trim.PadFor(is, *pad, WorkingSet(is, *pad, NativeId::MapsSet), byRoutine, scratch);
  if (byRoutine) {
    Buffer out = is.NewBuffer();
    multibyte::TrimRight(trim.routineSet(), bytes, padText.bytes, out);
    text->diaddr = {};
    return TakeRoutineResult(std::move(text), std::move(out));
  }
  return Keep(is, std::move(text), bytes, bytes.first(bytes.size() - trim.TrailingPads(padText)), trim);
}

}  // namespace nexapi
