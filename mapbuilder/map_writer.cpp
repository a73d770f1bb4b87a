#include "mapbuilder/map_writer.h"

#include "mapbuilder/image.h"
#include "mapbuilder/older_versions.h"
#include "mapbuilder/program_generator.h"

namespace mapbuilder {
namespace {

constexpr size_t kHeaderSize = 208;
constexpr unsigned kMajorVersion = 2;
constexpr unsigned kMinorVersion = 7;
constexpr unsigned kLoopCounters = 16;

// Where the header keeps a pool's number of entries, its size and its unit shift.
struct PoolFields {
  Section pool;
  size_t count;
  size_t size;
  size_t shift;
};

constexpr PoolFields kPoolFields[] = {
    {Section::TypeNames, 16, 64, 112},    {Section::MemberValues, 18, 68, 113},
    {Section::Literals, 20, 72, 114},     {Section::Rules, 22, 76, 115},
    {Section::MapNames, 24, 80, 116},     {Section::CardNames, 26, 84, 117},
    {Section::CardCommands, 28, 88, 118}, {Section::AuditPaths, 30, 92, 122},
    {Section::EditStrings, 32, 96, 123},  {Section::DatabaseInfo, 46, 108, 121},
    {Section::ElementInfo, 128, 52, 124}, {Section::Namespaces, 130, 56, 125},
};

enum CardFlag : unsigned {
  kUpdate = 0x01,
  kInput = 0x100,
  kNoDataItems = 0x200,
  kRootIsItem = 0x400,
  kRootIsBinary = 0x800,
  kAppend = 0x1000,
  kReuseWorkFile = 0x2000,
};

// The card of a functional map shares the data of the executable map's card with the same source id. All
// outputs have one id, so that a functional map can be called from any of them.
constexpr unsigned kFirstInputSource = 1;
constexpr unsigned kOutputSource = 0x8000;

std::string CardRecord(Image& image, const CardModel& card, bool isInput, unsigned source) {
  const TypeModel& root = image.model[card.type];
  Pool& commands = image.pool(Section::CardCommands);
  std::string record(kCardSize, '\0');
  Put(record, 0, U16(card.name.empty() ? 0 : image.pool(Section::CardNames).AddName(U16(0) + card.name)));
  Put(record, 2, U16(image.pool(Section::TypeNames).AddName(root.name)));
  Put(record, 4, U16(card.type.number()));
  Put(record, 6, U16(source));
  Put(record, 8, U16(commands.AddIfAny(card.command)));
  Put(record, 16, U16(commands.AddIfAny(card.parserCommand)));
  Put(record, 18, U16(commands.AddIfAny(card.extraCommand)));
  Put(record, 34, U8(card.fetchUnit ? 0 : 1));
  Put(record, 35, U8(card.adapter));
  Put(record, 36,
      U32(BitIf(card.update, kUpdate) | BitIf(isInput, kInput) | BitIf(card.withoutDataItems, kNoDataItems) |
          BitIf(root.item.has_value(), kRootIsItem) |
          BitIf(root.item && root.item->isBinary(), kRootIsBinary) | BitIf(card.append, kAppend) |
          BitIf(card.reuseWorkFile, kReuseWorkFile)));
  Put(record, 44, U8(card.objectCheck));
  Put(record, 52, U32(image.pool(Section::Namespaces).AddIfAny(card.namespaces)));
  Put(record, 56, U32(card.fetchUnit.value_or(0)));
  return record;
}

void WriteMap(Image& image, const MapModel& map) {
  const bool isExecutable = &map == &image.model.maps.front();
  std::string& cards = image.area(Section::Cards);
  const size_t firstCard = cards.size() / kCardSize;
  image.area(Section::Maps) += U16(image.pool(Section::MapNames).AddName(map.name)) + U16(0) +
                               U16(map.inputs.size()) + U16(firstCard) + U16(map.outputs.size()) +
                               U16(firstCard + map.inputs.size()) + U32(0);

  unsigned source = kFirstInputSource;
  for (const CardModel& card : map.inputs) {
    cards +=
        Patched(CardRecord(image, card, true, isExecutable ? source++ : kFirstInputSource), card.patches);
  }
  for (const CardModel& card : map.outputs) {
    const Presence presence = isExecutable ? Presence::Required : Presence::Optional;
    std::string record = CardRecord(image, card, false, kOutputSource);
    Put(record, 48, U32(WriteProgram(image, CardProgram(image.model, card, presence))));
    cards += Patched(record, card.patches);
  }
}

void WriteAuditItem(Image& image, const AuditModel& audit) {
  std::string path = U16(audit.path.words().size() + 1) + U16(image.model.IndexOf(audit.path.card()));
  for (const uint16_t word : audit.path.words()) path += U16(word);
  const std::string entry = U16(1) + Counted16(path + audit.label) + '\0';
  const unsigned unit = image.pool(Section::AuditPaths).Add(entry) - 1;
  image.area(Section::AuditItems) +=
      U16(unit) + U8(static_cast<unsigned>(audit.lines)) +
      U8(static_cast<unsigned>(audit.detail) | static_cast<unsigned>(audit.data));
}

std::string Header(Image& image) {
  const Model& model = image.model;
  std::string header(kHeaderSize, '\0');
  Put(header, 0, "VOREXEC.MAP");
  Put(header, 12, U8(kMajorVersion) + U8(kMinorVersion) + U8(model.flags) + U8(kLoopCounters));
  for (size_t i = 0; i < model.settingsTexts.size(); ++i) {
    Put(header, 188 + 2 * i, U16(image.pool(Section::CardCommands).AddIfAny(model.settingsTexts[i])));
  }
  for (const PoolFields& fields : kPoolFields) {
    Put(header, fields.count, U16(image.pool(fields.pool).count()));
    Put(header, fields.size, U32(image.pool(fields.pool).bytes().size()));
    Put(header, fields.shift, U8(model.poolShift));
  }
  Put(header, 34, U16(model.maps.size()));
  Put(header, 36, U16(image.area(Section::Cards).size() / kCardSize));
  Put(header, 38, U16(model.types.size()));
  Put(header, 40, U16(image.area(Section::Components).size() / kComponentSize));
  Put(header, 44, U16(model.maps.front().inputs.size() + model.maps.front().outputs.size()));
  Put(header, 48, U16(model.audits.size()));
  Put(header, 50, U16(image.restrictionCount));
  Put(header, 60, U32(image.area(Section::Restrictions).size()));
  Put(header, 100, U32(image.pool(Section::MemberLists).bytes().size()));
  Put(header, 104, U32(image.area(Section::BuildCode).size()));
  Put(header, 120, U8(model.poolShift - 1));  // member lists count their units in words
  return Patched(header, model.headerPatches);
}

}  // namespace

std::vector<std::string> WriteSections(const Model& model) {
  Image image(model);
  WriteTypes(image);
  for (const MapModel& map : model.maps) WriteMap(image, map);
  for (const AuditModel& audit : model.audits) WriteAuditItem(image, audit);
  for (const std::string& settings : model.databases) image.pool(Section::DatabaseInfo).AddText(settings);
  image.area(Section::Header) = Header(image);

  std::vector<std::string> sections;
  for (int i = 0; i < static_cast<int>(Section::End); ++i) sections.push_back(image.BytesOf(Section{i}));
  ToOlderVersion(model, sections, model.minorVersion);
  return sections;
}

}  // namespace mapbuilder
