/*
 * Writes a fixed-size record for each type of the model, along with the offset of its build
 * program. The links between partitions are worked out for the whole model first, since a record
 * needs its neighbours in the tree. A writer then fills one zeroed record field by field at fixed
 * offsets, while names, literals, restrictions, rules and components go to other sections of the
 * image and leave only their numbers in the record.
 */
#include "mapbuilder/image.h"
#include "mapbuilder/program_generator.h"

namespace mapbuilder {
namespace {

// Shares a word with the document type and marks that the record's word at 74 holds the number of
// an element info.
constexpr unsigned kHasElementInfo = 0x100;

// A type's place in the type tree.
struct Kin {
  Type parent;
  Type nextPartition;
};

// Turns the partition lists into a chain: if type 5 has the partitions 7 and 9, then 7 gets 9 as
// its next one and 9 keeps 0, the end. The record of 5 itself holds only the count 2 and the first
// partition, 7.
std::vector<Kin> FindKin(const Model& model) {
  std::vector<Kin> kin;
  // Every type needs its entry before the chains are built, as a partition may have a higher
  // number than its owner.
  for (const TypeModel& type : model.types) kin.push_back({type.parent});
  for (size_t number = 0; number < model.types.size(); ++number) {
    const std::vector<Type>& partitions = model.types[number].partitions;
    for (size_t i = 0; i < partitions.size(); ++i) {
      Kin& partition = kin.at(partitions[i].number());
      // A parent given by the type itself wins; the owner of the partition only fills a gap.
      if (!partition.parent) partition.parent = Type(static_cast<uint16_t>(number));
      if (i + 1 < partitions.size()) partition.nextPartition = partitions[i + 1];
    }
  }
  return kin;
}

unsigned SyntaxFlags(const Syntax& syntax) {
  // The charset's number takes the bits from 0x10 up, above the three flags: Ucs2Be, number 3,
  // gives 0x30.
  return BitIf(bool{syntax.item}, 0x01) | BitIf(syntax.usesLastValue, 0x02) |
         BitIf(syntax.ignoresCase, 0x04) | static_cast<unsigned>(syntax.charset) << 4;
}

unsigned PresentationFlags(const ItemModel& item) {
  constexpr unsigned kSignsCAndD = 0x30;
  switch (item.presentation) {
    case Presentation::Number:
      return 0x01 | BitIf(item.storage == Storage::Packed && item.isSigned, kSignsCAndD);
    case Presentation::Text:
      return 0x02;
    case Presentation::Date:
      return 0x04;
    case Presentation::Syntax:
      return 0x02 | 0x08;  // text whose value also serves as syntax
  }
  return 0;
}

unsigned NumberKind(const ItemModel& item) {
  // The two lowest bits hold a number, not flags: 0 to 3 for the storage, where Zoned leaves 0 and
  // has its own bit 0x08. A signed, little-endian Packed item gives 0x02 + 0x10 + 0x40 = 0x52.
  return BitIf(item.storage == Storage::Float, 1) | BitIf(item.storage == Storage::Packed, 2) |
         BitIf(item.storage == Storage::Bcd, 3) | BitIf(item.padding.outsideContent, 0x04) |
         BitIf(item.storage == Storage::Zoned, 0x08) | BitIf(item.isSigned, 0x10) |
         BitIf(item.membersIgnoreCase, 0x20) | BitIf(item.order == ByteOrder::Little, 0x40) |
         BitIf(item.order == ByteOrder::Big, 0x80);
}

unsigned PadFlags(const Padding& padding) {
  return BitIf(padding.on, 0x01) | BitIf(padding.leading, 0x02) | BitIf(padding.beforeSign, 0x04) |
         BitIf(padding.onlyInFixedGroups, 0x08) | BitIf(padding.toMinimum, 0x20) | padding.minimumVariant;
}

unsigned RestrictionFlags(const Restriction& restriction) {
  using Kind = Restriction::Kind;
  const auto kind = restriction.kind;
  // A translation sets both 0x02 and 0x10, so it gives 0x12 whatever `excludes` says. Members sets
  // no bit of its own here; FlagsA marks it.
  return BitIf(kind == Kind::Ranges, 0x01) |
         BitIf(kind == Kind::Characters || kind == Kind::Pattern || kind == Kind::Translation, 0x02) |
         BitIf(restriction.excludes || kind == Kind::Translation, 0x10);
}

// The format of a number that the model gives none. Zoned digits get an element only if they have
// decimal places, and binary storages get no format at all, which ends as edit string 0.
std::vector<number::Element> UsualFormat(const ItemModel& item, Charset charset) {
  if (item.storage == Storage::Zoned && item.places.min != 0) return {number::ImpliedPlaces(item.places.min)};
  if (item.storage != Storage::Characters) return {};
  std::vector<number::Element> format = {number::ZeroBeforePoint(), number::Point(Encoded(".", charset))};
  if (item.isSigned) format.insert(format.begin(), number::Minus(Encoded("-", charset)));
  return format;
}

class TypeWriter {
 public:
  TypeWriter(Image& image, const TypeModel& type) : image_(image), type_(type) {}

