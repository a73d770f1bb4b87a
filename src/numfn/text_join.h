// Joining the texts of a series into one text, in the set of the first.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// The set that a member's text is in: its own for an item's value, the map's for anything else.
CharSet SetOfMember(const IS& is, const Operand& member);

// Collects texts in one set. A member in another set is converted before it is appended; where no converter
// serves it, its bytes are appended as they are. Two double-byte runs of a shifting built-in set that meet
// become one.
class TextJoin {
 public:
  TextJoin(IS& is, CharSet set);

  CharSet set() const { return set_; }
  size_t size() const { return text_.size(); }
  // A number or a date is appended as the text that it stands for.
  void Append(Operand& member) { Append(member, SetOfMember(is_, member)); }
  // A member whose text is in the set given, whatever the operand says.
  void Append(Operand& member, CharSet from);
  void Append(ByteView bytes, CharSet from);
  Buffer Take() { return std::move(text_); }

 private:
  void MakeRoom(size_t more);

  IS& is_;
  CharSet set_;
  bool mergesShifts_;
  Buffer text_;
  bool started_ = false;
  size_t room_ = 0;  // reserved after the text
};

}  // namespace nexapi
