#include "build/digit_limits.h"

#include <algorithm>

namespace nexapi {

void DigitRow::Assign(ByteView digits) {
  onHeap_ = false;
  heap_.clear();
  size_ = digits.size();
  CopyBytes(inPlace_.data(), digits);
}

void DigitRow::InsertZeros(size_t at, size_t count) {
  if (!onHeap_ && size_ + count <= inPlace_.size()) {
    std::copy_backward(inPlace_.begin() + at, inPlace_.begin() + size_, inPlace_.begin() + size_ + count);
    std::fill_n(inPlace_.begin() + at, count, 0);
    size_ += count;
    return;
  }
  if (!onHeap_) heap_.assign(inPlace_.begin(), inPlace_.begin() + size_);
  onHeap_ = true;
  heap_.insert(heap_.begin() + static_cast<std::ptrdiff_t>(at), count, 0);
}

NumberDigits NumberDigits::Of(const MP& value) {
  NumberDigits number;
  if (value.isZero()) return number;
  const ByteView digits = value.digits();
  number.digits.Assign(digits);
  number.integer = value.integerLength();
  number.places = value.scale();
  number.negative = value.isNegative();
  number.zero = false;
  return number;
}

void NumberDigits::Round(size_t target) {
  if (zero || places <= target) return;
  // Zeros at the end of the fraction carry nothing, and the result goes without them. Zeros put behind for a
  // minimum of places may outnumber what an MP holds, so they go before the digits are copied into one.
  while (places > 0 && digits.back() == 0) digits.pop_back(), --places;
  if (places <= target) return;
  // An MP holds 255 digits; what is left past that stands in front of the number, and is zeros.
  size_t skip = 0;
  while (count() - skip > MP::kMaxDigits && digits[skip] == 0) ++skip;
  const size_t integerBefore = integer;
  MP value;
  value.Assign(ByteView(digits).subspan(skip), places, negative);
  MPRound(value, target);
  *this = Of(value);
  roundedToZero = zero;
  // Zeros that stood in front still do, as the minimum integer digits may need them.
  if (!zero && integer < integerBefore) PrependZeros(integerBefore - integer);
}

namespace {

// The steps run in this order; a later one may undo what an earlier one did, and puts it back where it
// matters.
class LimitFitter {
 public:
  LimitFitter(NumberDigits& number, const DigitLimits& limits, const FormatFacts& format)
      : n_(number), limits_(limits), format_(format) {}

  bool DoesNotFit() {
    PadToMinimums();
    if (RoundToMaximums()) return true;
    ShowImpliedPlaces();
    PadPlacesAgain();
    PadIntegerAgain();
    return limits_.maxInteger != 0 && n_.integer > limits_.maxInteger;
  }

 private:
  size_t total() const { return n_.integer + n_.places; }

  void PadToMinimums() {
    if (n_.integer < limits_.minInteger) n_.PrependZeros(limits_.minInteger - n_.integer);
    const bool placesHidden = format_.decimalOptional && format_.decimalLength == 0;
    if (n_.places < limits_.minPlaces && !placesHidden && !n_.zero && n_.places != 0)
      n_.AppendZeros(limits_.minPlaces - n_.places);
    if (total() < limits_.minTotal) n_.PrependZeros(limits_.minTotal - total());
  }

  bool RoundToMaximums() {
    if (format_.realType && !format_.hasFormat) {
      n_.Round(0);
    } else if (limits_.maxPlaces != 0 && n_.places > limits_.maxPlaces) {
      n_.Round(limits_.maxPlaces);
    } else if (limits_.maxTotal != 0 && n_.count() > limits_.maxTotal) {
      const size_t integer = n_.count() - n_.places;
      if (limits_.maxTotal < integer) return true;
      const size_t remaining = limits_.maxTotal - integer;
      if (remaining < limits_.minPlaces) return true;
      n_.Round(remaining);
    }
    return limits_.maxTotal != 0 && n_.count() > limits_.maxTotal;
  }

  void ShowImpliedPlaces() {
    if (n_.places < format_.impliedPlaces) {
      n_.AppendZeros(format_.impliedPlaces - n_.places);
    } else if (limits_.maxPlaces != 0 && n_.places > limits_.maxPlaces) {
      n_.Round(limits_.maxPlaces);
    }
  }

  void PadPlacesAgain() {
    if (limits_.minPlaces != 0 && n_.places < limits_.minPlaces) {
      if (!(format_.decimalOptional && n_.places == 0)) n_.AppendZeros(limits_.minPlaces - n_.places);
    } else if (n_.places != 0 && format_.impliedPlaces == 0 && format_.decimalLength == 0) {
      n_.Round(0);  // nothing could show the places
    }
  }

  void PadIntegerAgain() {
    if (n_.integer < limits_.minInteger) {
      n_.PrependZeros(limits_.minInteger - n_.integer);
    } else if (total() < limits_.minTotal && n_.places == limits_.minPlaces) {
      n_.PrependZeros(limits_.minTotal - total());
    }
  }

  NumberDigits& n_;
  const DigitLimits& limits_;
  const FormatFacts& format_;
};

}  // namespace

bool BANO_CheckContentLen(NumberDigits& number, const DigitLimits& limits, const FormatFacts& format) {
  return LimitFitter(number, limits, format).DoesNotFit();
}

}  // namespace nexapi
