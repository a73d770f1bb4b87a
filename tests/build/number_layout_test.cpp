/*
 * Lays numbers out as the bytes of binary, float, packed, BCD and zoned items and compares both
 * the bytes and the validity flag with fixed expectations. A test first makes its items in the
 * map, then calls Start, since the instance and the type records that the helpers look up exist
 * from then on. Lay turns a decimal text into an operand and passes it to BuildANumberObject;
 * tests that need another kind of operand fill one by hand and call the builder themselves. A
 * round-trip test hands the bytes on to the input readers, so writer and readers must agree on
 * signs, places and character width.
 */
#include "build/number_layout.h"

#include <cmath>
#include <string>
#include <vector>

#include "build/number_rig.h"
#include "textfn/number_operands.h"

namespace nexapi {
namespace {

// The hex is in upper case with a space between bytes. Bytes and flag are separate expectations
// because a layout that is not valid still has definite bytes.
struct BytesCase {
  Type type;
  std::string value;
  std::string hex;
  bool valid;
};

class NumberLayoutTest : public NumberRig {
 protected:
  // A mismatch does not stop the loop, so one run reports each failing case, named by its value
  // and type number. Call it after Start.
  void ExpectBytes(const std::vector<BytesCase>& cases) {
    for (const BytesCase& c : cases) {
      SCOPED_TRACE(c.value + " as " + std::to_string(c.type.number()));
      const NumberLayout layout = Lay(c.type, c.value);
      EXPECT_EQ(HexOf(layout.bytes), c.hex);
      EXPECT_EQ(layout.valid, c.valid);
    }
  }
  // Reads the bytes back as the item's data, as input does.
  std::string ReadBack(Type type, const Buffer& bytes, void (*read)(IS&, Operand&)) {
    const TypeRec& item = TypeOf(type);
    Value operand = is().GetOperand();
    // The operand takes over the buffer it is given, while the bytes belong to the caller and are
    // const, so it gets a copy of its own.
    Buffer copy = is().NewBuffer(bytes.view());
    operand->Own(std::move(copy));
    operand->form = item.isBinary() ? Form::Binary : Form::Text;
    operand->flags.Set(OperandFlag::Value);
    operand->charset = item.charset;
    if (item.isBinary()) {
      // Whatever is binary but not packed is labelled BCD, so this helper suits packed, BCD and
      // zoned items, not binary integers or floats.
      operand->presentation =
          item.binaryKind() == BinaryKind::Packed ? Presentation::Packed : Presentation::BCD;
    }
    // The reader converts the operand in place. If it leaves no number there, the text returned
    // matches no expected value and the comparison fails.
    read(is(), *operand);
    if (!operand->isMP()) return "not a number";
    // The bytes carry digits but no decimal point, so the places come from the item. With two
    // places, 1.5 is stored as the digits 150; setting the places gives 1.50, and the result after
    // normalising is 1.5.
    operand->mp.SetImpliedPlaces(item.digitLimits.minPlaces);
    operand->mp.Normalise();
    return Text(operand->mp);
  }
};

// The expected bytes are those of Python's struct.pack.
TEST_F(NumberLayoutTest, BinaryIntegersHoldTheirTrueValueOrAreInvalid) {
  const Type signed1 = map.IntegerItem("S1", 1);
  const Type unsigned2 = map.IntegerItem("U2", 2).Unsigned();
  const Type signed2 = map.IntegerItem("S2", 2);
  const Type little2 = map.IntegerItem("L2", 2, ByteOrder::Little);
  const Type little4 = map.IntegerItem("L4", 4, ByteOrder::Little);
  const Type three = map.IntegerItem("S3", 3, ByteOrder::Little);
  const Type eight = map.IntegerItem("S8", 8, ByteOrder::Little);
  Start();
  // One signed byte accepts -128 to 255: 255 shares FF with -1, while -129 and 256 are out of
  // range and leave their low-order byte. Halves round away from zero, so 12.5 gives 13 (0D) and
  // -12.5 gives -13 (F3). An unsigned item takes the magnitude, so -5 becomes 5 and stays valid.
  // 70000 less 65536 is 4464, hex 1170, hence 70 11 in little-endian order.
  ExpectBytes({
      {signed1, "-1", "FF", true},
      {signed1, "255", "FF", true},
      {signed1, "-128", "80", true},
      {signed1, "-129", "7F", false},
      {signed1, "-256", "00", false},
      {signed1, "256", "00", false},
      {signed1, "12.5", "0D", true},
      {signed1, "-12.5", "F3", true},
      {unsigned2, "-5", "00 05", true},
      {signed2, "-5", "FF FB", true},
      {signed2, "-32768", "80 00", true},
      {little2, "65535", "FF FF", true},
      {little2, "70000", "70 11", false},
      {little4, "5000000000", "00 F2 05 2A", false},
      {three, "-2", "FE FF FF", true},
      {eight, "-1", "FF FF FF FF FF FF FF FF", true},
      // Beyond any word the low-order bytes are still those of the true value: (v % 2**64).to_bytes(8).
      {eight, "100000000000000000001", "01 00 10 63 2D 5E C7 6B", false},
      {eight, "-10000000000000000000000007", "F9 FF FF B5 B7 FE EB E9", false},
      {eight, "1" + std::string(36, '0') + "0005", "05 00 00 00 00 61 F5 B9", false},
  });
}

// Values that come as binary integers or doubles keep that form; the expected bytes are struct.pack's.
TEST_F(NumberLayoutTest, BinaryAndFloatOperandsAreWrittenFromTheirOwnForm) {
  const Type integer = map.IntegerItem("I", 2);
  const Type single = map.FloatItem("F", 4);
  Start();
  // Fills the operand directly, because Lay would turn every value into a decimal number first and
  // the double and integer paths would go untested.
  const auto lay = [&](Type type, auto set) {
    Value value = is().GetOperand();
    set(*value);
    return BuildANumberObject(is(), TypeOf(type), *value);
  };
  // A double loses its fraction instead of being rounded: -7.9 gives -7 (FF F9), where rounding
  // would give -8 (FF F8).
  NumberLayout layout = lay(integer, [](Operand& v) { v.SetDouble(-7.9); });
  EXPECT_EQ(HexOf(layout.bytes), "FF F9");
  EXPECT_TRUE(layout.valid);
  // The second argument makes the integer negative: the bytes are those of -5.0, C0A00000 in
  // little-endian order.
  layout = lay(single, [](Operand& v) { v.SetInteger(5, true); });
  EXPECT_EQ(HexOf(layout.bytes), "00 00 A0 C0");
  EXPECT_TRUE(layout.valid);
  // NaN has no integer value, so the item is filled with zeros and the flag is what tells it from
  // a real zero.
  layout = lay(integer, [](Operand& v) { v.SetDouble(std::nan("")); });
  EXPECT_EQ(HexOf(layout.bytes), "00 00");
  EXPECT_FALSE(layout.valid);
  layout = lay(integer, [](Operand& v) { v.SetDouble(1e300); });
  EXPECT_FALSE(layout.valid);
}

TEST_F(NumberLayoutTest, ErrorValuesAndOddFloatSizesAreNeverValid) {
  const Type integer = map.IntegerItem("I", 2);
  const Type odd = map.FloatItem("F6", 6);
  const Type packed = map.PackedItem("P", 2);
  Start();
  Value overflowed = is().GetOperand();
  overflowed->mp = MP::Overflowed();
  overflowed->BecomeMP();
  EXPECT_FALSE(BuildANumberObject(is(), TypeOf(integer), *overflowed).valid);
  // The bytes of an error value are those of a packed plus zero, so a caller has to look at the
  // flag to tell the two apart.
  const NumberLayout packedError = BuildANumberObject(is(), TypeOf(packed), *overflowed);
  EXPECT_EQ(HexOf(packedError.bytes), "00 0C");
  EXPECT_FALSE(packedError.valid);
  // Six bytes is no IEEE size here; the layout still has the item's full length, all zeros.
  const NumberLayout layout = Lay(odd, "1.5");
  EXPECT_EQ(HexOf(layout.bytes), "00 00 00 00 00 00");
  EXPECT_FALSE(layout.valid);
}

// Little-endian whatever the order bits say; a 10-byte item has the double first, then zeros.
TEST_F(NumberLayoutTest, FloatsAreIeeeInTheEngineOrder) {
  const Type single = map.FloatItem("F4", 4);
  const Type real = map.FloatItem("F8", 8);
  const Type extended = map.FloatItem("F10", 10);
  Start();
  // Valid does not mean exact: -0.1 has no finite binary form and is stored as the nearest single
  // or double, yet it counts as valid.
  ExpectBytes({
      {single, "1.5", "00 00 C0 3F", true},
      {single, "-0.1", "CD CC CC BD", true},
      {real, "-0.1", "9A 99 99 99 99 99 B9 BF", true},
      {extended, "1234.5", "00 00 00 00 00 4A 93 40 00 00", true},
  });
}

// The expected bytes are those that GnuCOBOL writes for S9(5), S9(3)V99 and 9(4) COMP-3 and DISPLAY items
// (with EBCDIC-style sign overpunches) when the values are computed into them ROUNDED.
TEST_F(NumberLayoutTest, PackedAndZonedAgreeWithCobol) {
  // Three packed bytes hold five digits and a sign nibble; a zoned item of size five holds five
  // digits, with the sign merged into the last one.
  const Type p1 = map.PackedItem("P1", 3);
  const Type p2 = map.PackedItem("P2", 3, 2);
  const Type p3 = map.PackedItem("P3", 3).Unsigned();
  const Type z1 = map.ZonedItem("Z1", 5);
  const Type z2 = map.ZonedItem("Z2", 5, 2);
  const Type z3 = map.ZonedItem("Z3", 4).Unsigned();
  Start();
  struct Row {
    std::string value, p1, p2, p3, z1, z2, z3;
  };
  // In the zoned columns { and } are a last digit 0 with plus and minus, C is +3 and L is -3.
  // 99.995 carries over to 100.00 at two places. -0.01 rounds to zero in an item without places
  // and then loses its minus sign, while with two places it stays -1 hundredth (1D, J). The
  // unsigned items drop the sign and end in F or a plain digit.
  const std::vector<Row> rows = {
      {"0", "00 00 0C", "00 00 0C", "00 00 0F", "0000{", "0000{", "0000"},
      {"123", "00 12 3C", "12 30 0C", "00 12 3F", "0012C", "1230{", "0123"},
      {"-123", "00 12 3D", "12 30 0D", "00 12 3F", "0012L", "1230}", "0123"},
      {"12.5", "00 01 3C", "01 25 0C", "00 01 3F", "0001C", "0125{", "0013"},
      {"-120", "00 12 0D", "12 00 0D", "00 12 0F", "0012}", "1200}", "0120"},
      {"99.995", "00 10 0C", "10 00 0C", "00 10 0F", "0010{", "1000{", "0100"},
      {"-0.01", "00 00 0C", "00 00 1D", "00 00 0F", "0000{", "0000J", "0000"},
      {"432.1", "00 43 2C", "43 21 0C", "00 43 2F", "0043B", "4321{", "0432"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(HexOf(Lay(p1, row.value).bytes), row.p1);
    EXPECT_EQ(HexOf(Lay(p2, row.value).bytes), row.p2);
    EXPECT_EQ(HexOf(Lay(p3, row.value).bytes), row.p3);
    EXPECT_EQ(Bytes(Lay(z1, row.value).bytes), row.z1);
    EXPECT_EQ(Bytes(Lay(z2, row.value).bytes), row.z2);
    EXPECT_EQ(Bytes(Lay(z3, row.value).bytes), row.z3);
  }
}

// C for zero and above with the plus bit, D below zero with the minus bit, F for whatever has no bit.
TEST_F(NumberLayoutTest, PackedSignNibblesFollowThePresentationBits) {
  const Type packed = map.PackedItem("P", 3);
  Start();
  struct Row {
    bool plus, minus;
    std::string positive, negative;
  };
  const std::vector<Row> rows = {
      {true, true, "00 12 3C", "00 12 3D"},
      {true, false, "00 12 3C", "00 12 3F"},
      {false, true, "00 12 3F", "00 12 3D"},
      {false, false, "00 12 3F", "00 12 3F"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.plus) + std::to_string(row.minus));
    // A copy of the record, so that changing its bits leaves the instance's type alone and each
    // row starts from the same state.
    TypeRec type = TypeOf(packed);
    type.presentation.Assign(ItemClass::PackedPlusSign, row.plus);
    type.presentation.Assign(ItemClass::PackedMinusSign, row.minus);
    EXPECT_EQ(HexOf(Lay(type, "123").bytes), row.positive);
    EXPECT_EQ(HexOf(Lay(type, "-123").bytes), row.negative);
    // Zero takes the sign nibble of positive values, so its expectation follows from the row's
    // positive column.
    EXPECT_EQ(HexOf(Lay(type, "0").bytes), row.positive == "00 12 3C" ? "00 00 0C" : "00 00 0F");
  }
}

// Whatever is written as valid reads back, through the readers of input data, as the value rounded to the
// places of the item.
TEST_F(NumberLayoutTest, PackedBcdAndZonedReadBackToTheirValue) {
  const Type packed = map.PackedItem("P", 4, 2);
  const Type bcd = map.BcdItem("B", 4, 2);
  const Type zoned = map.ZonedItem("Z", 7, 2);
  const Type ebcdic = map.ZonedItem("ZE", 7, 2).In(Charset::Ebcdic);
  // With PadCountsCharacters the size 7 counts characters, two bytes each; without it the size
  // counts bytes.
  const Type wide = map.ZonedItem("ZU", 7, 2).In(Charset::Ucs2Le).PadCountsCharacters();
  const Type icu = map.ZonedItem("ZI", 7, 2).In(Charset::IcuUtf16Be).PadCountsCharacters();
  // Fourteen bytes: seven characters.
  const Type wideBytes = map.ZonedItem("ZB", 14, 2).In(Charset::Ucs2Be);
  Start();
  // 12345.678 rounds to seven digits, which fill the packed and zoned items completely. -0.004
  // rounds to zero and must come back without a sign.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"0", "0"},      {"1.5", "1.5"}, {"-1.5", "-1.5"}, {"12345.678", "12345.68"},
      {"-0.004", "0"}, {"0.05", ".05"}};
  for (const auto& [value, expected] : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(ReadBack(packed, Lay(packed, value).bytes, UnPack), expected);
    EXPECT_EQ(ReadBack(zoned, Lay(zoned, value).bytes, ZonedToMP), expected);
    EXPECT_EQ(ReadBack(ebcdic, Lay(ebcdic, value).bytes, ZonedToMP), expected);
    EXPECT_EQ(ReadBack(wide, Lay(wide, value).bytes, ZonedToMP), expected);
    EXPECT_EQ(ReadBack(icu, Lay(icu, value).bytes, ZonedToMP), expected);
    EXPECT_EQ(ReadBack(wideBytes, Lay(wideBytes, value).bytes, ZonedToMP), expected);
    // The BCD layout has no sign, so a negative value reads back as its magnitude.
    const std::string magnitude = expected[0] == '-' ? expected.substr(1) : expected;
    EXPECT_EQ(ReadBack(bcd, Lay(bcd, value).bytes, BCDToMP), magnitude);
  }
}

TEST_F(NumberLayoutTest, DigitsThatDoNotFitAreMarkedAndInvalid) {
  // Two packed bytes hold three digits and a sign, two BCD bytes four digits. A number that is too
  // long is replaced as a whole by # (hex 23), sign nibble included, instead of being cut to
  // digits that look plausible. Losing the minus sign in BCD does not make the layout invalid.
  const Type packed = map.PackedItem("P", 2);
  const Type bcd = map.BcdItem("B", 2);
  const Type zoned = map.ZonedItem("Z", 4).Digits(0, 4);
  const Type wide = map.ZonedItem("ZU", 4).Digits(0, 4).In(Charset::Ucs2Be).PadCountsCharacters();
  // Sizes in bytes: five hold two marks and a zero byte, six hold three characters.
  const Type fiveBytes = map.ZonedItem("Z5", 5).In(Charset::Ucs2Le);
  const Type sixBytes = map.ZonedItem("Z6", 6).In(Charset::Ucs2Le);
  Start();
  ExpectBytes({
      {packed, "999", "99 9C", true},
      {packed, "1234", "23 23", false},
      {bcd, "1234", "12 34", true},
      {bcd, "-123", "01 23", true},
      {bcd, "12345", "23 23", false},
  });
  const NumberLayout zonedLayout = Lay(zoned, "12345");
  EXPECT_EQ(Bytes(zonedLayout.bytes), "####");
  EXPECT_FALSE(zonedLayout.valid);
  // The marks are written as characters of the item's set, two bytes each here. In the next check
  // the last character, 4B, is K: the digit 2 with a minus sign.
  EXPECT_EQ(HexOf(Lay(wide, "12345").bytes), "00 23 00 23 00 23 00 23");
  EXPECT_EQ(HexOf(Lay(wide, "-12").bytes), "00 30 00 30 00 31 00 4B");
  // Five bytes have room for two whole characters, so three digits do not fit; the odd byte left
  // over is zero.
  const NumberLayout fiveLayout = Lay(fiveBytes, "123");
  EXPECT_EQ(HexOf(fiveLayout.bytes), "23 00 23 00 00");
  EXPECT_FALSE(fiveLayout.valid);
  const NumberLayout sixLayout = Lay(sixBytes, "-12");
  EXPECT_EQ(HexOf(sixLayout.bytes), "30 00 31 00 4B 00");
  EXPECT_TRUE(sixLayout.valid);
  EXPECT_EQ(HexOf(Lay(sixBytes, "1234").bytes), "23 00 23 00 23 00");
}

// A value with places that the item does not have is rounded to its places, not read as more digits.
TEST_F(NumberLayoutTest, PlacesBeyondTheItemsAreRoundedAway) {
  const Type packed = map.PackedItem("P", 3);
  const Type zoned = map.ZonedItem("Z", 3).Unsigned();
  const Type zonedPlaces = map.ZonedItem("ZP", 3, 2).Unsigned();
  Start();
  // Taking the digits as they stand would store 125 (00 12 5C); rounding to no places gives 13.
  // With two places 1.5 is filled up to 150 instead.
  EXPECT_EQ(HexOf(Lay(packed, "12.5").bytes), "00 01 3C");
  EXPECT_EQ(Bytes(Lay(zoned, "12.5").bytes), "013");
  EXPECT_EQ(Bytes(Lay(zonedPlaces, "1.5").bytes), "150");
}

// Zero is written as one digit and the item's places, whatever digits and places its value came with, as
// the zero that input reads from an item of all zeros has.
TEST_F(NumberLayoutTest, ZeroWithPlacesOfItsOwnIsAZonedZero) {
  const Type zoned = map.ZonedItem("Z", 5, 2).IntegerDigits(0, 3);
  const Type bare = map.ZonedItem("ZB", 0, 2).Unsigned();
  Start();
  Value zero = is().GetOperand();
  // Built by hand as 000.00, a zero with more digits than it needs, instead of being converted
  // from text.
  MP digits;
  digits.Clear();
  for (int i = 0; i < 3; ++i) digits.AppendDigit(0);
  digits.AppendPlace(0);
  digits.AppendPlace(0);
  digits.SetFlags(MPFlag::Zero);
  zero->mp = digits;
  zero->BecomeMP();
  const NumberLayout layout = BuildANumberObject(is(), TypeOf(zoned), *zero);
  EXPECT_EQ(Bytes(layout.bytes), "0000{");
  EXPECT_TRUE(layout.valid);
  // This item has size 0 and so nothing to pad to: one digit and two places make 000, although the
  // value came with five digits.
  EXPECT_EQ(Bytes(BuildANumberObject(is(), TypeOf(bare), *zero).bytes), "000");
}

TEST_F(NumberLayoutTest, ATypeZeroBuildBecomesTheOperandsText) {
  // No item is made, but the instance must exist before is() can be used; Start adds an output of
  // its own to the map.
  Start();
  TypeRec scratch;
  scratch.charset = CharSet::ASCII;
  is().values.currentES = FConstantES.bytes();
  Value value = Decimal("-12.5");
  NumberLayout layout = BuildANumberObject(is(), scratch, *value);
  // Consumes the layout and turns the operand from a number into text, so the build from its
  // number has to come first.
  StoreAsText(*value, std::move(layout));
  EXPECT_TRUE(value->isText());
  EXPECT_FALSE(value->isMP());
  // The text has a leading minus and a written decimal point, unlike the items above, where the
  // sign is merged into a digit and the point is implied.
  EXPECT_EQ(std::string(AsText(value->bytes())), "-12.5");
}

}  // namespace
}  // namespace nexapi
