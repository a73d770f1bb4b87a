#pragma once

#include <cstdint>

namespace mapbuilder {

// A type of a map, by its number. Number 0 is the root of the type tree, and stands for "no type".
class Type {
 public:
  Type() = default;
  explicit Type(uint16_t number) : number_(number) {}

  uint16_t number() const { return number_; }
  explicit operator bool() const { return number_ != 0; }

 private:
  uint16_t number_ = 0;
};

}  // namespace mapbuilder
