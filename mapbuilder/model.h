// What a Map has been told, with no thought yet of how a file holds it.
#pragma once

#include <array>
#include <deque>

#include "mapbuilder/map.h"

namespace mapbuilder {

// How a value reads to a person; Storage below says separately how its bytes are kept, so a Number
// may be held as characters or as Packed.
enum class Presentation { Text, Syntax, Number, Date };
enum class Storage { Characters, Zoned, Bytes, Integer, Float, Packed, Bcd };

struct Limits {
  uint16_t min = 0;
  uint16_t max = 0;
};

struct Padding {
  bool on = false;
  bool leading = false;
  bool beforeSign = false;
  bool onlyInFixedGroups = false;
  bool toMinimum = false;
  uint8_t minimumVariant = 0;
  bool countsCharacters = false;
  bool outsideContent = false;
  uint16_t width = 0;
  std::string bytes;  // when empty, `fallback` in the item's character set
  // Not owned: the text it points at has to outlive the model, as a string literal does.
  const char* fallback = " ";
};

struct Restriction {
  enum class Kind { None, Member, Members, Ranges, Characters, Pattern, Translation };

  Kind kind = Kind::None;
  bool excludes = false;
  std::vector<Literal> members;
  std::vector<Range> ranges;
  std::string first;  // the characters allowed first, the pattern, or the characters kept
  std::string later;
  std::vector<Replacement> input;
  std::vector<Replacement> output;
};

struct ItemModel {
  // Whatever is neither Characters nor Zoned counts as binary, so a value added to Storage is
  // binary unless it is named here.
  bool isBinary() const { return storage != Storage::Characters && storage != Storage::Zoned; }

  Presentation presentation = Presentation::Text;
  Storage storage = Storage::Characters;
  bool isSigned = false;
  ByteOrder order = ByteOrder::Machine;
  Limits size;
  Limits characters;
  Limits digits;
  Limits integerDigits;
  Limits places;
  Padding padding;
  std::optional<std::vector<number::Element>> numberFormat;  // none: the usual one
  std::vector<date::Element> dateFormat;
  Restriction restriction;
  bool membersIgnoreCase = false;
  bool identifiedByRestriction = false;
  Literal defaultValue;
  std::array<uint8_t, 2> bidi{};
};

// The program generator treats Sequence and Unordered alike. Fixed writes a bounded component up
// to its maximum, so one with min 1 and max 3 gets three required occurrences. Choice turns the
// components into alternatives.
enum class Arrangement { Sequence, Fixed, Choice, Unordered };

struct GroupModel {
  Arrangement arrangement = Arrangement::Sequence;
  // Rules for a card are matched against these in this order, and a maximum of 0 means no upper
  // bound.
  std::vector<Component> components;
  Syntax delimiter;
  Placement placement = Placement::Infix;
  // Matters only with a delimiter. With a, b, c, an infix comma and b absent, a positional group
  // gives "a,,c" and any other "a,c".
  bool positional = true;
  Type floating;
  std::optional<Literal> whiteSpace;
  bool keepsEmptyComponents = false;
  bool emptyAsSyntax = false;
  bool absentWhenInvalid = false;
  bool alwaysTried = false;
  Charset syntaxCharset = Charset::Native;
};

enum class Recording { Always, ForAudit, Never };

struct ExternalModel {
  uint16_t docType = 0;
  std::string command;
  uint16_t importerType = 0;
};

struct ElementModel {
  std::string name;
  std::string uri;
  std::string xsdType;
};

struct TypeModel {
  std::string name;
  std::optional<ItemModel> item;
  std::optional<GroupModel> group;
  Syntax initiator;
  Syntax terminator;
  Syntax release;
  Syntax none;
  NoneForm noneForm = NoneForm::NotWritten;
  bool identifiedByInitiator = false;
  Charset charset = Charset::Native;
  uint8_t language = 0;
  Type parent;
  std::vector<Type> partitions;
  Recording recording = Recording::Always;
  bool auditedWithContents = false;
  Type auditLink;
  ExternalModel external;
  std::optional<ElementModel> element;
  std::string namespaceUri;
  // When false, TypeProgram returns `program` as it stands, which is none if nobody set one.
  bool generatesProgram = true;
  std::optional<Program> program;
  std::vector<Patch> patches;
};

struct CardModel {
  std::string name;
  Type type;
  std::string command;
  uint8_t adapter = 0;
  std::optional<uint32_t> fetchUnit;
  bool append = false;
  bool reuseWorkFile = false;
  bool update = false;
  bool withoutDataItems = false;
  uint8_t objectCheck = 0;
  std::string parserCommand;
  std::string extraCommand;
  std::string namespaces;
  // Used only while `program` is empty; with neither of them the card gets a program without
  // instructions.
  std::optional<Content> content;
  std::optional<Program> program;
  std::vector<Patch> patches;
};

struct MapModel {
  std::string name;
  std::deque<CardModel> inputs;
  std::deque<CardModel> outputs;
};

struct AuditModel {
  Path path;
  std::string label;
  AuditLines lines;
  AuditLines data;
  AuditDetail detail;
};

// Handles point into the deques, whose elements never move.
struct Model {
  // A type number beyond the deque throws std::out_of_range.
  const TypeModel& operator[](Type type) const { return types.at(type.number()); }
  bool Has(MapFlag flag) const { return (flags & static_cast<uint8_t>(flag)) != 0; }
  // The card's place among the cards of all maps.
  size_t IndexOf(const CardModel* card) const;

  // Append only: inserting or erasing in the middle of a deque invalidates pointers and references
  // to its elements.
  std::deque<TypeModel> types;
  std::deque<MapModel> maps;  // the executable map first
  std::vector<AuditModel> audits;
  std::vector<std::string> databases;
  std::array<std::string, 3> settingsTexts;
  uint8_t flags = 0;
  // Units are 1 << 3 = 8 bytes. Ids have 16 bits, so a pool holds at most 65535 units, here 524280
  // bytes, and each step up doubles that.
  uint8_t poolShift = 3;
  uint8_t minorVersion = 7;  // of the layout written
  std::vector<Patch> headerPatches;
};

}  // namespace mapbuilder
