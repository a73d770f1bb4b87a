// An instance of a map whose number items a test lays out, with values made from decimal texts.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "build/layout_rig.h"
#include "build/number_layout.h"
#include "runtime/instance.h"
#include "value/hex.h"

namespace nexapi {

using namespace mapbuilder;

class NumberRig : public LayoutRig {
 protected:
  Value Decimal(std::string_view text) {
    Value operand = is().GetOperand();
    operand->mp = MPConvertString(text);
    operand->BecomeMP();
    return operand;
  }
  NumberLayout Lay(const TypeRec& type, std::string_view decimal, const NumberPlace& place = {}) {
    Value value = Decimal(decimal);
    return BuildANumberObject(is(), type, *value, place);
  }
  NumberLayout Lay(Type type, std::string_view decimal) { return Lay(TypeOf(type), decimal); }

  static std::string Text(const MP& value) {
    Buffer text;
    value.AppendText(text);
    return Bytes(text);
  }
};

}  // namespace nexapi
