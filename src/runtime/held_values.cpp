/*
 * Packs values into flat arrays from which operands can be made again, and separately keeps card
 * bytes by place. Hold appends a value's bytes or digits to bytes_, shares or adds an entry in
 * attributes_, and pushes the Held record that ties the two together; Restore follows that record
 * back. No method of HeldValues removes an entry, so a number stays good, while views into bytes_
 * last only until a Hold makes it grow. KeptBytes needs Reserve before Add, since Add does not
 * enlarge the store.
 */
#include "runtime/held_values.h"

#include <cstring>

#include "base/heap.h"

namespace nexapi {
namespace {

// The attributes by which two values of a series differ only when their types or sources do.
bool SameAttributes(const OperandInfo& a, const OperandInfo& b) {
  // Literals are compared by address and size, not by content, so equal texts at two addresses get
  // separate entries.
  return a.form == b.form && a.flags == b.flags && a.itemClass == b.itemClass &&
         a.presentation == b.presentation && a.charset == b.charset && a.language == b.language &&
         a.bidiAttrs.shape == b.bidiAttrs.shape && a.bidiAttrs.layout == b.bidiAttrs.layout &&
         a.contentFlags == b.contentFlags && a.format == b.format && a.card == b.card && a.wf == b.wf &&
         a.offset == b.offset && a.literal.bytes().data() == b.literal.bytes().data() &&
         a.literal.bytes().size() == b.literal.bytes().size();
}

}  // namespace

uint32_t HeldValues::Hold(const Operand& value, ByteView bytes, std::optional<CharSet> bytewise) {
  Held held{.start = bytes_.size(),
            .length = value.length,
            .diaddr = value.diaddr,
            .isBytewise = bytewise.has_value(),
            .bytewise = bytewise.value_or(CharSet::NATIVE)};
  if (value.isMP()) {
    held.holding = Holding::Number;
    held.scale = static_cast<uint8_t>(value.mp.scale());
    held.numberFlags = value.mp.flags();
    // A number keeps its digit values in place of the caller's bytes. The scale goes into the
    // record, as digits alone do not tell 1.5 from 15.
    bytes = value.mp.digits();
  } else {
    held.holding = value.isInline() ? Holding::Inline : Holding::Bytes;
  }
  // The offset differs from one object to the next, but it is only read with the bytes, which are here.
  OperandInfo attributes = value;
  attributes.offset = 0;
  attributes.diaddr = {};
  attributes.length = 0;
  // Only the last entry is looked at, so like values share one when they are held in a row: A, A,
  // B, A makes three entries.
  if (attributes_.empty() || !SameAttributes(attributes_.back(), attributes)) {
    Push(attributes_, attributes, Allocation::Buffer);
  }
  held.attributes = static_cast<uint32_t>(attributes_.size() - 1);
  held.size = static_cast<uint32_t>(bytes.size());
  Reserve(bytes_, bytes_.size() + bytes.size(), Allocation::Buffer);
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  Push(held_, held, Allocation::Buffer);
  return static_cast<uint32_t>(held_.size() - 1);
}

bool HeldValues::HoldsNumber(uint32_t number) const {
  const Held& held = held_[number];
  return held.holding == Holding::Number && !attributes_[held.attributes].form.Has(Form::NONE);
}

void HeldValues::RestoreNumber(uint32_t number, MP& into) const {
  const Held& held = held_[number];
  into.Assign(BytesOf(number), held.scale, held.numberFlags.Has(MPFlag::Negative));
  into.ClearFlags(into.flags());
  into.SetFlags(held.numberFlags);
}

void HeldValues::Restore(uint32_t number, Operand& into) const {
  const Held& held = held_[number];
  const ByteView bytes = BytesOf(number);
  into.Borrow({});
  switch (held.holding) {
    case Holding::Number:
      RestoreNumber(number, into.mp);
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
  // The setters above have just set these flags for the new holding, so they are saved before the
  // attributes overwrite them. A value that owned its buffer is only borrowed now, and OwnsBuffer
  // must not come back with its attributes.
  Flags<OperandFlag> holding = into.flags;
  holding.KeepOnly(kHolding);
  static_cast<OperandInfo&>(into) = attributes_[held.attributes];
  // Must follow the assignment, because the shared attributes carry length 0.
  into.length = held.length;
  into.diaddr = held.diaddr;
  into.flags.Clear(kHolding);
  into.flags.Set(holding);
}

void KeptBytes::Reserve(size_t count, size_t bytes) {
  places_.clear();
  nexapi::Reserve(places_, count, Allocation::Buffer);
  store_ = bytes == 0 ? SharedBytes() : SharedBytes(bytes, Allocation::Buffer);
  used_ = 0;
}

void KeptBytes::Add(std::optional<Read> read, ByteView bytes) {
  Place place;
  // Bytes that do not fit are left out, but their place is still pushed, so later places keep
  // their numbers. With 90 of 100 bytes used, 20 more are not kept, and 10 after them still are.
  if (read && used_ + bytes.size() <= store_.size()) {
    place = {.start = used_, .size = static_cast<uint32_t>(bytes.size()), .read = *read, .kept = true};
    if (!bytes.empty()) CopyBytes(store_.data() + used_, bytes);
    used_ += bytes.size();
  }
  Push(places_, place, Allocation::Buffer);
}

std::optional<CardBytes> KeptBytes::Find(size_t place, uint32_t offset, uint32_t length) const {
  if (place >= places_.size()) return std::nullopt;
  const Place& kept = places_[place];
  // A place kept with no bytes passes this test and gives empty bytes, which is not the same as
  // nullopt.
  if (!kept.kept || kept.read.offset != offset || kept.read.length != length) return std::nullopt;
  const ByteView bytes = kept.size == 0 ? ByteView() : ByteView(store_.data() + kept.start, kept.size);
  return CardBytes{.bytes = bytes, .lock = WindowLock(store_)};
}

}  // namespace nexapi
