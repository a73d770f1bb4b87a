// The one way to work with text in any character set, built in or served by ICU.
//
// A text is a sequence of units: characters, and shifts between them. Bytes that do not decode are a
// character without a code point, whatever the run's invalid-character option. A byte-order mark is a shift.
// Every text is taken to begin in the initial shift state, and nothing reads past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/codec.h"
#include "charset/descriptor.h"
#include "charset/literal.h"
#include "unicode/icu_set.h"
#include "unicode/utf16_text.h"

namespace nexapi {

// A CHOPMAP has one byte for each unit: its length, and this bit for a unit that is no character.
inline constexpr uint8_t kChopShift = 0x80;
constexpr size_t ChopLength(uint8_t entry) { return entry & ~kChopShift; }

struct TextExtent {
  size_t bytes = 0;
  size_t chars = 0;

  friend bool operator==(TextExtent, TextExtent) = default;
};

// The character at the front of a text. Its length includes any shifts before it, and is 0 when there is
// none.
struct FrontChar {
  size_t length = 0;
  char32_t codePoint = kNoCodePoint;
};

struct FrontDigit {
  size_t length;
  uint8_t value;
};

// A character set and the cache that serves it; cheap to make and to copy. In a set that is not usable() a
// text has no characters, and nothing can be written.
class Encoding {
 public:
  // Ids that stand for the map's set are resolved.
  Encoding(CharSet set, ICUCACHE& cache)
      : cache_(&cache), set_(Resolve(set, cache.mapCharset())), usesIcu_(WeShouldUseICU(set_)) {}

  // The same set served by ICU even if it is built in, as types of a language above 1 want it: ICU's
  // properties and collation apply, and its converter reads and writes the text, unless it would misread the
  // set (see IcuMisreads), which then keeps its own codec.
  Encoding ThroughIcu() const;
  // IcuUtf16 and IcuUtf32 leave the byte order to a mark in front of the text; this is the set that names the
  // order of `text`. Use it for positions inside that text and for fragments that join or match it. Any other
  // set gives itself.
  Encoding OrderedLike(ByteView text) const;
  // The same for a piece of text that the engine writes: without a mark, and so big-endian, as unmarked text
  // is read.
  Encoding WithoutMark() const;

  CharSet set() const { return set_; }
  ICUCACHE& cache() const { return *cache_; }
  bool usesIcu() const { return usesIcu_; }
  // False when ICU has no converter for the set.
  bool usable() const { return !usesIcu_ || icuSet(); }
  // That of ASCII for a set that is not built in.
  const CSDESC& descriptor() const { return DescriptorOf(set_); }
  // Null unless usesIcu() and usable().
  IcuSet* icuSet() const { return usesIcu_ ? cache_->GetSet(set_) : nullptr; }
  // Whether the meaning of bytes depends on shifts before them.
  bool isStateful() const;
  // The bytes of every character; 0 when that varies. UTF-16 has width 2.
  size_t fixedWidth() const;

  // Measuring. Shifts are no characters. A set of fixed width is measured by arithmetic: each half of a
  // surrogate pair counts, so does a byte-order mark, and a cut character at the end does not.
  size_t CountChars(ByteView text) const { return FirstChars(text, SIZE_MAX).chars; }
  // Up to the end of the last character taken.
  TextExtent FirstChars(ByteView text, size_t count) const;
  // From the start of the first character taken.
  TextExtent LastChars(ByteView text, size_t count) const;
  // FirstChars for the size of an item, where in a set of fixed width a count of 0 is no limit.
  TextExtent chop_ICUxChars(ByteView text, size_t count) const;
  // Appends the text's CHOPMAP to `map`.
  TextExtent Chop(ByteView text, Buffer& map) const;
  // `part`, whole units inside `text`, as a text of its own: `part` itself, or the new contents of `scratch`
  // when it needs shifts or a byte-order mark around it.
  ByteView Standalone(ByteView text, ByteView part, Buffer& scratch) const;

  // The character at the front. A CharReader is the way to go through many.
  FrontChar Peek(ByteView text) const;
  // Its length if it is white space, else 0. ICU does not count the no-break spaces.
  size_t WhiteSpaceLength(ByteView text) const {
    if (!isBuiltInSingleByte()) return WhiteSpaceLengthByReader(text);
    return !text.empty() && descriptor().charTypes.IsSpace(text[0]) ? 1 : 0;
  }
  // Its length if it is a space, else 0. ICU counts all white space and the no-break spaces; a built-in set
  // has only its one space character.
  size_t SpaceLength(ByteView text) const;
  // ICU knows the decimal digits of every script; a built-in set has its own ten, full-width in CII.
  std::optional<FrontDigit> Digit(ByteView text) const {
    if (!isBuiltInSingleByte()) return DigitByReader(text);
    if (text.empty()) return std::nullopt;
    const auto value = static_cast<uint8_t>(text[0] - descriptor().classTable.digits[0]);
    return value <= 9 ? std::optional(FrontDigit{1, value}) : std::nullopt;
  }

