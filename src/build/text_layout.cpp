#include "build/text_layout.h"

#include <algorithm>
#include <vector>

#include "build/release.h"
#include "build/restrictions.h"
#include "charset/codec.h"
#include "unicode/bidi.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

constexpr size_t kLongestPad = 8;

// The pieces of a laid-out text: pads in front, the value, pads behind. The value lies in the builder's
// buffers, or in `held` where a cut needs its own copy.
struct Pieces {
  Buffer front;
  ByteView value;
  Buffer back;
  Buffer held;
};

class TextBuilder {
 public:
  // Lays the text out into `layout`.
  TextBuilder(IS& is, const TypeRec& type, Operand* operand, TextPlace place, TextLayout& layout)
      : is_(is),
        type_(type),
        operand_(operand),
        place_(place),
        target_(is.EncodingOf(type.charset)),
        layout_(layout),
        held_(is.NewBuffer()),
        scratch_(is.NewBuffer()) {}

  void Run() {
    ChoosePad();
    if (!TakeValue()) {
      layout_.handled = layout_.built = false;
      return;
    }
    layout_.hasPads = !pad_.empty();
    Reorder();
    Convert();
    CheckForNul();
    // An empty item is not built, unless it is to be recorded as invalid.
    if (pad_.empty() && text_.empty() && !type_.isExternal() && layout_.valid) {
      layout_.built = false;
      return;
    }
    Pieces pieces{is_.NewBuffer(), {}, is_.NewBuffer(), is_.NewBuffer()};
    if (!pad_.empty()) {
      SizeWithPads(pieces);
    } else {
      // Binary bytes without a pad are never cut.
      pieces.value = type_.isBinary() ? text_ : CutFront(text_, type_.maxChars, type_.fixedSize);
    }
    Write(pieces);
  }

 private:
  // The bytes stand, and the run's result says that an output holds an invalid object.
  void MarkInvalid() {
    layout_.valid = false;
    is_.error.Warn(RunCode::OutputInvalid);
  }

  void ChoosePad() {
    if (!type_.isPadded() || type_.padLiteral == 0) return;
    if (type_.padFlags.Has(Pad::OnlyInFixedGroup) && !place_.inPadGroup) return;
    const BStr literal = is_.Literal(type_.padLiteral);
    const auto first = literal.begin();
    if (first->code != LiteralCode::Run) return;
    pad_ = Take(first->text(), kLongestPad);
    countsChars_ = type_.countsCharacters();
  }

  bool isPacked() const { return operand_ && operand_->presentation == Presentation::Packed; }

  bool TakeValue() {
    source_ = is_.map().mapCharset;
    if (!operand_) return true;
    if (operand_->presentation == Presentation::Packed || operand_->presentation == Presentation::BCD) {
      static constexpr uint8_t kPackedPad = 0x00;
      static constexpr uint8_t kBcdPad = 0xFF;
      pad_ = ByteView(operand_->presentation == Presentation::Packed ? &kPackedPad : &kBcdPad, 1);
      countsChars_ = false;
    }
    const ByteView bytes = is_.GetDataPtr(*operand_);
    if (!operand_->hasData() && !operand_->isMP() && operand_->length != 0) return false;
    text_ = bytes;
    if (operand_->holdsValue() && !operand_->isInline()) {
      source_ = operand_->charset == CharSet::MIXED ? CharSet::MIXED : is_.map().Resolve(operand_->charset);
    }
    return true;
  }

  // Right-to-left text is brought into the order and shape that the type wants, through native UTF-16.
  void Reorder() {
    if (!operand_ || text_.empty()) return;
    const BidiAttrs wanted = type_.bidiAttrs;
    const BidiAttrs held = operand_->bidiAttrs;
    const bool reorders = !wanted.layout.empty() && wanted.layout != held.layout;
    const bool reshapes = !wanted.shape.empty() && wanted.shape != held.shape;
    if (!(reorders || reshapes) || source_ == kNativeUnicode) return;
    Buffer utf16 = is_.NewBuffer();
    if (!is_.EncodingOf(source_ == CharSet::MIXED ? is_.map().mapCharset : source_).ToUtf16(text_, utf16)) {
      return;
    }
    source_ = kNativeUnicode;
    if (reorders) {
      Buffer reordered = is_.NewBuffer();
      icuConvertBiDi(wanted, held, AsUtf16(utf16), reordered);
      if (!reordered.empty()) utf16 = std::move(reordered);
    }
    Hold(std::move(utf16));
  }

  void Convert() {
    if (isPacked() || type_.isBinary() || source_ == CharSet::MIXED || text_.empty()) return;
    const Encoding from = is_.EncodingOf(source_);
    if (from.set() == target_.set()) return;
    Buffer converted = is_.NewBuffer();
    // The value is one piece of the card: no byte-order mark in front of each item.
    if (!ConvertFragment(from, target_, text_, converted)) MarkInvalid();
    Hold(std::move(converted));
  }

