/*
 * Measures, cuts, scans and writes text in one character set. Where characters have a fixed width
 * the counts come from arithmetic; otherwise a CharReader steps from the front, since earlier
 * bytes can change what later ones mean. Writing goes through ICU's conversion or, for built-in
 * sets, their own routines. A piece cut from a stateful or marked text has to pass through
 * Standalone before it is read alone.
 */
#include "unicode/encoding.h"

#include "charset/convert.h"
#include "unicode/char_copier.h"
#include "unicode/conversion.h"
#include "unicode/converter_names.h"

namespace nexapi {
namespace {

constexpr uint8_t kLittleEndianMark[] = {0xFF, 0xFE, 0x00, 0x00};  // of UTF-32; UTF-16 has the first two

// The space and the quotes of any set.
class OwnLiteralChars {
 public:
  OwnLiteralChars(Encoding encoding, const Buffer& sibling) : bytes_(sibling.Sibling()) {
    if (!encoding.usesIcu() || encoding.set() == CharSet::IcuUtf8) {
      chars_ = LiteralCharsOf(encoding.set());
      return;
    }
    // Ends are kept as offsets, and the views are cut after the last append, when bytes_ no longer
    // changes. In UTF-16 the ends are 2 and 4, and the single quote is what remains.
    const auto append = [&](char ascii) {
      encoding.AppendAscii(ascii, bytes_);
      return bytes_.size();
    };
    const size_t spaceEnd = append(' ');
    const size_t doubleQuoteEnd = append('"');
    append('\'');
    const ByteView all = bytes_.view();
    chars_ = {all.first(spaceEnd), all.first(doubleQuoteEnd).subspan(spaceEnd), all.subspan(doubleQuoteEnd)};
  }

  const LiteralChars& chars() const { return chars_; }