  // The bytes that spaces take at either end. Make what remains Standalone.
  size_t LeadingSpace(ByteView text) const;
  size_t TrailingSpace(ByteView text) const;

  // Writing fragments, which carry no byte-order mark and end in the initial shift state.
  void AppendAscii(std::string_view ascii, Buffer& out) const;
  void AppendAscii(char ascii, Buffer& out) const { AppendAscii({&ascii, 1}, out); }
  // These are the routines of charset/literal.h with the set's own space and quotes.
  void ExpandLiteral(BStr literal, Quote open, Buffer& out) const;
  void InterpretLiteral(BStr literal, Quote open, Buffer& out) const;

  // To and from native UTF-16, always through ICU and under the run's invalid-character option. False, with
  // nothing appended, without a converter. FromUtf16 writes a whole text; WithoutMark() makes it a fragment.
  bool ToUtf16(ByteView text, Buffer& out) const;
  bool FromUtf16(Utf16View text, Buffer& out) const;

 private:
  // A character is one byte, which the set's descriptor classes; a CharReader does the same for the others.
  bool isBuiltInSingleByte() const { return !usesIcu_ && !IsMultiByte(set_); }
  size_t WhiteSpaceLengthByReader(ByteView text) const;
  std::optional<FrontDigit> DigitByReader(ByteView text) const;

  ICUCACHE* cache_;
  CharSet set_;
  bool usesIcu_;
};

// Steps over the units of a text. Any number of readers may be live at once; none may outlive the cache.
//
//   for (CharReader reader(encoding, text); reader.NextChar();) Use(reader.bytes(), reader.codePoint());
class CharReader {
 public:
  // `shift` is for text that continues a double-byte run of QEL or JIS.
  CharReader(Encoding encoding, ByteView text, ShiftState shift = ShiftState::Single)
      : text_(text), set_(encoding.set()), shift_(shift) {
    if (encoding.usesIcu()) {
      StartThroughIcu(encoding);
    } else if (set_ == CharSet::UTF8) {
      stride_ = Stride::Utf8;
    } else if (IsMultiByte(set_)) {
      stride_ = Stride::BuiltIn;
    }
  }

  // Moves to the next unit, at first to the first; false at the end.
  bool Next() {
    start_ = end_;
    if (end_ == text_.size()) return false;
    if (stride_ == Stride::Byte || (stride_ == Stride::Utf8 && text_[end_] < kFirstNonAscii)) [[likely]] {
      codePoint_ = text_[end_++];
    } else {
      ReadLongUnit();
    }
    return true;
  }
  // The same, passing over shifts.
  bool NextChar() {
    while (Next()) {
      if (!isShift_) return true;
    }
    return false;
  }
  // Moves on until rest() begins at `offset`. False when that is beyond the text or inside a unit, which is
  // then the current one.
  bool SkipTo(size_t offset);

  // The current unit.
  ByteView bytes() const { return text_.subspan(start_, end_ - start_); }
  size_t length() const { return end_ - start_; }
  bool isShift() const { return isShift_; }
  // kNoCodePoint for a shift and for bytes that do not decode.
  char32_t codePoint() const {
    if (stride_ >= Stride::Utf8) return codePoint_;
    if (icuSet_) return icuSet_->CodePointOf(text_[start_]);
    return isShift_ ? kNoCodePoint : CodePointOf(set_, bytes(), shift_);
  }
  // As Encoding's WhiteSpaceLength, SpaceLength and Digit have it.
  bool IsWhiteSpace() const;
  bool IsSpace() const;
  std::optional<uint8_t> DigitValue() const;

  // Where the current unit begins and ends in the text, and what follows it.
  size_t offset() const { return start_; }
  size_t endOffset() const { return end_; }
  ByteView rest() const { return text_.subspan(end_); }
  bool atEnd() const { return end_ == text_.size(); }
  // In the built-in sets, and in ICU's that shift with 0x0E and 0x0F alone.
  ShiftState shiftState() const { return shift_; }

 private:
  // From Utf8 on, stepping yields the code point as well.
  enum class Stride : uint8_t { Byte, BuiltIn, Utf8, Icu };
  static constexpr uint8_t kFirstNonAscii = 0x80;

  void StartThroughIcu(Encoding encoding);
  void ReadLongUnit();
  IcuSet::Unit ReadIcuUnit();
  std::optional<uint8_t> NarrowCode() const;

  ByteView text_;
  size_t start_ = 0;
  size_t end_ = 0;
  char32_t codePoint_ = kNoCodePoint;
  CharSet set_;
  ShiftState shift_;
  Stride stride_ = Stride::Byte;
  bool isShift_ = false;
  bool mayBeMarked_ = false;
  bool hasIcuClasses_ = false;  // ICU's properties of the code point class the characters
  IcuSet* icuSet_ = nullptr;    // decodes them, unless the set's own codec does
  IcuSet::Decoder decoder_;     // of a stateful ICU set
};

}  // namespace nexapi
