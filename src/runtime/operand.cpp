/*
 * Sets and copies the values of operands, and makes new slots for their table. Each setter changes
 * the holding first, which releases the old one, and then the attributes that go with the new
 * bytes.
 */
#include "runtime/operand.h"

namespace nexapi {
namespace {

constexpr Flags<OperandFlag> kNumber = {OperandFlag::Value, OperandFlag::Numeric};

}  // namespace

void Operand::SetInteger(uint32_t magnitude, bool negative) {
  SetInline(ImageOf(magnitude));
  form = Form::Binary;
  presentation = Presentation::Plain;
  flags.Set(kNumber);
  // The bytes hold only the magnitude: -5 is stored as 5 with this flag.
  flags.Assign(OperandFlag::Negative, negative);
}

void Operand::SetDouble(double value) {
  SetInline(ImageOf(value));
  form = Form::Float;
  presentation = Presentation::Plain;
  flags.Set(kNumber);
  // Here the bytes carry the sign too. Negative zero and NaN leave the flag clear.
  flags.Assign(OperandFlag::Negative, value < 0);
}

void Operand::BecomeMP() {
  Hold(mp.digits(), OperandFlag::MP);
  form = {};
  flags = {OperandFlag::MP, OperandFlag::Value, OperandFlag::Numeric};
  presentation = Presentation::Plain;
  literal = {};
}

void Operand::SetDate(const DT& date, BufferPool& pool) {
  Own(Buffer(pool, ImageOf(date)));
  form = Form::Binary;
}

void Operand::MakeNone() {
  Hold({}, {});
  form = Form::NONE;
  flags = {};
  literal = {};
}

void Operand::CopyFrom(const Operand& other, BufferPool& pool) {
  if (other.isMP()) {
    mp = other.mp;
    BecomeMP();
  } else if (other.isInline()) {
    SetInline(other.bytes());
  } else if (other.ownsBuffer()) {
    Own(Buffer(pool, other.bytes()));
  } else {
    Lock({other.bytes(), other.dpc_.Clone()});
  }
  // Comes last, because the setters above have set length to the byte count, which for a number
  // may differ from the original's. An operand not yet fetched stays so and gets its length here.
  static_cast<OperandInfo&>(*this) = other;
}

OperandTable::OperandTable(size_t maps, size_t cards)
    : capacity_(std::min<size_t>(std::max({(maps + 255) / 128 * 128, cards / 256 * 128, size_t{1024}}),
                                 UINT16_MAX)) {}

void OperandTable::Grow() {
  const size_t index = slots_.size() + 1;
  // Whether the table is full or the heap refuses, the failure names the table and its whole size.
  const OutOfMemory failure(Allocation::OperandTable, capacity_ * sizeof(Operand));
  // Indexes start at 1, so a capacity of 1024 gives 1023 operands.
  if (index == capacity_) throw failure;
  try {
    // A deque that grows at its end leaves earlier slots in place, as the pointers in Value
    // require. The new slot's nextFree starts as null.
    free_ = &slots_.emplace_back();
  } catch (const std::bad_alloc&) {
    LogFailedAllocation();
    throw failure;
  }
  free_->table = this;
  free_->index = static_cast<uint16_t>(index);
}

}  // namespace nexapi