 private:
  Buffer bytes_;
  LiteralChars chars_;
};

}  // namespace

Encoding Encoding::ThroughIcu() const {
  Encoding encoding = *this;
  encoding.usesIcu_ = true;
  return encoding;
}

Encoding Encoding::OrderedLike(ByteView text) const {
  const auto isMarkedLittleEndian = [&](size_t width) {
    return StartsWith(text, {kLittleEndianMark, width});
  };
  if (set_ == CharSet::IcuUtf16)
    return {isMarkedLittleEndian(2) ? CharSet::IcuUtf16LE : CharSet::IcuUtf16BE, *cache_};
  if (set_ == CharSet::IcuUtf32)
    return {isMarkedLittleEndian(4) ? CharSet::IcuUtf32LE : CharSet::IcuUtf32BE, *cache_};
  return *this;
}

Encoding Encoding::WithoutMark() const {
  if (set_ == CharSet::IcuUtf16) return {CharSet::IcuUtf16BE, *cache_};
  if (set_ == CharSet::IcuUtf32) return {CharSet::IcuUtf32BE, *cache_};
  return *this;
}

bool Encoding::isStateful() const {
  const IcuSet* icu = IcuMisreads(set_) ? nullptr : icuSet();
  return icu ? icu->isStateful() : HasShifts(set_);
}

size_t Encoding::fixedWidth() const {
  if (!usesIcu_ || IcuMisreads(set_)) return byCharLens(set_);
  const IcuSet* icu = icuSet();
  return icu ? icu->fixedWidth() : 0;
}

TextExtent Encoding::FirstChars(ByteView text, size_t count) const {
  if (const size_t width = fixedWidth()) {
    // Clamping first keeps the product within the text, even for SIZE_MAX: 5 bytes of UTF-16 give
    // min(SIZE_MAX, 2) = 2 characters in 4 bytes.
    count = std::min(count, text.size() / width);
    return {count * width, count};
  }
  TextExtent extent;
  for (CharReader reader(*this, text); extent.chars < count && reader.NextChar();)
    extent = {reader.endOffset(), extent.chars + 1};
  return extent;
}

TextExtent Encoding::LastChars(ByteView text, size_t count) const {
  const size_t total = CountChars(text);
  count = std::min(count, total);
  // Must come before the arithmetic below, which for 5 bytes of UTF-16 and a count of 0 would give
  // 5 - 2 * 2 = 1 byte without a character.
  if (count == 0) return {};
  if (const size_t width = fixedWidth()) return {text.size() - (total - count) * width, count};

  CharReader reader(*this, text);
  // Reads one character more than it passes over, so that the reader stands on the first one
  // wanted: for the last 2 of 5 it reads 4 times.
  for (size_t passed = 0; passed <= total - count; ++passed) reader.NextChar();
  return {text.size() - reader.offset(), count};
}

TextExtent Encoding::chop_ICUxChars(ByteView text, size_t count) const {
  return FirstChars(text, count == 0 && fixedWidth() != 0 ? SIZE_MAX : count);
}

TextExtent Encoding::Chop(ByteView text, Buffer& map) const {
  if (const size_t width = fixedWidth()) {
    const TextExtent extent = FirstChars(text, SIZE_MAX);
    map.AppendCopies(extent.chars, static_cast<uint8_t>(width));
    return extent;
  }
  TextExtent extent;
  for (CharReader reader(*this, text); reader.Next();) {
    // A shift of one byte is entered as 0x81. Shifts add bytes but no characters, so this extent,
    // unlike that of FirstChars, also covers shifts at the end.
    map.Append(static_cast<uint8_t>(reader.length() | (reader.isShift() ? kChopShift : 0)));
    extent = {reader.endOffset(), extent.chars + (reader.isShift() ? 0 : 1)};
  }
  return extent;
}

ByteView Encoding::Standalone(ByteView text, ByteView part, Buffer& scratch) const {
  // WithoutMark() gives another set just for those whose byte order depends on a mark.
  const bool needsContext = isStateful() || WithoutMark().set_ != set_;
  if (!needsContext || part.empty() || part.size() == text.size()) return part;

  // `text` and `part` must not lie in `scratch`, which is emptied before they are read.
  scratch.Clear();
  CharCopier copier(*this, text, scratch);
  const auto start = static_cast<size_t>(part.data() - text.data());
  CharReader reader(*this, text.first(start + part.size()));
  // Reading from the front brings the shift state up to date before the first unit is copied. The
  // reader's text stops where `part` does, which ends the loop.
  reader.SkipTo(start);
  while (reader.Next()) copier.Copy(reader);
  copier.Finish();
  return scratch.view();
}

FrontChar Encoding::Peek(ByteView text) const {
  CharReader reader(*this, text);
  return reader.NextChar() ? FrontChar{reader.endOffset(), reader.codePoint()} : FrontChar{};
}

size_t Encoding::WhiteSpaceLengthByReader(ByteView text) const {
  CharReader reader(*this, text);
  return reader.NextChar() && reader.IsWhiteSpace() ? reader.endOffset() : 0;
}

size_t Encoding::SpaceLength(ByteView text) const {
  CharReader reader(*this, text);
  return reader.NextChar() && reader.IsSpace() ? reader.endOffset() : 0;
}

std::optional<FrontDigit> Encoding::DigitByReader(ByteView text) const {
  CharReader reader(*this, text);
  const std::optional<uint8_t> value = reader.NextChar() ? reader.DigitValue() : std::nullopt;
  if (!value) return std::nullopt;
  return FrontDigit{reader.endOffset(), *value};
}

size_t Encoding::LeadingSpace(ByteView text) const {
  size_t length = 0;
  for (CharReader reader(*this, text); reader.NextChar() && reader.IsSpace();) length = reader.endOffset();
  return length;
}

// Goes forwards, for in most sets the last bytes do not tell where their character begins.
size_t Encoding::TrailingSpace(ByteView text) const {
  // Where the current run of spaces began, or the text's size when there is none. For "a  b  " in
  // ASCII it goes 6, 1, 1, 6, 4, 4, which leaves 6 - 4 = 2.
  size_t firstSpace = text.size();
  for (CharReader reader(*this, text); reader.NextChar();)
    firstSpace = reader.IsSpace() ? std::min(firstSpace, reader.offset()) : text.size();
  return text.size() - firstSpace;
}

void Encoding::AppendAscii(std::string_view ascii, Buffer& out) const {
  const ByteView text = AsBytes(ascii);
  if (usesIcu_ && set_ != CharSet::IcuUtf8) {
    ConvertFragment(Encoding(CharSet::IcuUtf8, *cache_), *this, text, out);
    return;
  }
  switch (set_) {
    case CharSet::UNICODE:
      return SetUData(text, out);
    case CharSet::UNICODEL:
      return SetULData(text, out);
    // Text in QEL begins in the single-byte state, so the bytes of EBCDIC need no shift.
    case CharSet::EBCDIC:
    case CharSet::QEL:
      return Cnv_Rtns(CharSet::ASCII, CharSet::EBCDIC)(text, out);
    case CharSet::CII:
      return Cnv_Rtns(CharSet::UTF8, CharSet::CII)(text, out);
    default:
      return out.Append(text);
  }
}

void Encoding::ExpandLiteral(BStr literal, Quote open, Buffer& out) const {
  if (const std::optional<ByteView> run = literal.SoleRun()) return out.Append(*run);
  // The name is qualified because this member hides the free function. The temporary, and with it
  // the views it hands over, lives until the call returns.
  nexapi::ExpandLiteral(literal, OwnLiteralChars(*this, out).chars(), open, out);
}

void Encoding::InterpretLiteral(BStr literal, Quote open, Buffer& out) const {
  if (const std::optional<ByteView> run = literal.SoleRun()) return out.Append(*run);
  nexapi::InterpretLiteral(literal, OwnLiteralChars(*this, out).chars(), open, out);
}

bool Encoding::ToUtf16(ByteView text, Buffer& out) const {
  if (set_ != kNativeUnicode) return ICUConvertCharSetToCharSet(*cache_, set_, kNativeUnicode, text, out);
  // Native text is copied without conversion, less an odd byte at the end: 5 bytes append 4.
  out.Append(text.first(text.size() - text.size() % sizeof(char16_t)));
  return true;
}

bool Encoding::FromUtf16(Utf16View text, Buffer& out) const {
  return ICUConvertCharSetToCharSet(*cache_, kNativeUnicode, set_, AsBytes(text), out);
}

}  // namespace nexapi
