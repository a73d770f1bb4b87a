// Takes a fuzzer's bytes apart into the choices of a target. Past the end every read gives zeros, so that
// any input, however short, makes some choice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nexapi::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }

  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // One of `count`, which must not be 0.
  size_t Pick(size_t count) { return Byte() % count; }
  uint32_t Word() {
    uint32_t word = 0;
    for (int index = 0; index < 4; ++index) word = word << 8 | Byte();
    return word;
  }
  // A length byte, then up to that many bytes.
  std::string Text() {
    const size_t length = Byte();
    std::string text;
    while (text.size() < length && !empty()) text.push_back(static_cast<char>(Byte()));
    return text;
  }
  std::string Rest() {
    std::string rest(reinterpret_cast<const char*>(data_) + at_, size_ - at_);
    at_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace nexapi::fuzz
