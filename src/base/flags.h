#pragma once

#include <initializer_list>
#include <type_traits>

namespace nexapi {

// A set of the bits that an enumeration names, no larger than the enumeration itself. Several bits are
// written as a list: flags.Set({Bit::A, Bit::B}).
template <typename Bit>
class Flags {
 public:
  using Bits = std::underlying_type_t<Bit>;

  constexpr Flags() = default;
  constexpr Flags(Bit bit) : bits_(static_cast<Bits>(bit)) {}
  constexpr Flags(std::initializer_list<Bit> list) {
    for (const Bit bit : list) bits_ |= static_cast<Bits>(bit);
  }
  static constexpr Flags FromBits(Bits bits) { return static_cast<Bit>(bits); }

  constexpr Bits bits() const { return bits_; }
  constexpr bool empty() const { return bits_ == 0; }
  constexpr bool Has(Bit bit) const { return HasAny(bit); }
  constexpr bool HasAny(Flags other) const { return (bits_ & other.bits_) != 0; }
  constexpr bool HasAll(Flags other) const { return (bits_ & other.bits_) == other.bits_; }

  constexpr void Set(Flags other) { bits_ |= other.bits_; }
  constexpr void Clear(Flags other) { bits_ &= static_cast<Bits>(~other.bits_); }
  constexpr void Assign(Flags other, bool on) { on ? Set(other) : Clear(other); }
  constexpr void KeepOnly(Flags other) { bits_ &= other.bits_; }

  friend constexpr bool operator==(Flags, Flags) = default;

 private:
  Bits bits_ = 0;
};

}  // namespace nexapi
