/*
 * Appends date text to a buffer that the caller owns. Digits and marks take their bytes from the
 * set's descriptor and go through Western, which widens or converts them; Raw copies bytes as they
 * are. A failed conversion clears ok_, after which Western and Utf16 write nothing, though Raw
 * still appends.
 */
#include "build/date_pen.h"

#include <algorithm>
#include <array>

#include "charset/codec.h"

namespace nexapi {

// chars_ is chosen from encoding_ and set_, so the class must keep declaring it after both.
DatePen::DatePen(CharSet set, ICUCACHE& cache, Buffer& out)
    : set_(Resolve(set, cache.mapCharset())),
      encoding_(Encoding(set, cache).WithoutMark()),
      chars_(&DescriptorOf(encoding_.usesIcu() ? CharSet::ASCII : set_)),
      out_(out),
      start_(out.size()),
      ok_(encoding_.usable()) {}

void DatePen::Western(ByteView text) {
  if (!ok_) return;
  if (usesIcu()) {
    // The ICU sets take the characters of the ASCII table.
    const size_t before = out_.size();
    encoding_.AppendAscii(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), out_);
    if (out_.size() == before && !text.empty()) ok_ = false;
    return;
  }
  switch (set_) {
    case CharSet::UNICODE:
      for (const uint8_t c : text) out_.Append(ByteView(std::array<uint8_t, 2>{0, c}));
      return;
    case CharSet::UNICODEL:
      for (const uint8_t c : text) out_.Append(ByteView(std::array<uint8_t, 2>{c, 0}));
      return;
    case CharSet::CII:
      for (const uint8_t c : text) out_.Append(ByteView(std::array<uint8_t, 2>{0x23, c}));
      return;
    default:
      out_.Append(text);
  }
}

void DatePen::Digits(unsigned value, size_t width) {
  std::array<uint8_t, 8> digits{};
  width = std::min(width, digits.size());
  // Digits fill from the right, and a rest in `value` means the width was too small: 123 in width
  // 2 gives 3, then 2, and leaves 1, so two marks are written.
  for (size_t i = width; i-- > 0; value /= 10) digits[i] = chars_->classTable.digits[value % 10];
  if (value != 0) return Marks(width);
  Western(ByteView(digits.data(), width));
}

void DatePen::Hashes(size_t count) {
  while (count > 0) {
    const size_t part = std::min(count, chars_->classTable.overflow.size());
    Western(ByteView(chars_->classTable.overflow.data(), part));
    count -= part;
  }
}

void DatePen::Marks(size_t count) {
  if (count > 0) invalid_ = true;
  Hashes(count);
}

void DatePen::Raw(ByteView bytes) { out_.Append(bytes); }

void DatePen::Utf16(Utf16View text) {
  if (!ok_ || text.empty()) return;
  if (!encoding_.FromUtf16(text, out_)) ok_ = false;
}

bool DatePen::EndsWithShiftIn() const {
  // written() keeps a shift-in byte that stood in the buffer before this text from counting.
  return set_ == CharSet::QEL && written() > 0 && out_.view().back() == kShiftIn;
}

}  // namespace nexapi
