#pragma once

#include <memory>

#include "mapbuilder/cards.h"
#include "mapbuilder/program.h"
#include "mapbuilder/types.h"

namespace mapbuilder {

struct Model;

enum class MapFlag : uint8_t {
  DoubleByte = 0x01,  // the map's own set is Shift_JIS
  Utf16Literals = 0x02,
  LiteralsCarryCharset = 0x04,
  LongDefaultTexts = 0x08,
  Restricted = 0x40,  // no NUL in texts, and no function that reaches outside the map
};

// The parts of a compiled map file, in their order.
enum class Section {
  Header,
  Types,
  Cards,
  Maps,
  Components,
  AuditItems,
  Restrictions,
  BuildOffsets,
  MemberLists,
  TypeNames,
  MemberValues,
  Literals,
  Rules,
  MapNames,
  CardNames,
  CardCommands,
  ElementInfo,
  Namespaces,
  DatabaseInfo,
  AuditPaths,
  EditStrings,
  BuildCode,
  End,
};

// Which instances of an audited path get a line, and which of them get their data shown.
enum class AuditLines : uint8_t { None = 0, All = 1, Warnings = 2, Errors = 4, Count = 8 };
// Which of the objects inside an audited one get a line.
enum class AuditDetail : uint8_t { None = 0, All = 0x10, Warnings = 0x20, Errors = 0x40 };

// A map with its types and cards. Types are numbered from 1 as they are made; an item reads whatever its
// presentation allows until it is given sizes.
class Map {
 public:
  explicit Map(std::string_view name = "Main");
  Map(Map&&) noexcept;
  Map& operator=(Map&&) noexcept;
  ~Map();

  Item TextItem(std::string_view name);
  // An item whose value serves as the syntax of other objects.
  Item SyntaxItem(std::string_view name);
  // Bytes that are not characters. A size of 0 is any.
  Item BytesItem(std::string_view name, uint16_t size = 0);
  Item NumberItem(std::string_view name);
  // One byte for each digit, filled with zeros.
  Item ZonedItem(std::string_view name, uint16_t digits, uint8_t places = 0);
  Item PackedItem(std::string_view name, uint16_t size, uint8_t places = 0);
  Item BcdItem(std::string_view name, uint16_t size, uint8_t places = 0);
  Item IntegerItem(std::string_view name, uint16_t size, ByteOrder order = ByteOrder::Big);
  Item FloatItem(std::string_view name, uint16_t size);
  Item DateItem(std::string_view name, const std::vector<date::Element>& format);
  Item PackedDateItem(std::string_view name, uint16_t digits, const std::vector<date::Element>& format);
  Item BcdDateItem(std::string_view name, uint16_t digits, const std::vector<date::Element>& format);

  // Components that follow one another with nothing between them. Without components, a group to partition.
  Group Sequence(std::string_view name, const std::vector<Component>& components = {});
  // The delimiter stands between the components, and an absent one keeps its position.
  Group Delimited(std::string_view name, const Syntax& delimiter, const std::vector<Component>& components);
  // Absent components are padded.
  Group Fixed(std::string_view name, const std::vector<Component>& components);
  Group Choice(std::string_view name, const std::vector<Component>& components);
  Group Unordered(std::string_view name, const std::vector<Component>& components);

  // The inputs are numbered before the outputs, whatever the order of these calls.
  Card Input(std::string_view name, Type type) { return executable().Input(name, type); }
  // Builds nothing until it is given rules or a program.
  Card Output(std::string_view name, Type type) { return executable().Output(name, type); }
  Card Output(std::string_view name, Type type, const Content& content) {
    return executable().Output(name, type, content);
  }
  FunctionalMap Function(std::string_view name);

  // Has the audit log list the objects of a path, under `label`.
  Map& Audit(const Path& path, std::string_view label, AuditLines lines = AuditLines::All,
             AuditLines data = AuditLines::None, AuditDetail detail = AuditDetail::None);
  // Adds an entry of database settings and returns its id.
  uint16_t Database(std::string_view settings);

  Map& Flag(MapFlag flag);
  // One of the three texts of the map's settings, from 0.
  Map& SettingsText(size_t which, std::string_view text);
  // A pool holds 65535 units of 2 to this power bytes; at first the power is 3. Set it before any Database().
  Map& PoolShift(uint8_t shift);
  Map& PokeHeader(size_t offset, uint8_t byte);
  // Writes the layout of an earlier release, from minor version 2 on; the default is the current 7.
  Map& MinorVersion(uint8_t minor);

  // The compiled map file.
  std::string Bytes() const;
  size_t OffsetOf(Section section) const;
  void Save(const std::string& path) const;

 private:
  FunctionalMap executable() const;

  std::unique_ptr<Model> model_;
};

}  // namespace mapbuilder