  void CheckForNul() {
    if (!is_.map().Has(MapFlag::Strict) || type_.isBinary() || type_.isSyntaxItem()) return;
    for (CharReader reader(target_, text_); reader.NextChar();) {
      if (std::ranges::all_of(reader.bytes(), [](uint8_t byte) { return byte == 0; })) {
        is_.WriteToMsgFile(Trace::ContainsNull, type_);
        MarkInvalid();
        return;
      }
    }
  }

  size_t Measure(ByteView text) const { return countsChars_ ? target_.CountChars(text) : text.size(); }

  // Pads `count` bytes, or characters, into `out`: whole copies of the pad, and zeros for what no whole copy
  // covers.
  void AppendPads(size_t count, Buffer& out) const {
    if (countsChars_) return out.AppendCopies(count, pad_);
    out.AppendCopies(count / pad_.size(), pad_);
    out.AppendCopies(count % pad_.size(), uint8_t{0});
  }

  void SizeWithPads(Pieces& pieces) {
    // Packed digits are padded in front whatever the type says; a cut keeps the type's side.
    const bool padsFront = type_.isRightJustified() || isPacked();
    const bool right = type_.isRightJustified();
    const size_t target =
        type_.padFlags.Has(Pad::ToMinimum) ? (countsChars_ ? type_.minChars : type_.minSize) : type_.maxSize;
    if (Measure(text_) < target) {
      // A text over the character maximum is cut to it before it is padded, so that no pads make room for
      // characters that the item cannot hold.
      if (type_.maxChars != 0 && target_.CountChars(text_) > type_.maxChars) {
        const ByteView cut = right ? CutBack(text_, type_.maxChars, 0) : CutFront(text_, type_.maxChars, 0);
        Hold(is_.NewBuffer(cut));
      }
      pieces.value = text_;
      AppendPads(target - Measure(text_), padsFront ? pieces.front : pieces.back);
      return;
    }
    // A text over the character maximum keeps that many characters.
    if (type_.maxChars != 0) {
      pieces.value = right ? CutBack(text_, type_.maxChars, 0) : CutFront(text_, type_.maxChars, 0);
    } else {
      pieces.value = text_;
    }
    // Nor may it pass the size limit, which would move every field after it. A cut falls between characters;
    // pads take the place of a character that does not fit whole.
    if (type_.fixedSize == 0 || pieces.value.size() <= type_.fixedSize) return;
    pieces.held.Assign(pieces.value);
    const ByteView kept = pieces.held.view();
    pieces.value = right ? CutBack(kept, 0, type_.fixedSize) : CutFront(kept, 0, type_.fixedSize);
    const size_t missing = type_.fixedSize - pieces.value.size();
    if (missing == 0) return;
    const bool counted = std::exchange(countsChars_, false);
    AppendPads(missing, right ? pieces.front : pieces.back);
    countsChars_ = counted;
  }

  // The longest front of whole characters with at most `chars` characters and `bytes` bytes (0: no limit),
  // with the shifts it needs to stand alone.
  ByteView CutFront(ByteView text, size_t chars, size_t bytes) {
    const bool cutsChars = chars != 0 && target_.CountChars(text) > chars;
    if (!cutsChars && (bytes == 0 || text.size() <= bytes)) return text;
    if (type_.isBinary() && chars == 0) return Take(text, bytes);
    size_t end = 0;
    size_t taken = 0;
    for (CharReader reader(target_, text); reader.Next();) {
      if (reader.isShift()) {
        if (reader.offset() == end && (bytes == 0 || reader.endOffset() <= bytes)) end = reader.endOffset();
        continue;
      }
      if ((chars != 0 && taken == chars) || (bytes != 0 && reader.endOffset() > bytes)) break;
      end = reader.endOffset();
      ++taken;
    }
    ByteView part = target_.Standalone(text, text.first(end), scratch_);
    while (bytes != 0 && part.size() > bytes && end > 0) {
      end = target_.FirstChars(text, --taken).bytes;
      part = target_.Standalone(text, text.first(end), scratch_);
    }
    return part;
  }

  // The same at the back. The characters are found in one walk, so that a long text cut to a short field
  // costs no more than the walk.
  ByteView CutBack(ByteView text, size_t chars, size_t bytes) {
    if (type_.isBinary() && chars == 0) return text.last(std::min(bytes, text.size()));
    std::vector<size_t> starts;
    for (CharReader reader(target_, text); reader.NextChar();) starts.push_back(reader.offset());
    size_t first = starts.size() - std::min(chars != 0 ? chars : starts.size(), starts.size());
    while (bytes != 0 && first < starts.size() && text.size() - starts[first] > bytes) ++first;
    for (;; ++first) {
      if (first >= starts.size()) return {};
      const ByteView part = target_.Standalone(text, text.subspan(starts[first]), scratch_);
      if (bytes == 0 || part.size() <= bytes) return part;
    }
  }

