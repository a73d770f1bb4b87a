// Sums are made digit by digit, which costs less than turning short numbers into machine words and back.
// Products and quotients are made in machine words whenever the digits fit.
#include "value/mp_arithmetic.h"

#include <algorithm>
#include <cassert>

namespace nexapi {
namespace {

// Work space for a result, zero at first.
class Digits {
 public:
  explicit Digits(size_t count) : count_(count) { std::fill_n(digits_, count, 0); }

  MutableBytes all() { return {digits_, count_}; }
  MutableBytes withoutLast(size_t count) { return all().first(count_ - count); }

 private:
  size_t count_;
  uint8_t digits_[MP::kMaxDigits + 1];
};

// Both align the digits at their right ends. The sum must fit, and the difference must not be negative.
void AddDigits(MutableBytes sum, ByteView addend) {
  size_t at = sum.size();
  int carry = 0;
  for (size_t i = addend.size(); i > 0 || carry != 0;) {
    const int digit = sum[--at] + carry + (i > 0 ? addend[--i] : 0);
    carry = digit >= 10;
    sum[at] = static_cast<uint8_t>(digit - 10 * carry);
  }
}

void SubtractDigits(MutableBytes difference, ByteView subtrahend) {
  size_t at = difference.size();
  int borrow = 0;
  for (size_t i = subtrahend.size(); i > 0 || borrow != 0;) {
    const int digit = difference[--at] - borrow - (i > 0 ? subtrahend[--i] : 0);
    borrow = digit < 0;
    difference[at] = static_cast<uint8_t>(digit + 10 * borrow);
  }
}

// `product` is zero and as long as both factors together.
void MultiplyDigits(MutableBytes product, ByteView a, ByteView b) {
  if (product.size() <= kMaxWordDigits) return WordToDigits(DigitsToWord(a) * DigitsToWord(b), product);
  for (size_t row = b.size(); row-- > 0;) {
    int carry = 0;
    for (size_t i = a.size(); i-- > 0;) {
      carry += a[i] * b[row] + product[row + i + 1];
      product[row + i + 1] = static_cast<uint8_t>(carry % 10);
      carry /= 10;
    }
    product[row] = static_cast<uint8_t>(carry);
  }
}

// Brings down as many digits at a time as fit into a word beside the remainder.
void DivideByWord(MutableBytes digits, ByteView divisorDigits) {
  const uint64_t divisor = DigitsToWord(divisorDigits);
  uint64_t remainder = 0;
  for (size_t room = kMaxWordDigits; !digits.empty(); room = kMaxWordDigits - divisorDigits.size()) {
    const MutableBytes next = digits.first(std::min(room, digits.size()));
    const uint64_t dividend = DigitsToWord(next, remainder);
    WordToDigits(dividend / divisor, next);
    remainder = dividend % divisor;
    digits = digits.subspan(next.size());
  }
}

void DivideBySubtracting(MutableBytes digits, ByteView divisor) {
  Digits window(divisor.size() + 1);
  const MutableBytes remainder = window.all();
  for (uint8_t& digit : digits) {
    CopyBytes(remainder.data(), remainder.subspan(1));
    remainder.back() = digit;
    for (digit = 0; remainder[0] != 0 || CompareBytes(remainder.subspan(1), divisor) >= 0; ++digit) {
      SubtractDigits(remainder, divisor);
    }
  }
}

// Replaces the digits by their truncated quotient. The divisor's first digit is not 0.
void DivideDigits(MutableBytes digits, ByteView divisor) {
  divisor.size() < kMaxWordDigits ? DivideByWord(digits, divisor) : DivideBySubtracting(digits, divisor);
}

// True when there is an error, which is then the result.
bool PassOnError(MP& a, const MP& b) {
  if (b.isError()) [[unlikely]] {
    Flags<MPFlag> errors = b.flags();
    errors.KeepOnly(MP::kErrorFlags);
    if (!a.isError()) a.ClearFlags(MPFlag::Zero);
    a.SetFlags(errors);
  }
  return a.isError();
}

void SetDivisionByZero(MP& a) {
  const Flags<MPFlag> flags = a.flags();
  a = MP::Overflowed();
  a.SetFlags(flags);
  a.SetFlags(MPFlag::DivisionByZero);
}

// Adds the magnitude of b with the given sign.
void AddSigned(MP& a, const MP& b, bool negativeB) {
  if (PassOnError(a, b) || b.isZero()) return;
  if (a.isZero()) {
    a = b;
    return a.SetNegative(negativeB);
  }

  const bool sameSign = a.isNegative() == negativeB;
  const size_t scale = std::max(a.scale(), b.scale());
  const size_t roomForCarry = sameSign ? 1 : 0;
  const size_t length = roomForCarry + std::max(a.integerLength(), b.integerLength()) + scale;
  if (length > MP::kMaxDigits) return a.SetFlags(MPFlag::Overflow);

  const bool startFromA = sameSign || CompareMagnitudes(a, b) >= 0;
  const MP& first = startFromA ? a : b;
  const MP& second = startFromA ? b : a;
  Digits result(length);
  CopyBytes(result.withoutLast(scale - first.scale()).last(first.length()).data(), first.digits());
  const MutableBytes overlap = result.withoutLast(scale - second.scale());
  sameSign ? AddDigits(overlap, second.digits()) : SubtractDigits(overlap, second.digits());
  a.Assign(result.all(), scale, startFromA ? a.isNegative() : negativeB);
}

// a / b cut off after `places` places. Those and the places of b together must be no fewer than a has, and b
// must have a digit that is not 0.
void DivideTruncating(MP& a, const MP& b, size_t places) {
  const size_t length = a.integerLength() + b.scale() + places;
  if (length > MP::kMaxDigits) return a.SetFlags(MPFlag::Overflow);
  Digits quotient(length);
  CopyBytes(quotient.all().data(), a.digits());
  DivideDigits(quotient.all(), WithoutLeadingZeros(b.digits()));
  a.Assign(quotient.all(), places, a.isNegative() != b.isNegative());
}

MP RoundedToInteger(MP number) {
  MPRound(number, 0);
  return number;
}

}  // namespace

void MPAdd(MP& a, const MP& b) { AddSigned(a, b, b.isNegative()); }

void MPSub(MP& a, const MP& b) { AddSigned(a, b, !b.isNegative()); }

void MPMult(MP& a, const MP& b) {
  if (PassOnError(a, b)) return;
  if (a.isZero() || b.isZero()) {
    a = MP();
    return;
  }
  const size_t length = a.length() + b.length();
  if (length > MP::kMaxDigits) return a.SetFlags(MPFlag::Overflow);
  Digits product(length);
  MultiplyDigits(product.all(), a.digits(), b.digits());
  a.Assign(product.all(), a.scale() + b.scale(), a.isNegative() != b.isNegative());
}

void MPDiv(MP& a, const MP& b, size_t precision) {
  if (PassOnError(a, b)) return;
  if (WithoutLeadingZeros(b.digits()).empty()) return SetDivisionByZero(a);
  if (a.isZero()) return a.SetZero();
  const size_t places = std::max(precision + 1, b.integerLength() + a.scale());
  DivideTruncating(a, b, places);
  if (!a.isError()) MPRound(a, places - 1);
}

MP MPMod(const MP& a, const MP& b) {
  MP remainder = a;
  const MP divisor = RoundedToInteger(b);
  if (PassOnError(remainder, b) || divisor.isZero()) return remainder;
  MP multiple = RoundedToInteger(a);
  DivideTruncating(multiple, divisor, 0);
  MPMult(multiple, divisor);
  MPSub(remainder, multiple);
  return remainder;
}

std::optional<MP> MPWithMissing(MPOperation operation, const MP* a, const MP* b) {
  assert(!a || !b);
  if (!a && !b) return std::nullopt;
  const MP zero;
  MP result = a ? *a : zero;
  const MP& second = b ? *b : zero;
  if (PassOnError(result, second)) return result;

  switch (operation) {
    case MPOperation::Add:
    case MPOperation::Subtract:
      if (!a && second.isZero()) return std::nullopt;
      operation == MPOperation::Add ? MPAdd(result, second) : MPSub(result, second);
      return result;
    case MPOperation::Divide:
      if (b) return zero;
      SetDivisionByZero(result);
      result.SetFlags(MPFlag::Zero);
      return result;
    case MPOperation::Multiply:
      break;
  }
  return zero;
}

}  // namespace nexapi
