#include "validate/card_reader.h"

#include <algorithm>
#include <optional>

#include "build/date_packing.h"
#include "storage/navigation.h"
#include "validate/binary_number.h"
#include "validate/date_item.h"
#include "validate/type_reference.h"

namespace nexapi {
namespace {

constexpr size_t kLongestCharacter = 4;  // bytes, in any set

}  // namespace

void ReadMoreData(IS& is) { is.lpCurDS->ReadMoreData(is.parser.levels.top().dwOffset); }

// White space can go on past the window, which then moves on with it. So can a character that the window's
// end cuts in two. Bytes before the window, where the parser has gone back to, are looked at a window's
// length at a time, however far the data goes on.
void IgnoreWhiteSpace(IS& is, const TypeRec& group) {
  DS& ds = *is.lpCurDS;
  uint32_t& position = is.parser.levels.top().dwOffset;
  const Encoding encoding = is.EncodingOf(group.charset);
  std::optional<uint32_t> stoppedShortAt;
  for (;;) {
    if (position >= ds.window().end() && !ds.endSeen()) ReadMoreData(is);
    const uint32_t end = ds.endSeen() ? ds.dwDataSize : ds.window().end();
    if (position >= end) return;
    const uint32_t length = std::min(end - position, is.storage.windowSize());
    const CardBytes available = is.storage.GetData(ds, position, length);
    ByteView rest = available.bytes;
    if (rest.empty()) return;
    while (const size_t skipped = encoding.WhiteSpaceLength(rest)) {
      position += static_cast<uint32_t>(skipped);
      rest = rest.subspan(skipped);
    }
    if (rest.empty()) continue;
    // Something other than white space, or a character that these bytes end in the middle of.
    const bool atEnd = position + rest.size() >= end;
    if (rest.size() >= kLongestCharacter || stoppedShortAt == position || (atEnd && ds.endSeen())) return;
    stoppedShortAt = position;
    if (atEnd) ReadMoreData(is);
  }
}

}  // namespace nexapi

namespace nexapi {
namespace {

// What the operand of an item says about the item's value.
void DescribeItem(IS& is, const TypeRec& type, Operand& operand) {
  operand.flags.Set(OperandFlag::Value);
  operand.presentation = static_cast<Presentation>(type.syntaxCharset);
  operand.charset = is.map().Resolve(type.charset);
  operand.itemClass = type.presentation;
  if (type.isZoned()) operand.itemClass.Set(ItemClass::Zoned);
  operand.format = type.editString;
  operand.language = type.language;
  operand.bidiAttrs = type.bidiAttrs;
}

// A binary number becomes its value, and a date its record; neither keeps the bytes of the card.
void TakeValue(IS& is, const TypeRec& type, Operand& operand) {
  if (type.isNumber()) {
    operand.flags.Set(OperandFlag::Numeric);
    if (!type.isBinary()) return;
    is.GetDataPtr(operand);
    GetBinaryStuff(is, operand, type.numberKind);
    operand.DropLock();
  } else if (type.isDateTime()) {
    // The digits of a packed or BCD date are read as ASCII text.
    const std::optional<Buffer> digits =
        type.isBinary() ? UnpackBcdDate(is.GetDataPtr(operand), type.fixedSize) : std::nullopt;
    is.values.dt = DT::Blank();
    ValidateDateTime(is, type.editString, digits ? CharSet::ASCII : type.charset,
                     digits ? digits->view() : is.GetDataPtr(operand), nullptr, type.language);
    operand.SetDate(is.values.dt, is.pool);
    operand.format = type.editString;
  }
}

}  // namespace

Value GetTypeData(IS& is, DS& ds, ByteView path) {
  const DIADDR address = GTDDI(is, ds, path);
  return address ? OperandOfItem(is, ds, address) : Value();
}

Value OperandOfItem(IS& is, DS& ds, DIADDR address) {
  TypeId typeId = 0;
  Value operand;
  if (ItemRef item = GethpDI(ds, address); item && !item->isInvalid()) {
    typeId = item->wType;
    operand = is.GetOperand();
    operand->wf = &ds;
    operand->offset = item->dwOffset;
    operand->length = item->dwLength;
  }
  if (!operand) return operand;

  const TypeRec& type = is.type(typeId);
  operand->form = type.isBinary() ? Form::Binary : Form::Text;
  operand->flags = OperandFlag::FromCard;
  operand->diaddr = address;
  if (!type.isItem()) return operand;
  DescribeItem(is, type, *operand);
  TakeValue(is, type, *operand);
  if (type.isRightJustified()) operand->flags.Set(OperandFlag::RightJustified);
  return operand;
}

}  // namespace nexapi
