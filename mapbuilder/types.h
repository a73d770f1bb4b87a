// Items and groups. Both are handles into their Map, whose methods change the type and return the handle.
// All texts are bytes in the character set of the data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mapbuilder/edit_string.h"
#include "mapbuilder/expr.h"

namespace mapbuilder {

class Program;
struct TypeModel;

// Bytes that replace those of a record, for what has no method and for damaged maps.
struct Patch {
  size_t offset;
  std::string bytes;
};

// An initiator, terminator, delimiter, release character or none literal.
struct Syntax {
  Syntax() = default;
  Syntax(Literal text) : literal(std::move(text)) {}
  Syntax(const std::string& bytes) : literal(bytes) {}
  Syntax(const char* text) : literal(text) {}

  Syntax IgnoringCase() const;
  Syntax In(Charset set) const;
  explicit operator bool() const { return item || !literal.empty(); }

  Literal literal;  // the default, when there is an item
  Type item;
  bool usesLastValue = false;
  bool ignoresCase = false;
  Charset charset = Charset::Native;
};

// Syntax that is the value last found or built for a syntax item.
Syntax LastValueOf(Type syntaxItem, const Literal& fallback = {});
// Syntax that is any member of a syntax item's restriction list.
Syntax AnyValueOf(Type syntaxItem, const Literal& fallback = {});

// How the none literal is written for an absent object.
enum class NoneForm { NotWritten, InPlaceOfSyntax, AfterInitiator };

template <typename Self>
class TypeHandle : public Type {
 public:
  TypeHandle(uint16_t number, TypeModel* model) : Type(number), model_(model) {}

  Self Initiator(const Syntax& syntax) const;
  Self Terminator(const Syntax& syntax) const;
  Self Release(const Syntax& syntax) const;
  Self NoneLiteral(const Syntax& syntax, NoneForm form = NoneForm::NotWritten) const;
  // Once its initiator is found, a faulty object is invalid and not absent.
  Self IdentifiedByInitiator() const;

  Self In(Charset charset) const;
  Self Language(uint8_t language) const;

  // The parent in the type tree, which shows in qualified names.
  Self Under(Type parent) const;
  // Makes these types its children and its partitions, to be tried in this order.
  Self Partitions(const std::vector<Type>& partitions) const;

  // By default every object is recorded as a data item.
  Self NotRecorded() const;
  Self RecordedForAuditOnly() const;
  Self AuditedWithContents() const;
  Self AuditLink(Type further) const;

  // A document type of 2 or more is served by an external parser or serializer.
  Self External(uint16_t docType, std::string_view command = {}, uint16_t importerType = 0) const;
  // The texts are given in UTF-8.
  Self Element(std::string_view name, std::string_view uri = {}, std::string_view xsdType = {}) const;
  Self Namespace(std::string_view uri) const;

  // In place of the generated build program.
  Self BuiltBy(const Program& program) const;
  Self WithoutProgram() const;

  Self Poke(size_t offset, uint8_t byte) const;
  Self Poke16(size_t offset, uint16_t word) const;

 protected:
  // Sets a field of the model and returns the handle.
  template <typename Field, typename Value>
  Self Set(Field& field, Value value) const {
    field = std::move(value);
    return Self(number(), model_);
  }

  TypeModel* model_;
};

enum class ByteOrder { Machine, Big, Little };

// Either bound may be empty, for none.
struct Range {
  std::string low;
  std::string high;
  bool excludesLow = false;
  bool excludesHigh = false;
};

struct Replacement {
  std::string from;
  std::string to;
};

class Item : public TypeHandle<Item> {
 public:
  using TypeHandle::TypeHandle;

  // In bytes. A maximum of 0 is none.
  Item Size(uint16_t min, uint16_t max) const;
  Item Size(uint16_t exactly) const { return Size(exactly, exactly); }
  Item Characters(uint16_t min, uint16_t max) const;

  // Pads behind the value, or before it, up to `width` bytes, which is also the largest size unless one is
  // set. The default pad is the blank of the item's character set.
  Item PadRight(uint16_t width, std::string_view pad = {}) const;
  Item PadLeft(uint16_t width, std::string_view pad = {}) const;
  Item PadOnlyInFixedGroups() const;
  Item PadBeforeSign() const;
  Item PadCountsCharacters() const;
  // `variant` is 0x40, 0x80 or both: how content below the minimum is judged.
  Item PadToMinimum(uint8_t variant = 0) const;
  // The recorded content is the value without its pads.
  Item ContentWithoutPads() const;

