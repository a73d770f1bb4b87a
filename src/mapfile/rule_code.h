// Rule code: a tree of nodes in prefix order, each an OpHead, its payload and its children.
#pragma once

#include <compare>

#include "base/bytes.h"
#include "base/endian.h"
#include "mapfile/opcodes.h"

namespace nexapi {

// A node of code that the loader has checked. Nodes order by their position.
class RuleNode {
 public:
  // The OpHead: the opcode and the length of the payload.
  static constexpr size_t kHeadSize = 4;

  constexpr RuleNode() = default;
  constexpr explicit RuleNode(const uint8_t* head) : head_(head) {}

  explicit operator bool() const { return head_ != nullptr; }
  const uint8_t* head() const { return head_; }
  Opcode opcode() const { return static_cast<Opcode>(LoadBE16(head_)); }
  ByteView payload() const { return {head_ + kHeadSize, LoadBE16(head_ + 2)}; }
  unsigned children() const { return InfoOf(opcode()).children; }
  // The node without its children.
  ByteView headAndPayload() const { return {head_, kHeadSize + payload().size()}; }

  // What follows the payload: the first child, if there is one.
  RuleNode Inside() const { return RuleNode(head_ + kHeadSize + payload().size()); }
  // What follows this node with all its children, and `siblings` more like it.
  RuleNode After(size_t siblings = 0) const {
    RuleNode node = *this;
    for (size_t open = 1 + siblings; open > 0; node = node.Inside()) open = open - 1 + node.children();
    return node;
  }

  friend auto operator<=>(RuleNode, RuleNode) = default;

 private:
  const uint8_t* head_ = nullptr;
};

}  // namespace nexapi
