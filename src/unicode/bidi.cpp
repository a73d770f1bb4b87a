/*
 * Converts UTF-16 text from one bidirectional layout to another in up to two stages: ICU's bidi
 * functions reorder it, then Arabic shaping follows if the attributes ask for it. The
 * rule-function entry first works out the new attributes, brings the text to UTF-16 and hands old
 * and new attributes to the same conversion. A stage that fails copies its input on, so the next
 * one still has text to work with.
 */
#include "unicode/bidi.h"

#include <unicode/ubidi.h>
#include <unicode/ushape.h>

#include "unicode/icu_output.h"

namespace nexapi {
namespace {

uint16_t WriteOptions(Flags<BidiLayout> to, Flags<BidiLayout> from) {
  const bool mirrored = to.Has(BidiLayout::Mirrored);
  // Only a bare Logical counts here; Logical with NotMirrored, say, goes on to the rules below.
  if (from.empty() || from == BidiLayout::Logical) return mirrored ? UBIDI_DO_MIRRORING : 0;

  uint16_t options = 0;
  if (!to.Has(BidiLayout::LeftToRight)) options |= UBIDI_OUTPUT_REVERSE;
  // Mirroring swaps, so it is asked for only when the two sides differ: mirrored to mirrored must
  // not swap the brackets back.
  if (mirrored != from.Has(BidiLayout::Mirrored)) options |= UBIDI_DO_MIRRORING;
  return options;
}

void Reorder(Flags<BidiLayout> to, Flags<BidiLayout> from, Utf16View text, Buffer& out) {
  const uint16_t options = WriteOptions(to, from);
  const auto write = [&](UChar* destination, int32_t capacity, UErrorCode* status) {
    if (from.Has(BidiLayout::Visual) && to.Has(BidiLayout::Visual))
      return ubidi_writeReverse(text.data(), IcuLength(text), destination, capacity, options, status);

    const icu::LocalUBiDiPointer paragraph(ubidi_open());
    // The paragraph level is fixed at left-to-right, not taken from the first strong character. A
    // failure here stays in `status`, and the write that follows then does nothing.
    ubidi_setPara(paragraph.getAlias(), text.data(), IcuLength(text), UBIDI_LTR, nullptr, status);
    return ubidi_writeReordered(paragraph.getAlias(), destination, capacity, options, status);
  };
  if (!AppendIcuOutput(out, text.size(), write)) out.Append(AsBytes(text));
}

void icuShapeData(bool leftToRight, Utf16View text, Buffer& out) {
  // European digits become Arabic-Indic ones together with the letter shaping, such as U+0031 to
  // U+0661, and the other direction undoes both.
  const uint32_t options = leftToRight ? U_SHAPE_LETTERS_SHAPE | U_SHAPE_DIGITS_EN2AN
                                       : U_SHAPE_LETTERS_UNSHAPE | U_SHAPE_DIGITS_AN2EN;
  const auto write = [&](UChar* destination, int32_t capacity, UErrorCode* status) {
    return u_shapeArabic(text.data(), IcuLength(text), destination, capacity, options, status);
  };
  if (!AppendIcuOutput(out, text.size(), write)) out.Append(AsBytes(text));
}

bool NeedsShaping(Flags<BidiShape> to, Flags<BidiShape> from) {
  // Shaping runs only on the change to On: text already shaped is not shaped twice, and switching
  // it off converts nothing.
  return to.Has(BidiShape::On) && from.Has(BidiShape::Shapeable) && !from.Has(BidiShape::On);
}

// Sets one of two bits that exclude each other.
template <typename Bit>
void Choose(Flags<Bit>& flags, bool first, Bit firstBit, Bit secondBit) {
  flags.Assign(firstBit, first);
  flags.Assign(secondBit, !first);
}

BidiAttrs WithSetting(BidiAttrs attrs, BidiSetting setting, bool mirror) {
  switch (setting) {
    case BidiSetting::LogicalOrder:
    case BidiSetting::VisualOrder:
      Choose(attrs.layout, setting == BidiSetting::LogicalOrder, BidiLayout::Logical, BidiLayout::Visual);
      break;
    case BidiSetting::LeftToRight:
    case BidiSetting::RightToLeft:
      Choose(attrs.layout, setting == BidiSetting::LeftToRight, BidiLayout::LeftToRight,
             BidiLayout::RightToLeft);
      break;
    case BidiSetting::ShapingOn:
    case BidiSetting::ShapingOff:
      Choose(attrs.shape, setting == BidiSetting::ShapingOn, BidiShape::On, BidiShape::Off);
      break;
  }
  // Written for every setting, so a shaping call, which passes false, also clears an earlier
  // Mirrored.
  Choose(attrs.layout, mirror, BidiLayout::Mirrored, BidiLayout::NotMirrored);
  return attrs;
}

}  // namespace

void icuConvertBiDi(BidiAttrs to, BidiAttrs from, Utf16View text, Buffer& out) {
  if (!NeedsShaping(to.shape, from.shape)) return Reorder(to.layout, from.layout, text, out);

  Buffer reordered = out.Sibling();
  Reorder(to.layout, from.layout, text, reordered);
  icuShapeData(to.layout.Has(BidiLayout::LeftToRight), AsUtf16(reordered), out);
}

bool icuBiDiFunction(BidiSetting setting, bool mirror, BidiAttrs& attrs, Encoding encoding, ByteView text,
                     Buffer& out) {
  // The new attributes are computed from the old before the exchange stores them, so `before`
  // still describes the text as it is.
  const BidiAttrs before = std::exchange(attrs, WithSetting(attrs, setting, mirror));
  Buffer utf16 = out.Sibling();
  // MIXED is not converted and leaves `utf16` empty, which returns false just as an empty text
  // does.
  if (encoding.set() != CharSet::MIXED) encoding.ToUtf16(text, utf16);
  if (utf16.empty()) return false;
  icuConvertBiDi(attrs, before, AsUtf16(utf16), out);
  return true;
}

}  // namespace nexapi
