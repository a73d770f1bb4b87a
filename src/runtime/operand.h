// The values that rules compute and take from cards.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <deque>
#include <utility>

#include "base/buffer.h"
#include "base/flags.h"
#include "charset/literal.h"
#include "mapfile/type_record.h"
#include "storage/card_bytes.h"
#include "storage/data_source.h"
#include "value/date.h"
#include "value/mp.h"

namespace nexapi {

enum class Form : uint8_t {
  Text = 0x01,
  Binary = 0x02,  // an integer, packed or BCD digits, a date record or other bytes
  Float = 0x04,
  Built = 0x40,  // a functional map has written it to the output already
  NONE = 0x80,
};

enum class OperandFlag : uint8_t {
  FromCard = 0x01,
  Value = 0x02,  // of an item; without it the operand stands for a group
  MP = 0x04,
  Numeric = 0x08,
  Negative = 0x10,  // of a binary number, whose bytes are the magnitude
  Inline = 0x20,    // the bytes lie in the record; as a text they are in the map's set
  OwnsBuffer = 0x40,
  RightJustified = 0x80,
};

// How the bytes of a Binary operand are to be read.
enum class Presentation : uint8_t { Plain = 0, Packed = 0x80, BCD = 0x81 };

// All that an operand says about its value. Unlike the value itself, it can be copied freely.
struct OperandInfo {
  Flags<Form> form;
  Flags<OperandFlag> flags;
  Flags<ItemClass> itemClass;
  Presentation presentation = Presentation::Plain;
  CharSet charset = CharSet::NATIVE;
  uint8_t language = 0;
  BidiAttrs bidiAttrs;
  uint8_t contentFlags = 0;  // an external parser's
  PoolId format = 0;         // in IS::editStrings
  uint16_t card = 0;         // of a group
  uint32_t length = 0;       // of the bytes; of an MP number, its digits or the text that it was read from

  // The object behind the value; no data source for a computed one.
  DS* wf = nullptr;
  DIADDR diaddr;
  uint32_t offset = 0;

  BStr literal;  // the compiled form of a value that is still a literal
};

// A value is an MP number, or bytes. The bytes are inline, in a buffer of the operand's own, borrowed from
// the map, locked in a window of their card, or not fetched yet: see IS::GetDataPtr. The setters keep
// `length` and the flags MP, Inline and OwnsBuffer true, give back what was held before, and unless they say
// so touch nothing else.
class Operand : public OperandInfo {
 public:
  static constexpr size_t kInlineSize = 32;

  Operand() = default;
  Operand(const Operand&) = delete;
  Operand& operator=(const Operand&) = delete;

  bool isNone() const { return form.Has(Form::NONE); }
  bool isText() const { return form.Has(Form::Text); }
  bool isMP() const { return flags.Has(OperandFlag::MP); }
  bool isInline() const { return flags.Has(OperandFlag::Inline); }
  bool isNumeric() const { return flags.Has(OperandFlag::Numeric); }
  bool isNegative() const { return flags.Has(OperandFlag::Negative); }
  bool isDateTime() const { return itemClass.Has(ItemClass::DateTime); }
  bool holdsValue() const { return flags.Has(OperandFlag::Value); }
  bool ownsBuffer() const { return flags.Has(OperandFlag::OwnsBuffer); }
  bool hasData() const { return data_ != nullptr; }

  // Empty until fetched. Those of an MP number are its digit values.
  ByteView bytes() const { return isMP() ? mp.digits() : data_ ? ByteView(data_, length) : ByteView(); }
  // What SetInteger, SetDouble and SetDate have stored. Shorter bytes are filled up with zeros.
  uint32_t magnitude() const { return Read<uint32_t>(); }
  double real() const { return Read<double>(); }
  DT date() const { return Read<DT>(); }

