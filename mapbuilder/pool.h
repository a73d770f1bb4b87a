#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace mapbuilder {

// A section of entries that begin on unit boundaries. An entry's id is its unit offset plus 1; equal entries
// are stored once.
class Pool {
 public:
  // Each entry takes as many units as if they were 2 to the power `room` bytes, to leave space behind it.
  explicit Pool(unsigned shift, unsigned room) : shift_(shift), room_(room) {}
  explicit Pool(unsigned shift) : Pool(shift, shift) {}

  uint16_t Add(const std::string& entry);
  // The usual entry: a reference count, a length, the bytes and a NUL.
  uint16_t AddText(std::string_view text);
  // Likewise, but an empty text is id 0.
  uint16_t AddIfAny(std::string_view text) { return text.empty() ? 0 : AddText(text); }
  // The usual entry behind one more word.
  uint16_t AddName(std::string_view name);

  const std::string& bytes() const { return bytes_; }
  size_t count() const { return ids_.size(); }

 private:
  unsigned shift_;
  unsigned room_;
  std::string bytes_;
  std::map<std::string, uint16_t> ids_;
};

}  // namespace mapbuilder
