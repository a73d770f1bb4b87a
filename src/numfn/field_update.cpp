// GETANDSET: puts a new value into an object of an input card, in the card's data file, written as an output
// item of the object's type would be; gives the object with its old content, or with its new one.
//
// The object's field is its bytes, or for a padded item the whole padded width: for a right-justified item
// that width ends where the object ends. The new content is the value without its pads. It fills the field
// when it has the field's length; a shorter one is padded back to it, and a number without pads gets leading
// zeros; anything else fills the field with '#', for no value written can stand there. Everything that holds
// the object's bytes (the card's windows, its actual content, the cached objects of the cards) then sees the
// new ones.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "build/date_value.h"
#include "build/number_layout.h"
#include "build/text_layout.h"
#include "charset/descriptor.h"
#include "functions/rule_functions.h"
#include "storage/navigation.h"
#include "textfn/number_operands.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

constexpr uint32_t kReturnsNewContent = 2;

// How an item fills its field in the card.
struct FieldLayout {
  bool padded = false;
  bool rightJustified = false;
  size_t width = 0;  // of a padded item
  Buffer pad;        // empty without pads
};

// The content of a written item: without the copies of its pad at the end, or at the start when it is
// right-justified.
ByteView WithoutPads(ByteView written, const FieldLayout& layout) {
  if (!layout.padded || layout.pad.empty()) return written;
  const ByteView pad = layout.pad.view();
  if (layout.rightJustified) {
    while (written.size() >= pad.size() && std::ranges::equal(written.first(pad.size()), pad)) {
      written = written.subspan(pad.size());
    }
  } else {
    while (written.size() >= pad.size() && std::ranges::equal(written.last(pad.size()), pad)) {
      written = written.first(written.size() - pad.size());
    }
  }
  return written;
}

// The new bytes of the field, which are its old ones where nothing else goes. A shorter content is padded,
// the copies of the pad beside it; what no whole copy covers keeps its bytes. Content that cannot fill the
// field this way gives the field of `overflow` units, or leaves it as it was when there is no unit.
Buffer NewField(ByteView old, ByteView content, const FieldLayout& layout, ByteView overflow, Buffer field) {
  field.Append(old);
  const MutableBytes bytes(field.data(), field.size());
  if (content.size() == old.size()) {
    CopyBytes(bytes.data(), content);
  } else if (content.size() < old.size() && layout.padded && !layout.pad.empty()) {
    const ByteView pad = layout.pad.view();
    const size_t copies = (old.size() - content.size()) / pad.size();
    const size_t padBytes = copies * pad.size();
    const size_t contentAt = layout.rightJustified ? old.size() - content.size() : 0;
    const size_t padAt = layout.rightJustified ? contentAt - padBytes : content.size();
    CopyBytes(bytes.data() + contentAt, content);
    for (size_t copy = 0; copy < copies; ++copy) CopyBytes(bytes.data() + padAt + copy * pad.size(), pad);
  } else if (!overflow.empty()) {
    for (size_t at = 0; at + overflow.size() <= bytes.size(); at += overflow.size()) {
      CopyBytes(bytes.data() + at, overflow);
    }
  }
  return field;
}

// The number as wide as its object, with zeros in front but behind a leading sign, so that the number still
// reads ("-00007", not "0000-7"); one that is wider stays as it is.
Buffer ZeroFilled(ByteView number, size_t width, ByteView zero, std::initializer_list<ByteView> signs,
                  Buffer out) {
  for (const ByteView sign : signs) {
    if (sign.empty() || !StartsWith(number, sign)) continue;
    out.Append(sign);
    number = Drop(number, sign.size());
    width = width > sign.size() ? width - sign.size() : 0;
    break;
  }
  if (number.size() < width && !zero.empty()) {
    const size_t zeros = (width - number.size()) / zero.size();
    for (size_t i = 0; i < zeros; ++i) out.Append(zero);
  }
  out.Append(number);
  return out;
}

// One character of the set, from its ASCII form: a byte of the class table in the single-byte and multi-byte
// sets, a unit of two bytes in UCS-2, and what the converter makes of it in a set that ICU serves. Empty when
// that converter cannot be had.
std::optional<Buffer> CharacterOf(IS& is, CharSet set, uint8_t ascii, uint8_t classByte,
                                  bool fullWidthInCii) {
  Buffer unit = is.NewBuffer();
  const Encoding encoding = is.EncodingOf(set);
  if (encoding.usesIcu()) {
    if (!ConvertFragment(is.EncodingOf(CharSet::ASCII), encoding, ByteView(&ascii, 1), unit) || unit.empty())
      return std::nullopt;
    return unit;
  }
  const CharSet resolved = encoding.set();
  if (resolved == CharSet::UNICODE) {
    unit.Append(uint8_t{0});
    unit.Append(ascii);
  } else if (resolved == CharSet::UNICODEL) {
    unit.Append(ascii);
    unit.Append(uint8_t{0});
  } else if (resolved == CharSet::CII && fullWidthInCii && DescriptorOf(resolved).langTable) {
    unit.Append(DescriptorOf(resolved).langTable->digits[0]);
  } else {
    unit.Append(classByte);
  }
  return unit;
}