  void Write(const Pieces& pieces) {
    Buffer rewritten = is_.NewBuffer();
    const RestrictedText restriction = HandleCharacterRestrictions(is_, type_, pieces.value, rewritten);
    if (!restriction.allowed) MarkInvalid();

    layout_.leadingPads = pieces.front.size();
    // Only an item that its serializer writes goes without release characters; a padded one never does.
    const bool releases = !type_.isBinary() && !(type_.isExternal() && !layout_.hasPads);
    // A character that the text cuts short at its end is not written.
    const ByteView whole =
        releases ? Take(restriction.text, WholeUnitsLength(target_, restriction.text)) : restriction.text;
    const bool asItIs = !releases || (!HasOwnTerminator(type_) && !MayRelease(target_, place_.releaseActive));
    const ReleasedText release =
        asItIs ? WriteAsItIs(pieces, whole, restriction.changed ? rewritten : held_, releases)
               : WriteReleased(pieces, whole);
    layout_.releaseCount = release.count;
    layout_.recordedLength = std::min(release.walked, whole.size());

    const ByteView text = layout_.value();
    const bool shifts = HasShifts(target_.set());
    layout_.startsWithShiftOut = shifts && !text.empty() && text.front() == kShiftOut;
    const bool shiftsAtEnds =
        shifts && !text.empty() && (text.front() == kShiftOut || text.back() == kShiftIn);
    layout_.keepsContent = release.count != 0 || restriction.changed || shiftsAtEnds;
    if (layout_.keepsContent) layout_.content.Assign(pieces.value);
  }

  // Pads, text and pads, as they are. Where the text is all of a buffer of the builder's, with no pads around
  // it, that buffer becomes the bytes.
  ReleasedText WriteAsItIs(const Pieces& pieces, ByteView whole, Buffer& owner, bool releases) {
    Buffer& out = layout_.bytes;
    if (pieces.front.empty() && pieces.back.empty() && IsAllOf(whole, owner)) {
      out = std::move(owner);
    } else {
      out.Reserve(pieces.front.size() + whole.size() + pieces.back.size());
      out.Append(pieces.front.view());
      out.Append(whole);
      out.Append(pieces.back.view());
    }
    // The walk stops short of a pad that is not a whole unit, such as the zero that fills a pad's remainder.
    // Without pads behind, the text is whole units already, and all of it is walked.
    const ByteView written = Drop(out.view(), pieces.front.size());
    const bool walks = releases && !pieces.back.empty();
    return {0, walks ? WholeUnitsLength(target_, written) : written.size()};
  }

  // Pads behind the text are written and released with it, so that they read back as pads; those in front
  // stand before any data and go as they are.
  ReleasedText WriteReleased(const Pieces& pieces, ByteView whole) {
    Buffer padded = is_.NewBuffer();
    if (!pieces.back.empty()) {
      padded.Assign(whole);
      padded.Append(pieces.back.view());
    }
    const ByteView written = pieces.back.empty() ? whole : padded.view();
    Buffer& out = layout_.bytes;
    out.Append(pieces.front.view());
    const ReleasedText release = HasOwnTerminator(type_)
                                     ? CopyItemAndRelease(is_, type_, written, out)
                                     : CopyAndRelease(is_, target_, written, place_.releaseActive, out);
    // The walk stops short of a pad that is not a whole unit, such as the zero that fills a pad's remainder.
    out.Append(written.subspan(release.walked));
    if (release.count != 0) layout_.unreleased.Assign(written);
    return release;
  }

  static bool IsAllOf(ByteView part, const Buffer& buffer) {
    return !part.empty() && part.data() == buffer.data() && part.size() == buffer.size();
  }

  // The text becomes bytes of the builder's own.
  void Hold(Buffer bytes) {
    held_ = std::move(bytes);
    text_ = held_.view();
  }

  IS& is_;
  const TypeRec& type_;
  Operand* operand_;
  TextPlace place_;
  Encoding target_;
  TextLayout& layout_;
  ByteView pad_;
  bool countsChars_ = false;
  CharSet source_ = CharSet::ASCII;
  // The text so far: the operand's bytes where they are, until a stage makes bytes of its own in `held_`.
  ByteView text_;
  Buffer held_;
  Buffer scratch_;
};

}  // namespace

TextLayout BuildCSText(IS& is, const TypeRec& type, Operand* operand, TextPlace place) {
  TextLayout layout(is.NewBuffer());
  TextBuilder(is, type, operand, place, layout).Run();
  return layout;
}

}  // namespace nexapi
