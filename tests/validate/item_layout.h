// A card whose items a test records directly, in work-file pages as small as they can be, a few items each,
// or in large ones, as the test's parameter says: each layout is searched once across many pages and once
// within one.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/endian.h"
#include "validate/validate_rig.h"

namespace nexapi {

enum class Pages { Tiny, Large };

class ItemLayout : public ValidateRig, public ::testing::WithParamInterface<Pages> {
 protected:
  ItemLayout() {
    group = map.Sequence("Group", {name});
    separator = map.SyntaxItem("Separator");
  }

  IS& StartCard() {
    // A page has room for at least as many items as its directory has entries, one for each type.
    const size_t types = Start().map().types.size();
    const auto tiny = static_cast<uint32_t>((types + types % 2) * sizeof(DI));
    return Start(std::string(64, '.'), GetParam() == Pages::Tiny ? tiny : 4096);
  }

  DIADDR Put(Type type, uint32_t offset, uint32_t length, uint8_t level, ObjectStatus status = {}) {
    return is().lpCurDS->Record({.byStatus = status,
                                 .byLevel = level,
                                 .wType = type.number(),
                                 .dwOffset = offset,
                                 .dwLength = length});
  }

  // The top level began where the card's items stood at that handle and offset.
  void BeginLevel(DIADDR at, uint32_t offset) {
    LS& top = is().parser.levels.top();
    top.dwStartDI = at;
    top.dwStartOffset = offset;
  }

  Type group, separator;
};

inline const ObjectStatus kBad(VSTATUS::WrongSize, StatusBit::Invalid);

// A path or another node of rule code as the compiled map holds it: big-endian words that begin at an odd
// address.
class RuleBytes {
 public:
  explicit RuleBytes(std::initializer_list<uint16_t> words) : bytes_(1 + 2 * words.size()) {
    uint8_t* at = bytes_.data() + 1;
    for (const uint16_t word : words) {
      StoreBE16(at, word);
      at += 2;
    }
  }
  ByteView view() const { return ByteView(bytes_).subspan(1); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace nexapi