// The bytes that a padded item takes. A width counted in characters takes as many bytes as that many
// characters do where all characters of the set have one size; where they vary, the count stands as it is.
size_t PaddedWidth(const TypeRec& type, const Encoding& encoding) {
  const bool toMinimum = type.padFlags.Has(Pad::ToMinimum);
  if (!type.countsCharacters()) return toMinimum ? type.minSize : type.maxSize;
  const size_t characters = toMinimum ? type.minChars : type.maxSize;
  const size_t bytesEach = encoding.usesIcu() ? 0 : byCharLens(encoding.set());
  return characters * std::max<size_t>(bytesEach, 1);
}

// What the function needs to know of the item type, fixed before the object is read.
struct ItemInfo {
  TypeId type = 0;
  CharSet set = CharSet::NATIVE;
  FieldLayout layout;
  Buffer zero;   // for a character number without pads
  Buffer minus;  // and its signs
  Buffer plus;
  Buffer overflow;  // the unit of '#'; empty in a set that ICU serves
};

std::optional<ItemInfo> InfoOf(IS& is, TypeId typeId) {
  const TypeRec& type = is.type(typeId);
  ItemInfo info{.type = typeId, .set = is.map().Resolve(type.charset)};
  const CSCLASS& chars = DescriptorOf(is.EncodingOf(info.set).set()).classTable;
  std::optional<Buffer> zero = CharacterOf(is, info.set, '0', chars.digits[0], true);
  if (!zero) return std::nullopt;
  if (type.isNumber() && !type.isBinary()) {
    info.zero = std::move(*zero);
    info.minus = CharacterOf(is, info.set, '-', chars.minus, false).value_or(is.NewBuffer());
    info.plus = CharacterOf(is, info.set, '+', chars.plus, false).value_or(is.NewBuffer());
  }
  if (!is.EncodingOf(info.set).usesIcu())
    info.overflow = *CharacterOf(is, info.set, '#', chars.overflow[0], false);

  FieldLayout& layout = info.layout;
  layout.padded = type.isPadded() && (!type.padFlags.Has(Pad::OnlyInFixedGroup) ||
                                      is.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP));
  if (layout.padded) {
    layout.rightJustified = type.isRightJustified();
    layout.width = PaddedWidth(type, is.EncodingOf(info.set));
    layout.pad = is.NewBuffer();
    if (type.padLiteral != 0) {
      is.EncodingOf(info.set).ExpandLiteral(is.Literal(type.padLiteral), Quote::None, layout.pad);
    }
  }
  return info;
}

// The value as an output item of the type writes it, pads included. The value itself stays as it was, and so
// does the run's warning about invalid output.
Buffer WrittenAs(IS& is, const ItemInfo& info, Operand& value) {
  const TypeRec& type = is.type(info.type);
  const uint16_t warning = is.error.wErrorDetail;
  const bool inPadGroup = is.output.MapLS.byBuild.Has(BuildBit::BUILD_PADGROUP);
  Value copy = is.GetOperand();
  copy->CopyFrom(value, is.pool);
  is.values.currentES = {};
  Buffer written = is.NewBuffer();
  if (type.isNumber()) {
    written = std::move(BuildANumberObject(is, type, *copy, {.inPadGroup = inPadGroup}).bytes);
  } else if (type.isDateTime()) {
    const DateBuild date = BuildADTObject(is, type, *copy, DateTarget::Item, written);
    if (!date.read) written.Clear();
  } else {
    written = std::move(BuildCSText(is, type, copy.get(), {.inPadGroup = inPadGroup}).bytes);
  }
  is.error.wErrorDetail = warning;
  return written;
}

// Where the object's field lies in its card; none when it would begin before the card.
struct FieldPlace {
  uint32_t start = 0;
  uint32_t length = 0;
};

std::optional<FieldPlace> PlaceOf(const Operand& object, const FieldLayout& layout, ByteView data,
                                  bool wholeCard) {
  if (!layout.padded || layout.width <= object.length) return FieldPlace{object.offset, object.length};
  const uint32_t width = static_cast<uint32_t>(layout.width);
  if (!layout.rightJustified) return FieldPlace{object.offset, width};
  // A card that begins with its pad is all of its field.
  if (wholeCard && !layout.pad.empty() && data.size() >= layout.pad.size() &&
      std::ranges::equal(data.first(layout.pad.size()), layout.pad.view())) {
    return FieldPlace{object.offset, width};
  }
  const uint64_t end = uint64_t{object.offset} + object.length;
  if (end < width) return std::nullopt;
  return FieldPlace{static_cast<uint32_t>(end - width), width};
}

// n, as a binary integer taken modulo 65536, is 2.
bool AsksForNewContent(IS& is, Value n) {
  if (n.IsNone()) return false;
  MakeOperandBinary(is, *n, BinaryWanted::Integer);
  if (n->isNone() || n->form != Flags<Form>(Form::Binary)) return false;
  const uint32_t magnitude = n->magnitude();
  return ((n->isNegative() ? 0u - magnitude : magnitude) & 0xFFFF) == kReturnsNewContent;
}

