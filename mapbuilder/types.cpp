/*
 * Settings of types are recorded here, and what is returned lets the next call be chained, in one
 * of two ways. The methods of items and groups write through model_ into a TypeModel that copies
 * of a handle share, so the change shows in all of them and the returned handle may be dropped.
 * Those of Syntax and Component leave their object as it was and return a changed copy, so a
 * dropped result is a lost setting. Values are stored as given, without a check. A repeated call
 * replaces the earlier value, but patches and component flags add up.
 */
#include "mapbuilder/types.h"

#include "mapbuilder/big_endian.h"
#include "mapbuilder/model.h"

namespace mapbuilder {
namespace {

// Bits of Component::flags. They are joined with |, so calls add up in any order:
// Identifier().Restart() gives 0x02 | 0x01 = 0x03. All five together are 0x1F, which fits the
// uint8_t.
enum ComponentFlag : uint8_t {
  kRestart = 0x01,
  kIdentifier = 0x02,
  kSize = 0x04,
  kSizeIncludesSelf = 0x08,
  kKnownByInitiator = 0x10,
};

// Takes the record by value, which is what keeps the caller's object unchanged. Value is deduced
// apart from Field, so that the int from flags | kSize can go into a uint8_t and an Expr into an
// optional.
template <typename Record, typename Field, typename Value>
Record With(Record record, Field Record::*field, Value value) {
  record.*field = std::move(value);
  return record;
}

}  // namespace

Syntax Syntax::IgnoringCase() const { return With(*this, &Syntax::ignoresCase, true); }
Syntax Syntax::In(Charset set) const { return With(*this, &Syntax::charset, set); }

Syntax AnyValueOf(Type syntaxItem, const Literal& fallback) {
  // With an item set, the syntax counts as present even if the fallback is empty, because operator
  // bool looks at the item too.
  return With(Syntax(fallback), &Syntax::item, syntaxItem);
}

Syntax LastValueOf(Type syntaxItem, const Literal& fallback) {
  return With(AnyValueOf(syntaxItem, fallback), &Syntax::usesLastValue, true);
}

template <typename Self>
Self TypeHandle<Self>::Initiator(const Syntax& syntax) const {
  return Set(model_->initiator, syntax);
}

template <typename Self>
Self TypeHandle<Self>::Terminator(const Syntax& syntax) const {
  return Set(model_->terminator, syntax);
}

template <typename Self>
Self TypeHandle<Self>::Release(const Syntax& syntax) const {
  return Set(model_->release, syntax);
}

template <typename Self>
Self TypeHandle<Self>::NoneLiteral(const Syntax& syntax, NoneForm form) const {
  // Form and text are set together, so a second call that names no form puts NotWritten back.
  model_->noneForm = form;
  return Set(model_->none, syntax);
}

template <typename Self>
Self TypeHandle<Self>::IdentifiedByInitiator() const {
  return Set(model_->identifiedByInitiator, true);
}

template <typename Self>
Self TypeHandle<Self>::In(Charset charset) const {
  return Set(model_->charset, charset);
}

template <typename Self>
Self TypeHandle<Self>::Language(uint8_t language) const {
  return Set(model_->language, language);
}

template <typename Self>
Self TypeHandle<Self>::Under(Type parent) const {
  return Set(model_->parent, parent);
}

template <typename Self>
Self TypeHandle<Self>::Partitions(const std::vector<Type>& partitions) const {
  return Set(model_->partitions, partitions);
}

template <typename Self>
Self TypeHandle<Self>::NotRecorded() const {
  // The same field as in RecordedForAuditOnly: the later of the two calls holds.
  return Set(model_->recording, Recording::Never);
}

template <typename Self>
Self TypeHandle<Self>::RecordedForAuditOnly() const {
  return Set(model_->recording, Recording::ForAudit);
}

template <typename Self>
Self TypeHandle<Self>::AuditedWithContents() const {
  return Set(model_->auditedWithContents, true);
}

template <typename Self>
Self TypeHandle<Self>::AuditLink(Type further) const {
  return Set(model_->auditLink, further);
}

template <typename Self>
Self TypeHandle<Self>::External(uint16_t docType, std::string_view command, uint16_t importerType) const {
  // The command is copied into a string of its own, so the caller's text need not outlive the
  // call. Element does the same with its three texts.
  return Set(model_->external, ExternalModel{docType, std::string(command), importerType});
}

template <typename Self>
Self TypeHandle<Self>::Element(std::string_view name, std::string_view uri, std::string_view xsdType) const {
  return Set(model_->element, ElementModel{std::string(name), std::string(uri), std::string(xsdType)});
}

template <typename Self>
Self TypeHandle<Self>::Namespace(std::string_view uri) const {
  return Set(model_->namespaceUri, uri);
}

template <typename Self>
Self TypeHandle<Self>::BuiltBy(const Program& program) const {
  return Set(model_->program, program);
}

template <typename Self>
Self TypeHandle<Self>::WithoutProgram() const {
  // Clears the flag only; a program given to BuiltBy stays in the model.
  return Set(model_->generatesProgram, false);
}

template <typename Self>
Self TypeHandle<Self>::Poke(size_t offset, uint8_t byte) const {
  // emplace_back adds an empty patch and returns a reference to it, which Set then fills. Patches
  // thus pile up in the order of the calls, also for one and the same offset.
  return Set(model_->patches.emplace_back(), Patch{offset, U8(byte)});
}

template <typename Self>
Self TypeHandle<Self>::Poke16(size_t offset, uint16_t word) const {
  return Set(model_->patches.emplace_back(), Patch{offset, U16(word)});
}

// The methods above are defined in a source file, so other files can link to them only through
// these two lines. An instantiation covers just the members defined before it: keep new TypeHandle
// methods above, and add a line for any new kind of handle.
template class TypeHandle<Item>;
template class TypeHandle<Group>;

// Item methods write through model_->item without a test, so the handle's model must have that
// part. Group methods need model_->group in the same way.
Item Item::Size(uint16_t min, uint16_t max) const { return Set(model_->item->size, Limits{min, max}); }

Item Item::Characters(uint16_t min, uint16_t max) const {
  return Set(model_->item->characters, Limits{min, max});
}

// Sets side, width and pad bytes anew and turns padding on, but leaves the other padding options
// as they are. Those can therefore be given before or after it.
Item Item::PadRight(uint16_t width, std::string_view pad) const {
  Padding& padding = model_->item->padding;
  padding.leading = false;
  padding.width = width;
  padding.bytes = pad;
  return Set(padding.on, true);
}

Item Item::PadLeft(uint16_t width, std::string_view pad) const {
  // Must come first, since it sets leading to false. Its result can be dropped because the change
  // is already in the model.
  PadRight(width, pad);
  return Set(model_->item->padding.leading, true);
}

// Like the options below, this does not turn padding on; PadRight and PadLeft do that.
Item Item::PadOnlyInFixedGroups() const { return Set(model_->item->padding.onlyInFixedGroups, true); }
Item Item::PadBeforeSign() const { return Set(model_->item->padding.beforeSign, true); }
Item Item::PadCountsCharacters() const { return Set(model_->item->padding.countsCharacters, true); }
Item Item::ContentWithoutPads() const { return Set(model_->item->padding.outsideContent, true); }

Item Item::PadToMinimum(uint8_t variant) const {
  model_->item->padding.minimumVariant = variant;
  return Set(model_->item->padding.toMinimum, true);
}

Item Item::Digits(uint8_t min, uint8_t max) const { return Set(model_->item->digits, Limits{min, max}); }

Item Item::IntegerDigits(uint8_t min, uint8_t max) const {
  return Set(model_->item->integerDigits, Limits{min, max});
}

Item Item::Places(uint8_t min, uint8_t max) const { return Set(model_->item->places, Limits{min, max}); }
Item Item::Unsigned() const { return Set(model_->item->isSigned, false); }
Item Item::Order(ByteOrder order) const { return Set(model_->item->order, order); }

Item Item::Format(const std::vector<number::Element>& format) const {
  return Set(model_->item->numberFormat, format);
}

// An item has one restriction, which each of the methods that set it replaces whole: OneOf
// followed by InRanges leaves only the ranges.
Item Item::OneOf(const std::vector<Literal>& members) const {
  return Set(model_->item->restriction, Restriction{.kind = Restriction::Kind::Members, .members = members});
}

Item Item::NoneOf(const std::vector<Literal>& members) const {
  return Set(model_->item->restriction,
             Restriction{.kind = Restriction::Kind::Members, .excludes = true, .members = members});
}

Item Item::Exactly(const Literal& member) const {
  return Set(model_->item->restriction, Restriction{.kind = Restriction::Kind::Member, .members = {member}});
}

Item Item::InRanges(const std::vector<Range>& ranges) const {
  return Set(model_->item->restriction, Restriction{.kind = Restriction::Kind::Ranges, .ranges = ranges});
}

Item Item::OutsideRanges(const std::vector<Range>& ranges) const {
  return Set(model_->item->restriction,
             Restriction{.kind = Restriction::Kind::Ranges, .excludes = true, .ranges = ranges});
}

// Kept beside the restriction and not in it, so it outlasts a later OneOf or NoneOf.
Item Item::MembersIgnoreCase() const { return Set(model_->item->membersIgnoreCase, true); }
Item Item::IdentifiedByRestriction() const { return Set(model_->item->identifiedByRestriction, true); }

Item Item::AllowedCharacters(std::string_view first, std::string_view later) const {
  return Set(model_->item->restriction, Restriction{.kind = Restriction::Kind::Characters,
                                                    .first = std::string(first),
                                                    .later = std::string(later)});
}

Item Item::Matching(std::string_view pattern) const {
  // The pattern goes into `first`, which holds the first characters for Kind::Characters and the
  // kept bytes for Kind::Translation. Look at the kind before reading it.
  return Set(model_->item->restriction,
             Restriction{.kind = Restriction::Kind::Pattern, .first = std::string(pattern)});
}

Item Item::Translating(const std::vector<Replacement>& input, const std::vector<Replacement>& output,
                       std::string_view kept) const {
  return Set(model_->item->restriction, Restriction{.kind = Restriction::Kind::Translation,
                                                    .first = std::string(kept),
                                                    .input = input,
                                                    .output = output});
}

Item Item::DefaultValue(const Literal& value) const { return Set(model_->item->defaultValue, value); }

Item Item::Bidi(uint8_t shape, uint8_t layout) const {
  // The order counts: element 0 is the shape, element 1 the layout.
  return Set(model_->item->bidi, std::array{shape, layout});
}

// A second condition takes the place of the first; the two are not joined.
Component Component::Where(const Expr& condition) const { return With(*this, &Component::rule, condition); }
Component Component::Restart() const { return With(*this, &Component::flags, flags | kRestart); }
Component Component::Identifier() const { return With(*this, &Component::flags, flags | kIdentifier); }

Component Component::KnownByInitiator() const {
  return With(*this, &Component::flags, flags | kKnownByInitiator);
}

Component Component::SizeOfNext() const { return With(*this, &Component::flags, flags | kSize); }
Component Component::NameDepth(uint8_t depth) const { return With(*this, &Component::nameDepth, depth); }

Component Component::SizeOfSelfAndNext() const {
  // Sets both bits, 0x04 | 0x08 = 0x0C, so a test for kSize alone finds this form as well.
  return With(*this, &Component::flags, flags | kSize | kSizeIncludesSelf);
}

Component Component::Poke(size_t offset, uint8_t byte) const {
  // With() could only replace the whole list, so the copy is made here and the patch appended to
  // it.
  Component patched = *this;
  patched.patches.push_back({offset, U8(byte)});
  return patched;
}

Group Group::Components(const std::vector<Component>& components) const {
  // The list is copied, so later changes to the caller's components do not reach the group.
  return Set(model_->group->components, components);
}

Group Group::Delimiter(const Syntax& syntax, Placement placement) const {
  // Always written, with Infix as the default, so Prefix() and Postfix() must follow Delimiter():
  // Prefix().Delimiter(",") ends up as Infix, Delimiter(",").Prefix() as Prefix.
  model_->group->placement = placement;
  return Set(model_->group->delimiter, syntax);
}

Group Group::Prefix() const { return Set(model_->group->placement, Placement::Prefix); }
Group Group::Postfix() const { return Set(model_->group->placement, Placement::Postfix); }
// Delimiter() does not touch this flag, so the two calls may come in either order.
Group Group::NotPositional() const { return Set(model_->group->positional, false); }
Group Group::Floating(Type component) const { return Set(model_->group->floating, component); }
Group Group::SkipsWhiteSpace(const Literal& written) const { return Set(model_->group->whiteSpace, written); }
Group Group::KeepsEmptyComponents() const { return Set(model_->group->keepsEmptyComponents, true); }
Group Group::EmptyAsSyntax() const { return Set(model_->group->emptyAsSyntax, true); }
Group Group::AbsentWhenInvalid() const { return Set(model_->group->absentWhenInvalid, true); }
Group Group::AlwaysTried() const { return Set(model_->group->alwaysTried, true); }
Group Group::SyntaxIn(Charset charset) const { return Set(model_->group->syntaxCharset, charset); }

}  // namespace mapbuilder