  std::string Record(const Kin& kin) {
    // The offsets are those of the finished record, and what no Put reaches stays 0. Items and
    // groups use the same bytes from 48 on with different meanings; the bits 0x01 and 0x02 of
    // FlagsB tell which applies.
    Put(record_, 0, U16(image_.pool(Section::TypeNames).AddName(type_.name)));
    Put(record_, 4, U16(kin.parent.number()));
    Put(record_, 8, U16(kin.nextPartition.number()));
    Put(record_, 10, U16(type_.partitions.size()));
    Put(record_, 12, U16(type_.partitions.empty() ? 0 : type_.partitions.front().number()));
    Put(record_, 28, U16(type_.auditLink.number()));
    Put(record_, 30, U8(FlagsA()) + U8(FlagsB()));
    Put(record_, 32, U8(type_.language) + U8(static_cast<unsigned>(type_.charset)));
    PutSyntax();
    PutDocumentFields();
    if (type_.item) PutItem(*type_.item);
    if (type_.group) PutGroup(*type_.group);
    // Patches come last, so that they override what the fields above have written.
    return Patched(record_, type_.patches);
  }

 private:
  unsigned FlagsA() const {
    using Kind = Restriction::Kind;
    const auto& item = type_.item;
    const auto& group = type_.group;
    // A single Member doesn't count here: its restriction number names the value itself, not a
    // list.
    return BitIf(item && (item->restriction.kind == Kind::Members || item->restriction.kind == Kind::Ranges),
                 0x01) |
           BitIf(group && group->absentWhenInvalid, 0x02) | BitIf(group && !group->components.empty(), 0x04) |
           BitIf(item && item->identifiedByRestriction, 0x20) | BitIf(type_.identifiedByInitiator, 0x40);
  }

  unsigned FlagsB() const {
    const auto& item = type_.item;
    const auto& group = type_.group;
    return BitIf(item.has_value(), 0x01) | BitIf(group.has_value(), 0x02) |
           BitIf(item && item->isBinary(), 0x04) |
           BitIf(group && group->arrangement == Arrangement::Fixed, 0x08) |
           BitIf(group && group->delimiter, 0x10) | BitIf(type_.recording == Recording::Always, 0x20) |
           BitIf(type_.recording == Recording::ForAudit, 0x40) | BitIf(!type_.partitions.empty(), 0x80);
  }

  // Two words: a literal and 0, or a syntax item and its default literal.
  std::string SyntaxWords(const Syntax& syntax) {
    const std::string literal = U16(image_.LiteralId(syntax.literal));
    return syntax.item ? U16(syntax.item.number()) + literal : literal + U16(0);
  }

  void PutSyntax() {
    Put(record_, 16, SyntaxWords(type_.release));
    Put(record_, 20, SyntaxWords(type_.initiator));
    Put(record_, 24, SyntaxWords(type_.terminator));
    Put(record_, 34, U8(SyntaxFlags(type_.release) | BitIf(type_.auditedWithContents, 0x80)));
    Put(record_, 35, U8(SyntaxFlags(type_.initiator)));
    Put(record_, 36, U8(SyntaxFlags(type_.terminator)));
    // The flags of `none` share their byte with the form, so the two are combined bit by bit.
    Put(record_, 37, U8(SyntaxFlags(type_.none) | static_cast<unsigned>(type_.noneForm)));
    Put(record_, 38, U16(image_.LiteralId(type_.none.literal)));
  }

  void PutDocumentFields() {
    Put(record_, 40, U16(type_.external.docType | BitIf(type_.element.has_value(), kHasElementInfo)));
    Put(record_, 42, U16(type_.external.importerType));
    Put(record_, 44, U16(image_.pool(Section::CardCommands).AddIfAny(type_.external.command)));
    if (const auto& element = type_.element) {
      const std::string info = Counted16(Utf16Be(element->name)) + Counted16(Utf16Be(element->uri)) +
                               Counted16(Utf16Be(element->xsdType));
      Put(record_, 74, U16(image_.pool(Section::ElementInfo).AddText(info)));
    }
    Put(record_, 76, U16(image_.pool(Section::Namespaces).AddIfAny(type_.namespaceUri)));
  }