  // A maximum of 0 is none.
  Item Digits(uint8_t min, uint8_t max) const;
  Item IntegerDigits(uint8_t min, uint8_t max) const;
  Item Places(uint8_t min, uint8_t max) const;
  Item Places(uint8_t exactly) const { return Places(exactly, exactly); }
  // Numbers are signed unless this is said. Packed ones then have the sign F.
  Item Unsigned() const;
  Item Order(ByteOrder order) const;
  // Replaces the format of a character number, which at first has a minus and a point. Empty: no format.
  Item Format(const std::vector<number::Element>& format) const;

  // The restriction list.
  Item OneOf(const std::vector<Literal>& members) const;
  Item NoneOf(const std::vector<Literal>& members) const;
  // A restriction to one member, stored without a list.
  Item Exactly(const Literal& member) const;
  Item InRanges(const std::vector<Range>& ranges) const;
  Item OutsideRanges(const std::vector<Range>& ranges) const;
  Item MembersIgnoreCase() const;
  // Data that is not in the list is not of this type, where it would be invalid.
  Item IdentifiedByRestriction() const;

  // The characters allowed first and later, given in UTF-8 and written in the item's set: as a table of
  // byte values in a set built in, as a regular expression in a set served by ICU.
  Item AllowedCharacters(std::string_view first, std::string_view later) const;
  // A regular expression, given in UTF-8, that the whole text must match. In a set built in it must have one
  // of the forms that a table holds (C, C*, C+, C D*, with C and D characters or bracketed classes);
  // writing the map refuses others.
  Item Matching(std::string_view pattern) const;
  // Rewrites byte sequences when the item is read and written. On input `kept` are the bytes that stand for
  // themselves; on output they are rewritten to themselves.
  Item Translating(const std::vector<Replacement>& input, const std::vector<Replacement>& output,
                   std::string_view kept) const;

  // What the rule function DEFAULT gives.
  Item DefaultValue(const Literal& value) const;
  Item Bidi(uint8_t shape, uint8_t layout) const;
};

struct Component {
  Component(Type componentType, uint32_t minOccurs, uint32_t maxOccurs)
      : type(componentType), min(minOccurs), max(maxOccurs) {}
  Component(Type componentType) : Component(componentType, 1, 1) {}

  // The component rule. Its paths start with Ref().
  Component Where(const Expr& condition) const;
  Component Restart() const;
  // Once it is found, the group is known to exist.
  Component Identifier() const;
  Component KnownByInitiator() const;
  // Its value is the size of what follows, or of itself and what follows.
  Component SizeOfNext() const;
  Component SizeOfSelfAndNext() const;
  // How many ancestors' names belong to the component's name.
  Component NameDepth(uint8_t depth) const;
  Component Poke(size_t offset, uint8_t byte) const;

  Type type;
  uint32_t min;
  uint32_t max;  // 0 for any number
  uint8_t flags = 0;
  uint8_t nameDepth = 0;
  std::optional<Expr> rule;
  std::vector<Patch> patches;
};

inline Component One(Type type) { return {type, 1, 1}; }
inline Component Optional(Type type) { return {type, 0, 1}; }
inline Component Many(Type type) { return {type, 0, 0}; }
inline Component OneOrMore(Type type) { return {type, 1, 0}; }
inline Component Occurs(Type type, uint32_t min, uint32_t max) { return {type, min, max}; }

enum class Placement { Prefix, Infix, Postfix };

class Group : public TypeHandle<Group> {
 public:
  using TypeHandle::TypeHandle;

  // Replaces the components: the way to a group that contains itself.
  Group Components(const std::vector<Component>& components) const;
  // Makes the group a delimited, positional one.
  Group Delimiter(const Syntax& syntax, Placement placement = Placement::Infix) const;
  Group Prefix() const;
  Group Postfix() const;
  // An absent component has no delimiter of its own.
  Group NotPositional() const;
  Group Floating(Type component) const;

  // Skipped before every component; `written` goes between the components of an output.
  Group SkipsWhiteSpace(const Literal& written = {}) const;
  Group KeepsEmptyComponents() const;
  // Absent, it is written as its initiator and terminator only.
  Group EmptyAsSyntax() const;
  // An invalid required component makes the group absent, unless the group is known to exist.
  Group AbsentWhenInvalid() const;
  // As a component, it is tried without a look at the syntax ahead.
  Group AlwaysTried() const;
  // The character set of its initiator and terminator.
  Group SyntaxIn(Charset charset) const;
};

}  // namespace mapbuilder