  void Own(Buffer buffer) {
    Hold(buffer, OperandFlag::OwnsBuffer);
    buffer_ = std::move(buffer);
  }
  // The buffer that the operand owns, for its caller to grow and hand back with Own; an empty one when it
  // owns none. The operand is left without bytes, though its bytes stay where they are until the buffer
  // changes.
  Buffer TakeBuffer() {
    Buffer taken = ownsBuffer() ? std::move(buffer_) : Buffer();
    Hold({}, {});
    return taken;
  }
  // Bytes that outlive the operand, such as those of the map.
  void Borrow(ByteView bytes) { Hold(bytes, {}); }
  void Lock(CardBytes content) {
    Hold(content.bytes, {});
    dpc_ = std::move(content.lock);
  }
  // At most kInlineSize bytes, which may be the operand's own.
  void SetInline(ByteView bytes) {
    assert(bytes.size() <= kInlineSize);
    CopyBytes(inline_.data(), bytes);
    Hold({inline_.data(), bytes.size()}, OperandFlag::Inline);
  }
  // Keeps a part of the fetched bytes, where they are.
  void Narrow(size_t start, size_t count) {
    assert(!isMP() && start + count <= bytes().size());
    data_ += start;
    length = static_cast<uint32_t>(count);
  }
  // Lets go of a card's bytes, which can be fetched again. Any other value stays.
  void DropLock() {
    if (dpc_) data_ = nullptr;
    dpc_.Release();
  }

  // These three also set the form, and the flags of a number.
  void SetInteger(uint32_t magnitude, bool negative = false);
  void SetDouble(double value);
  // The value is `mp` from now on, as the caller has filled it. The form is none of the named ones.
  void BecomeMP();
  // A date record as Binary bytes.
  void SetDate(const DT& date, BufferPool& pool);
  void MakeNone();

  // The same value with holdings of its own.
  void CopyFrom(const Operand& other, BufferPool& pool);
  // As good as new.
  void Clear() {
    Hold({}, {});
    static_cast<OperandInfo&>(*this) = {};
    mp = {};
  }

  MP mp;  // means nothing without the flag

 private:
  void Hold(ByteView bytes, Flags<OperandFlag> how) {
    data_ = bytes.data();
    length = static_cast<uint32_t>(bytes.size());
    flags.Clear({OperandFlag::MP, OperandFlag::Inline, OperandFlag::OwnsBuffer});
    flags.Set(how);
    buffer_.Release();
    dpc_.Release();
  }
  template <typename T>
  T Read() const {
    T value{};
    CopyBytes(reinterpret_cast<uint8_t*>(&value), Take(bytes(), sizeof value));
    return value;
  }

  const uint8_t* data_ = nullptr;
  Buffer buffer_;
  WindowLock dpc_;
  std::array<uint8_t, kInlineSize> inline_;
};

// Whether a rule function takes the operand for NONE: so is anything empty, but for an MP number and for the
// value of a card that is empty as a whole.
inline bool TreatLikeNone(const Operand& operand) {
  if (operand.isNone()) return true;
  return operand.length == 0 && !operand.isMP() && !(operand.wf && operand.wf->byFlags.Has(DSFlag::Empty));
}

class Value;

// The operands of an instance. Their number is limited, and they stay where they are.
class OperandTable {
 public:
  OperandTable(size_t maps, size_t cards);
  OperandTable(const OperandTable&) = delete;
  OperandTable& operator=(const OperandTable&) = delete;

  // A blank operand. Throws OutOfMemory when all are in use.
  Value GetOperand();

 private:
  friend class Value;

  struct Slot {
    Operand operand;
    OperandTable* table;
    Slot* nextFree;
    uint16_t index;
  };

  void Grow();

  size_t capacity_;
  std::deque<Slot> slots_;
  Slot* free_ = nullptr;
};

// Owns one operand of the table, or none at all, which is not the same as the value NONE.
class [[nodiscard]] Value {
 public:
  Value() = default;
  Value(Value&& other) noexcept : slot_(std::exchange(other.slot_, nullptr)) {}
  Value& operator=(Value other) noexcept {
    std::swap(slot_, other.slot_);
    return *this;
  }
  ~Value() {
    if (!slot_) return;
    slot_->operand.Clear();
    slot_->nextFree = std::exchange(slot_->table->free_, slot_);
  }

  explicit operator bool() const { return slot_ != nullptr; }
  Operand& operator*() const { return slot_->operand; }
  Operand* operator->() const { return &slot_->operand; }
  Operand* get() const { return slot_ ? &slot_->operand : nullptr; }
  // As the debugger hooks are told: from 1, and 0 for none.
  uint16_t index() const { return slot_ ? slot_->index : 0; }

  // No operand counts as NONE too.
  bool IsNone() const { return !slot_ || TreatLikeNone(slot_->operand); }

 private:
  friend class OperandTable;
  explicit Value(OperandTable::Slot* slot) : slot_(slot) {}

  OperandTable::Slot* slot_ = nullptr;
};

inline Value OperandTable::GetOperand() {
  if (!free_) [[unlikely]]
    Grow();
  return Value(std::exchange(free_, free_->nextFree));
}

}  // namespace nexapi