  void PutItem(const ItemModel& item) {
    const Padding& padding = item.padding;
    // What this number refers to depends on the kind of restriction: a member value, a member list
    // or a restriction record, or 0 for none. The flags at 31 and 53 must therefore come from the
    // same restriction.
    Put(record_, 48, U16(WriteRestriction(image_, item.restriction, type_.charset)));
    Put(record_, 50, U8(PresentationFlags(item)) + U8(NumberKind(item)));
    Put(record_, 52, U8(PadFlags(padding)) + U8(RestrictionFlags(item.restriction)));
    if (padding.on) {
      // Bytes given outright are taken as they are; only the fallback is converted to the type's
      // charset.
      const std::string pad =
          padding.bytes.empty() ? Encoded(padding.fallback, type_.charset) : padding.bytes;
      Put(record_, 54, U16(image_.LiteralId(pad)));
    }
    // With no largest size given, the padding width stands in for it: a width of 10 is then
    // written at both 58 and 60, while a largest size of 20 gives 20 and 10.
    const bool widthIsLargestSize = item.size.max == 0 && !padding.toMinimum && !padding.countsCharacters;
    Put(record_, 56, U16(item.size.min));
    Put(record_, 58, U16(widthIsLargestSize ? padding.width : item.size.max));
    Put(record_, 60, U16(padding.width));
    Put(record_, 62, U16(EditStringId(item)));
    // The bytes 66 to 69 have two readings: four one-byte limits for a number, two words of
    // character counts for anything else.
    if (item.presentation == Presentation::Number) {
      Put(record_, 64, U8(item.digits.min) + U8(item.digits.max));
      Put(record_, 66, U8(item.integerDigits.min) + U8(item.integerDigits.max));
      Put(record_, 68, U8(item.places.min) + U8(item.places.max));
    } else {
      Put(record_, 66, U16(item.characters.min) + U16(item.characters.max));
    }
    Put(record_, 70, U16(image_.pool(Section::MemberValues).AddIfAny(item.defaultValue.code())));
    Put(record_, 72, U8(padding.countsCharacters ? 0x02 : 0x01));
    Put(record_, 84, U8(item.bidi[0]) + U8(item.bidi[1]));
  }

  uint16_t EditStringId(const ItemModel& item) {
    std::string code;
    for (const date::Element& element : item.dateFormat) code += element.code;
    if (item.presentation == Presentation::Number) {
      // A format given by the model replaces the usual one even when it is empty, and then the
      // item gets no edit string.
      for (const number::Element& element : item.numberFormat.value_or(UsualFormat(item, type_.charset))) {
        code += element.isDefaultText ? DefaultTextCode(element.code) : element.code;
      }
    }
    return code.empty() ? 0 : image_.pool(Section::EditStrings).AddText(code + '\0');
  }

  std::string DefaultTextCode(const std::string& text) const {
    // The length of the text depends on a flag of the map, so it is added here and not in the
    // element's own code. With long texts, 300 bytes are counted as 2C 01.
    if (!image_.model.Has(MapFlag::LongDefaultTexts)) return U8(1) + Counted8(text);
    return U8(1) + U8(text.size() % 256) + U8(text.size() / 256) + text;  // the one little-endian word
  }

  void PutGroup(const GroupModel& group) {
    constexpr unsigned kPositional = 0x08;
    std::string& components = image_.area(Section::Components);
    Put(record_, 48, SyntaxWords(group.delimiter));
    Put(record_, 52, U16(group.floating.number()));
    // The group stores only the index of its first component and their number, so its components
    // must lie together. The index is taken before they are appended: with three records in the
    // area it is 3.
    Put(record_, 54, U16(group.components.empty() ? 0 : components.size() / kComponentSize));
    Put(record_, 56, U16(group.components.size()));
    Put(record_, 58, U8(SyntaxFlags(group.delimiter) | BitIf(group.alwaysTried, 0x80)));
    if (group.delimiter) {
      // The placement becomes a single bit, 1 shifted by its number, so only the numbers 0 to 2
      // stay clear of kPositional.
      Put(record_, 59,
          U8(1u << static_cast<unsigned>(group.placement) | BitIf(group.positional, kPositional)));
    }
    Put(record_, 60,
        U8(BitIf(group.arrangement == Arrangement::Choice, 0x01) |
           BitIf(group.arrangement == Arrangement::Unordered, 0x02) |
           BitIf(group.whiteSpace.has_value(), 0x04) | BitIf(group.emptyAsSyntax, 0x08) |
           BitIf(group.keepsEmptyComponents, 0x80)));
    if (group.whiteSpace) Put(record_, 62, U16(image_.LiteralId(*group.whiteSpace)));
    Put(record_, 65, U8(static_cast<unsigned>(group.syntaxCharset)));
    for (const Component& component : group.components) components += ComponentRecord(component);
  }

  std::string ComponentRecord(const Component& component) {
    const uint16_t rule = component.rule ? WriteComponentRule(image_, *component.rule) : 0;
    // The fields must add up to kComponentSize, or the index that PutGroup gets by division would
    // be wrong. Rule 0 means that the component has none.
    return Patched(U16(component.type.number()) + U16(0) + U16(rule) + U8(component.flags) +
                       U8(component.nameDepth) + U32(component.min) + U32(component.max),
                   component.patches);
  }

  Image& image_;
  const TypeModel& type_;
  std::string record_ = std::string(kTypeSize, '\0');
};

}  // namespace

void WriteTypes(Image& image) {
  const std::vector<Kin> kin = FindKin(image.model);
  // Neither section stores type numbers, so both must get one entry per type, in order. A type
  // without a program still gets its offset, 0, which WriteProgram doesn't give to a real one.
  for (size_t number = 0; number < kin.size(); ++number) {
    const Type type(static_cast<uint16_t>(number));
    image.area(Section::Types) += TypeWriter(image, image.model[type]).Record(kin[number]);
    const std::optional<Program> program = TypeProgram(image.model, type);
    image.area(Section::BuildOffsets) += U32(program ? WriteProgram(image, *program) : 0);
  }
}

}  // namespace mapbuilder
