/*
 * Rebuilds an edit string with its texts converted, element by element, in `scratch`. Both
 * functions first ask the shared TextConverter whether anything needs converting, and otherwise
 * return the format untouched. A converted result is a view of `scratch` and lasts only while that
 * is left alone. The format passed in must not view `scratch` itself, which is cleared before the
 * elements are read.
 */
#include "value/format_conversion.h"

#include "unicode/conversion.h"

namespace nexapi {
namespace {

class TextConverter {
 public:
  TextConverter(Encoding to, Encoding from, Buffer work) : to_(to), from_(from), converted_(std::move(work)) {
    // Done only for SJIS as the source. isNeeded then asks about ASCII instead, and may still say
    // no.
    if (from.set() == CharSet::SJIS && to.set() != CharSet::SJIS && !NeedsConversion(from, to)) {
      from_ = Encoding(CharSet::ASCII, from.cache());
    }
  }

  bool isNeeded() const { return NeedsConversion(from_, to_); }

  // Points `text` at its conversion, which lasts until the next one.
  bool Convert(ByteView& text, size_t maxLength = SIZE_MAX) {
    converted_.Clear();
    if (!ConvertFragment(from_, to_, text, converted_)) return false;
    text = converted_.view();
    return text.size() <= maxLength;
  }

 private:
  Encoding to_;
  Encoding from_;
  Buffer converted_;
};

// The compiler splits long literal text wherever a run is full, which may be inside a character. This joins
// the pieces again and leaves `at` on the last one.
ByteView WholeLiteral(ElementIterator<DTEStr>& at, Buffer& joined) {
  joined.Assign(at->text);
  // Only a full run of 63 bytes can have a continuation, which must have the same head, optional
  // bit included.
  while (at->text.size() == DateElement::kMaxLiteralLength) {
    const std::optional<DateElement> next = at.Peek();
    if (!next || next->head() != at->head()) break;
    joined.Append((++at)->text);
  }
  return joined.view();
}

void AppendLiteralRuns(DateElement run, Encoding encoding, Buffer& out) {
  const ByteView text = run.text;
  size_t start = 0;
  const auto appendUpTo = [&](size_t end) {
    run.text = text.first(end).subspan(std::exchange(start, end));
    AppendElement(run, out);
  };
  for (CharReader reader(encoding, text); reader.Next();) {
    // Cuts before the character that would pass 63 bytes: 40 characters of two bytes give runs of
    // 62 and 18.
    if (reader.endOffset() - start > DateElement::kMaxLiteralLength) appendUpTo(reader.offset());
  }
  appendUpTo(text.size());
}

}  // namespace

std::optional<NEStr> FixNEStrCS(NEStr format, Encoding to, Encoding from, Buffer& scratch) {
  TextConverter converter(to, from, scratch.Sibling());
  if (!converter.isNeeded()) return format;

  scratch.Clear();
  const DefaultTextLength layout = format.defaultTextLength();
  for (NumberElement element : format) {
    const size_t maxLength = element.lengthSize(layout) == 1 ? UINT8_MAX : UINT16_MAX;
    if (element.hasText() && !converter.Convert(element.text, maxLength)) return std::nullopt;
    // Must come before the next Convert, which overwrites the text that the element points at.
    AppendElement(element, layout, scratch);
  }
  scratch.Append(dwZero);
  return NEStr(scratch.view(), layout);
}

std::optional<DTEStr> FixDTEStrCS(DTEStr format, Encoding to, Encoding from, Buffer& scratch) {
  TextConverter converter(to, from, scratch.Sibling());
  if (!converter.isNeeded()) return format;

  scratch.Clear();
  Buffer joined = scratch.Sibling();
  for (auto at = format.begin(); !at.atEnd(); ++at) {
    DateElement element = *at;
    if (element.code == DateCode::Literal) {
      element.text = WholeLiteral(at, joined);
      // No limit is given, since a long literal is split into runs again.
      if (!converter.Convert(element.text)) return std::nullopt;
      AppendLiteralRuns(element, to.WithoutMark(), scratch);
    } else {
      if (element.hasCountedText() && !converter.Convert(element.text, UINT8_MAX)) return std::nullopt;
      AppendElement(element, scratch);
    }
  }
  scratch.Append(dwZero);
  return DTEStr(scratch.view());
}

}  // namespace nexapi
