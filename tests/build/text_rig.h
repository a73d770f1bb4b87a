// An instance of a map whose text items a test lays out, with values made from bytes.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "build/layout_rig.h"
#include "build/text_layout.h"
#include "build/text_operands.h"
#include "runtime/instance.h"
#include "value/hex.h"

namespace nexapi {

using namespace mapbuilder;

class TextRig : public LayoutRig {
 protected:
  Value TextValue(std::string bytes, CharSet set = CharSet::ASCII) {
    return texts_.Make(is(), std::move(bytes), set);
  }
  Value Hex(const std::string& hex, CharSet set) {
    const std::vector<uint8_t> bytes = FromHex(hex);
    // The string is built from a range, so zero bytes stay in it: "00 41" gives two bytes.
    return TextValue(std::string(bytes.begin(), bytes.end()), set);
  }

  TextLayout Lay(Type type, std::string text, CharSet set = CharSet::ASCII, TextPlace place = {}) {
    // The handle ends with this call, but the bytes stay in texts_ for as long as the rig lives.
    Value value = TextValue(std::move(text), set);
    return BuildCSText(is(), TypeOf(type), value.get(), place);
  }
  TextLayout LayHex(Type type, const std::string& hex, CharSet set, TextPlace place = {}) {
    Value value = Hex(hex, set);
    return BuildCSText(is(), TypeOf(type), value.get(), place);
  }

 private:
  // A deque does not move its elements when it grows at the end, so bytes lent to earlier values
  // keep their address.
  TextOperands texts_;
};

}  // namespace nexapi