// Gives the cached objects of the cards that stand on the same data item the new content.
void UpdateCardObjects(IS& is, const Operand& object, ByteView content, uint32_t offset) {
  for (Card& card : is.lpCards) {
    Operand* cached = card.wOperand.get();
    if (!cached || cached == &object || cached->wf != object.wf || cached->diaddr != object.diaddr) continue;
    cached->Own(is.NewBuffer(content));
    cached->form = Form::Text;
    cached->offset = offset;
  }
}

// The new content: the value as written, without its pads, and as wide as the object when it is a number
// without pads.
Buffer NewContent(IS& is, const ItemInfo& info, ByteView written, uint32_t objectLength) {
  const ByteView content = WithoutPads(written, info.layout);
  const TypeRec& type = is.type(info.type);
  if (type.isNumber() && !type.isBinary() && !info.layout.padded && content.size() < objectLength) {
    return ZeroFilled(content, objectLength, info.zero.view(), {info.minus.view(), info.plus.view()},
                      is.NewBuffer());
  }
  return is.NewBuffer(content);
}

// The data item follows the new content. Content held apart is replaced, and a right-justified one that grows
// moves the front of the item's extent back. Otherwise a padded item's extent, which leaves its pads out,
// becomes where the content now stands in the field, so that later reads of the card give it without pads
// and whole. Returns where the object's data now begin.
uint32_t UpdateDataItem(DS& ds, const Operand& object, const ItemInfo& info, const FieldPlace& place,
                        ByteView content, bool namesCard) {
  ItemRef item = object.diaddr ? GethpDI(ds, object.diaddr) : ItemRef();
  if (!item || !info.layout.padded || namesCard || content.size() > place.length) {
    if (item && item->hasActualContent()) ds.actualContent.Replace(object.diaddr, content);
    return object.offset;
  }
  const uint32_t length = static_cast<uint32_t>(content.size());
  if (item->hasActualContent()) {
    ds.actualContent.Replace(object.diaddr, content);
    if (!info.layout.rightJustified || length <= object.length) return object.offset;
    DI& edited = item.Edit();
    edited.dwLength += length - object.length;
    edited.dwOffset -= length - object.length;
    return edited.dwOffset;
  }
  // A field of '#' keeps the extent that it had.
  if (length != place.length && info.layout.pad.empty()) return object.offset;
  DI& edited = item.Edit();
  edited.dwOffset = info.layout.rightJustified ? place.start + place.length - length : place.start;
  edited.dwLength = length;
  return edited.dwOffset;
}

// Writes the field, as far as the card goes, to the host and into every window that holds it.
void WriteField(IS& is, DS& ds, const ItemInfo& info, const FieldPlace& place, ByteView content) {
  const uint32_t size = ds.FindDataSize();
  const uint32_t length = place.start >= size ? 0 : std::min(place.length, size - place.start);
  if (length == 0) return;
  const CardBytes old = is.storage.GetData(ds, place.start, length);
  const Buffer field = NewField(old.bytes, content, info.layout, info.overflow.view(), is.NewBuffer());
  is.storage.Overwrite(ds, place.start, field.view());
}

}  // namespace

Value GetAndSet(Arguments& args) {
  IS& is = args.is;
  const RuleNode first = args.Peek();
  if (first.opcode() != Opcode::TYPE_NAME) return is.NewNone();
  const ByteView path = first.payload();
  const bool namesCard = path.size() == 2 && is.isBuilding();
  const std::optional<ItemInfo> info = InfoOf(is, TypeOfPath(is, path));
  if (!info) return is.NewNone();

  Value object = args.Next();
  if (object.IsNone())
    return object->isNone() || !object->hasData() ? None(std::move(object)) : std::move(object);
  // Only an object with bytes in an input card can be set; any other counts as empty.
  DS* ds = object->wf;
  if (!ds || ds->byFlags.Has(DSFlag::Output) || !ds->hData().isOpen()) return None(std::move(object));
  Value value = args.Next();
  const bool returnsNew = AsksForNewContent(is, args.Next());

  // A number from a card may hold its value as digits already: its bytes are had from the card again.
  const CardBytes current = is.storage.GetDataPtr(*ds, object->diaddr, object->offset, object->length);
  const std::optional<FieldPlace> place = PlaceOf(*object, info->layout, current.bytes, namesCard);
  if (!place) return None(std::move(object));
  Buffer previous = is.NewBuffer(current.bytes);
  const Buffer content = NewContent(is, *info, WrittenAs(is, *info, *value).view(), object->length);

  const uint32_t offset = UpdateDataItem(*ds, *object, *info, *place, content.view(), namesCard);
  WriteField(is, *ds, *info, *place, content.view());
  UpdateCardObjects(is, *object, content.view(), offset);

  object->Own(returnsNew ? is.NewBuffer(content.view()) : std::move(previous));
  object->form = Form::Text;
  if (returnsNew) object->offset = offset;
  object->literal = {};
  return object;
}

}  // namespace nexapi
