// FROMBASETEN and TOBASETEN on numbers of hundreds of digits. The expected digits are Python's int(text,
// base) and the repeated division of Python's integers.
#include <string>

#include "mapbuilder/functions.h"
#include "rule_rig.h"

namespace nexapi {
namespace {

using namespace mapbuilder;

Expr FromBaseTen(const Expr& number, const Expr& base) { return Call(Op::FROMBASETEN, number, base); }
Expr ToBaseTen(const Expr& text, const Expr& base) { return Call(Op::TOBASETEN, text, base); }

class LongRadix : public RuleRig {};

TEST_F(LongRadix, AgreesWithPythonsIntegers) {
  const std::string nines(250, '9');
  EXPECT_RULES({
      {FromBaseTen(Decimal(nines), Int(36)),
       "9T3QIDXDKUAPM3OBDDUNW62CR2KMNUDS3232VCYNZ8E3W424GGESB125PDRR6Q95I83MGFE5EC6BOCBDFVOH4TT25I9OY4NTOO1IK"
       "N28ZQPS93BLRDR4UE94VO0MFO12QUBCUR32IZL060SR3SA797GSUPEFOSC1R"},
      {FromBaseTen(Decimal(std::string(100, '1')), Int(7)),
       "13223340433154653664123634131566533463146235144261041244115045164600634636033643661325420243440325123"
       "46423561530025415"},
      {FromBaseTen(Decimal("18446744073709551616"), Int(3)), "11112220022122120101211020120210210211221"},
      {ToBaseTen(Text(std::string(50, 'z')), Int(36)),
       "653318623500070906096690267158057820537143710472954871543071966369497141477375"},
      {ToBaseTen(Text(std::string(200, '1')), Int(2)),
       "1606938044258990275541962092341162602522202993782792835301375"},
      // Back again through both.
      {ToBaseTen(FromBaseTen(Decimal(nines), Int(36)), Int(36)), nines},
  });
}

}  // namespace
}  // namespace nexapi
