#include "external/xml_type_names.h"

#include <algorithm>
#include <optional>

#include "base/endian.h"
#include "unicode/utf16_text.h"

namespace nexapi {
namespace {

// The three fields of an entry of element information: each a byte count, high byte first, and the bytes.
struct ElementFields {
  ByteView name;
  ByteView uri;
  ByteView xsdType;
};

std::optional<ElementFields> ElementInfoOf(const IS& is, const TypeRec& type) {
  if (!(type.docType & 0x100) || type.elementInfo == 0) return std::nullopt;
  ByteView entry = is.map().elementInfo.Entry(type.elementInfo);
  const auto field = [&entry]() -> ByteView {
    if (entry.size() < 2) return {};
    const size_t count = std::min<size_t>(LoadBE16(entry.data()), entry.size() - 2);
    const ByteView bytes = entry.subspan(2, count);
    entry = entry.subspan(2 + count);
    return bytes;
  };
  ElementFields fields;
  fields.name = field();
  fields.uri = field();
  fields.xsdType = field();
  return fields;
}

// The UTF-16 units of a big-endian text, which may lie at any address.
std::u16string DecodeUtf16BE(ByteView bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(LoadBE16(&bytes[2 * i]));
  return units;
}

std::optional<uint32_t> AsciiDigit(char16_t unit) {
  if (unit < u'0' || unit > u'9') return std::nullopt;
  return static_cast<uint32_t>(unit - u'0');
}

void DropTrailingZeros(std::string& text) {
  while (!text.empty() && text.back() == '\0') text.pop_back();
}

// The type's name from the type tree, without its padding.
std::string TypeNameOf(const IS& is, const TypeRec& type) {
  std::string name(AsText(is.map().typeNames.Entry(type.nameId)));
  DropTrailingZeros(name);
  return name;
}

// The component record of the group that is of this type.
const COMP* ComponentOfType(const IS& is, const TypeRec& group, TypeId type) {
  for (const COMP& comp : is.ComponentsOf(group)) {
    if (comp.type == type) return &comp;
  }
  return nullptr;
}

}  // namespace

std::string GetKnownTypeName(IS& is, TypeId id) {
  if (id == 0) return {};
  const TypeRec& type = is.type(id);
  std::string name;
  if (const std::optional<ElementFields> element = ElementInfoOf(is, type)) {
    Buffer converted = is.NewBuffer();
    const Encoding target = is.EncodingOf(is.map().Resolve(type.charset)).WithoutMark();
    // The name's own UTF-16 bytes would be another text, cut short at its first zero byte.
    if (!target.FromUtf16(DecodeUtf16BE(element->name), converted)) return {};
    name.assign(AsText(converted.view()));
  } else {
    name = TypeNameOf(is, type);
  }
  DropTrailingZeros(name);
  return name;
}

uint32_t GetXSDDataType(IS& is, TypeId id) {
  const std::optional<ElementFields> element = ElementInfoOf(is, is.type(id));
  if (!element) return 0;
  const std::u16string units = DecodeUtf16BE(element->xsdType);
  if (units.empty()) return 0;
  const std::optional<uint32_t> first = AsciiDigit(units[0]);
  if (!first) return 0;
  if (units.size() > 1) {
    if (const std::optional<uint32_t> second = AsciiDigit(units[1])) return *first * 10 + *second;
  }
  return *first;
}

std::string GetBuiltTypeName(IS& is, TypeId item, TypeId groupId) {
  const TypeRec& group = is.type(groupId);
  std::string name;
  TypeId start = item;
  const COMP* comp = ComponentOfType(is, group, item);
  if (!comp) {
    // The partitions below the group's component, innermost first.
    TypeId ancestor = item;
    std::vector<TypeId> partitions;
    for (;;) {
      partitions.push_back(ancestor);
      const TypeId parent = is.type(ancestor).parent;
      if (parent == 0 || parent == ancestor) {
        ancestor = 0;
        break;
      }
      ancestor = parent;
      if ((comp = ComponentOfType(is, group, ancestor))) break;
    }
    if (!comp) partitions.assign(1, item);
    for (const TypeId partition : partitions) {
      const TypeRec& type = is.type(partition);
      if (type.nameId == 1) break;
      name += TypeNameOf(is, type);
      name += "&lt;&gt;";
    }
    if (!comp) {
      if (is.lpComps.empty()) return name.ends_with(';') ? name.substr(0, name.size() - 8) : name;
      comp = &is.lpComps.front();
    }
    start = ancestor != 0 ? ancestor : item;
  }
  const uint32_t levels = uint32_t{comp->byNameDepth} + 1;
  TypeId at = start;
  for (uint32_t i = 0; i < levels && at != 0; ++i) {
    const TypeRec& type = is.type(at);
    if (type.nameId == 1) break;
    name += TypeNameOf(is, type);
    name += ' ';
    if (type.parent == at) break;
    at = type.parent;
  }
  if (name.ends_with(';')) {
    name.resize(name.size() - 8);
  } else if (name.ends_with(' ')) {
    name.pop_back();
  }
  return name;
}

}  // namespace nexapi
