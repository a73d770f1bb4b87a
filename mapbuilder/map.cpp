#include "mapbuilder/map.h"

#include <fstream>

#include "mapbuilder/big_endian.h"
#include "mapbuilder/map_writer.h"
#include "mapbuilder/model.h"
#include "mapbuilder/pool.h"

namespace mapbuilder {
namespace {

template <typename Handle>
Handle AddType(Model& model, TypeModel type) {
  model.types.push_back(std::move(type));
  return Handle(static_cast<uint16_t>(model.types.size() - 1), &model.types.back());
}

Item AddItem(Model& model, std::string_view name, ItemModel item) {
  return AddType<Item>(model, {.name = std::string(name), .item = std::move(item)});
}

Item AddNumber(Model& model, std::string_view name, Storage storage) {
  return AddItem(model, name, {.presentation = Presentation::Number, .storage = storage, .isSigned = true});
}

Item AddDate(Model& model, std::string_view name, Storage storage, const std::vector<date::Element>& format) {
  return AddItem(model, name, {.presentation = Presentation::Date, .storage = storage, .dateFormat = format});
}

Group AddGroup(Model& model, std::string_view name, Arrangement arrangement,
               const std::vector<Component>& components) {
  return AddType<Group>(model, {.name = std::string(name), .group = GroupModel{arrangement, components}});
}

}  // namespace

Map::Map(std::string_view name) : model_(std::make_unique<Model>()) {
  model_->types.push_back({.name = "ROOT", .recording = Recording::Never});
  model_->maps.push_back({.name = std::string(name)});
}

Map::Map(Map&&) noexcept = default;
Map& Map::operator=(Map&&) noexcept = default;
Map::~Map() = default;

Item Map::TextItem(std::string_view name) { return AddItem(*model_, name, {}); }

Item Map::SyntaxItem(std::string_view name) {
  return AddItem(*model_, name, {.presentation = Presentation::Syntax});
}

Item Map::BytesItem(std::string_view name, uint16_t size) {
  return AddItem(*model_, name, {.storage = Storage::Bytes}).Size(size);
}

Item Map::NumberItem(std::string_view name) { return AddNumber(*model_, name, Storage::Characters); }

Item Map::ZonedItem(std::string_view name, uint16_t digits, uint8_t places) {
  const Item item = AddNumber(*model_, name, Storage::Zoned).PadLeft(digits).Places(places);
  model_->types.back().item->padding.fallback = "0";
  return item;
}

Item Map::PackedItem(std::string_view name, uint16_t size, uint8_t places) {
  return AddNumber(*model_, name, Storage::Packed).Size(size).Places(places);
}

Item Map::BcdItem(std::string_view name, uint16_t size, uint8_t places) {
  return AddNumber(*model_, name, Storage::Bcd).Size(size).Places(places).Unsigned();
}

Item Map::IntegerItem(std::string_view name, uint16_t size, ByteOrder order) {
  return AddNumber(*model_, name, Storage::Integer).Size(size).Order(order);
}

Item Map::FloatItem(std::string_view name, uint16_t size) {
  return AddNumber(*model_, name, Storage::Float).Size(size);
}

Item Map::DateItem(std::string_view name, const std::vector<date::Element>& format) {
  return AddDate(*model_, name, Storage::Characters, format);
}

// The largest size of a binary date counts digits, the smallest bytes.
Item Map::PackedDateItem(std::string_view name, uint16_t digits, const std::vector<date::Element>& format) {
  return AddDate(*model_, name, Storage::Packed, format).Size(digits / 2 + 1, digits);
}

Item Map::BcdDateItem(std::string_view name, uint16_t digits, const std::vector<date::Element>& format) {
  return AddDate(*model_, name, Storage::Bcd, format).Size((digits + 1) / 2, digits);
}

Group Map::Sequence(std::string_view name, const std::vector<Component>& components) {
  return AddGroup(*model_, name, Arrangement::Sequence, components);
}

Group Map::Delimited(std::string_view name, const Syntax& delimiter,
                     const std::vector<Component>& components) {
  return Sequence(name, components).Delimiter(delimiter);
}

Group Map::Fixed(std::string_view name, const std::vector<Component>& components) {
  return AddGroup(*model_, name, Arrangement::Fixed, components);
}

Group Map::Choice(std::string_view name, const std::vector<Component>& components) {
  return AddGroup(*model_, name, Arrangement::Choice, components);
}

Group Map::Unordered(std::string_view name, const std::vector<Component>& components) {
  return AddGroup(*model_, name, Arrangement::Unordered, components);
}

FunctionalMap Map::executable() const { return {0, &model_->maps.front()}; }

FunctionalMap Map::Function(std::string_view name) {
  model_->maps.push_back({.name = std::string(name)});
  return {static_cast<uint16_t>(model_->maps.size() - 1), &model_->maps.back()};
}

Map& Map::Audit(const Path& path, std::string_view label, AuditLines lines, AuditLines data,
                AuditDetail detail) {
  model_->audits.push_back({path, std::string(label), lines, data, detail});
  return *this;
}

uint16_t Map::Database(std::string_view settings) {
  model_->databases.emplace_back(settings);
  Pool pool(model_->poolShift);
  uint16_t id = 0;
  for (const std::string& entry : model_->databases) id = pool.AddText(entry);
  return id;
}

Map& Map::Flag(MapFlag flag) {
  model_->flags |= static_cast<uint8_t>(flag);
  return *this;
}

Map& Map::SettingsText(size_t which, std::string_view text) {
  model_->settingsTexts.at(which) = text;
  return *this;
}

Map& Map::PoolShift(uint8_t shift) {
  model_->poolShift = shift;
  return *this;
}

Map& Map::PokeHeader(size_t offset, uint8_t byte) {
  model_->headerPatches.push_back({offset, U8(byte)});
  return *this;
}

Map& Map::MinorVersion(uint8_t minor) {
  model_->minorVersion = minor;
  return *this;
}

std::string Map::Bytes() const {
  std::string file;
  for (const std::string& section : WriteSections(*model_)) file += section;
  return file;
}

size_t Map::OffsetOf(Section section) const {
  const std::vector<std::string> sections = WriteSections(*model_);
  size_t offset = 0;
  for (size_t i = 0; i < static_cast<size_t>(section); ++i) offset += sections[i].size();
  return offset;
}

void Map::Save(const std::string& path) const {
  std::ofstream file(path, std::ios::binary);
  file << Bytes() << std::flush;
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace mapbuilder
