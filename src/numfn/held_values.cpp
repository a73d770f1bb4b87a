/*
 * Appends the bytes or digits of each value to one shared array and rebuilds operands from it,
 * content first and attributes after. Records keep offsets, not pointers, so they stay valid when
 * the array grows.
 */
#include "numfn/held_values.h"

namespace nexapi {

uint32_t HeldValues::Hold(IS& is, Operand& value) {
  // The start is taken before the bytes are appended: values of 3 and 5 bytes start at 0 and 3.
  Held held{.info = value, .start = bytes_.size()};
  ByteView bytes;
  if (value.isMP()) {
    held.holding = Holding::Number;
    held.scale = static_cast<uint8_t>(value.mp.scale());
    held.numberFlags = value.mp.flags();
    bytes = value.mp.digits();
  } else {
    held.holding = value.isInline() ? Holding::Inline : Holding::Bytes;
    bytes = is.GetDataPtr(value);
  }
  held.size = static_cast<uint32_t>(bytes.size());
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  held_.push_back(held);
  return static_cast<uint32_t>(held_.size() - 1);
}

void HeldValues::Restore(uint32_t number, Operand& into) const {
  const Held& held = held_[number];
  const ByteView bytes(bytes_.data() + held.start, held.size);
  into.Clear();
  switch (held.holding) {
    case Holding::Number:
      into.mp.Assign(bytes, held.scale, held.numberFlags.Has(MPFlag::Negative));
      // Assign is given only the sign, so the whole held flag set replaces what it left.
      into.mp.ClearFlags(into.mp.flags());
      into.mp.SetFlags(held.numberFlags);
      into.BecomeMP();
      break;
    case Holding::Inline:
      into.SetInline(bytes);
      break;
    case Holding::Bytes:
      into.Borrow(bytes);
      break;
  }
  // The attributes as they were, but for how the bytes are held now.
  constexpr Flags<OperandFlag> kHolding = {OperandFlag::MP, OperandFlag::Inline, OperandFlag::OwnsBuffer};
  // Saved before the next assignment overwrites all flags: a value that owned its buffer when held
  // must not claim to own bytes_.
  Flags<OperandFlag> holding = into.flags;
  holding.KeepOnly(kHolding);
  static_cast<OperandInfo&>(into) = held.info;
  into.flags.Clear(kHolding);
  into.flags.Set(holding);
}

}  // namespace nexapi
