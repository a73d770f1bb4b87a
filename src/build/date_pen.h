// Writes the characters of a date in the family of its character set: the bytes of a built-in set (widened
// to two bytes in UNICODE, UNICODEL and CII), or UTF-16 converted through ICU for the other sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/descriptor.h"
#include "unicode/encoding.h"
#include "unicode/utf16_text.h"

namespace nexapi {

class DatePen {
 public:
  // Ids that stand for the map's set are resolved. The text goes at the end of `out`, which may already hold
  // bytes.
  DatePen(CharSet set, ICUCACHE& cache, Buffer& out);

  CharSet set() const { return set_; }
  bool usesIcu() const { return encoding_.usesIcu(); }
  bool isUcs2() const { return IsUcs2(set_); }
  // What the set writes its own characters with; that of ASCII in the ICU sets.
  const CSDESC& chars() const { return *chars_; }
  // Null in the single-byte and ICU sets.
  const LANGTAB* words() const { return usesIcu() ? nullptr : chars_->langTable; }
  Buffer& out() { return out_; }
  size_t written() const { return out_.size() - start_; }

  // False once a conversion through ICU failed: nothing more is converted.
  bool ok() const { return ok_; }
  // Set by every mark written, and by a failed conversion.
  bool invalid() const { return invalid_ || !ok_; }
  void MarkInvalid() { invalid_ = true; }

  // Single-byte characters of the set's own tables, as `chars()` gives them.
  void Western(ByteView text);
  void Western(uint8_t byte) { Western(ByteView(&byte, 1)); }
  // `value` in exactly `width` digits, or marks when it needs more.
  void Digits(unsigned value, size_t width);
  // One digit below 10, else two.
  void ShortNumber(unsigned value) { Digits(value, value < 10 ? 1 : 2); }
  // "#" characters that make the object invalid.
  void Marks(size_t count);
  // "#" characters that leave it valid, for names that the calendar cannot give.
  void Hashes(size_t count);
  // Bytes already in the set, such as literals and the words of its language table.
  void Raw(ByteView bytes);
  // ICU sets only.
  void Utf16(Utf16View text);
  // Cuts the text back to `size` bytes of `out`.
  void CutTo(size_t size) { out_.Truncate(size); }

  // In QEL: whether the text ends with the shift-in byte, which a following double-byte word may take back.
  bool EndsWithShiftIn() const;

 private:
  CharSet set_;
  Encoding encoding_;
  const CSDESC* chars_;
  Buffer& out_;
  size_t start_;
  bool ok_;
  bool invalid_ = false;
};

}  // namespace nexapi
