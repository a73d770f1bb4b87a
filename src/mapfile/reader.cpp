/*
 * Loads a compiled map into memory and hands it out only after its records and its rule code have
 * been checked. ReadXCF tests the version first, then has ReadSections read the records, the other
 * sections and the string pools into one CompiledMap. Maps of older versions are converted along
 * the way by a single OlderMap built from the header's minor version, so the checks that come last
 * see the converted form. Within ReadSections the order matters: views are taken only from buffers
 * already stored in the map, and the type fields are converted once the literals are there.
 */
#include "mapfile/checks.h"
#include "mapfile/compiled_map.h"
#include "mapfile/older_maps.h"

namespace nexapi {
namespace {

std::vector<TypeRec> DecodeTypes(ByteView records) {
  std::vector<TypeRec> types;
  Reserve(types, records.size() / TypeRec::kSize, Allocation::MainBlock);
  for (; !records.empty(); records = records.subspan(TypeRec::kSize)) {
    // The record doesn't carry its own id: the number of types decoded so far becomes the id, so
    // the third record gets id 2 and `types[id]` finds a type directly.
    types.push_back(TypeRec::Decode(static_cast<TypeId>(types.size()), records.first<TypeRec::kSize>()));
  }
  return types;
}

std::vector<uint32_t> DecodeOffsets(ByteView words) {
  std::vector<uint32_t> offsets;
  for (; !words.empty(); words = words.subspan(sizeof(uint32_t))) {
    Push(offsets, LoadBE32(words.data()), Allocation::MainBlock);
  }
  return offsets;
}

// Each record begins with its own length.
std::vector<ByteView> IndexRestrictions(ByteView area, uint16_t count) {
  // Slot 0 is an empty view, so restrictions are numbered from 1. With a count of 2 the loop runs
  // until the index holds three views.
  std::vector<ByteView> index(1);
  while (index.size() <= count) {
    Require(area.size() >= sizeof(uint32_t));
    const uint32_t length = LoadBE32(area.data());
    // The length includes its own four bytes. The lower bound keeps the walk moving forward, since
    // a length of 0 would leave it on the same record; the upper bound keeps `first` and `subspan`
    // inside the area.
    Require(length >= sizeof(uint32_t) && length <= area.size());
    Push(index, area.first(length), Allocation::MainBlock);
    area = area.subspan(length);
  }
  return index;
}

// A pool whose texts an older map encodes in its own way.
STRPOOL ReadConverted(const MapFile& file, Section section, const OlderMap& older,
                      void (OlderMap::*convert)(Buffer&, unsigned&) const) {
  Buffer blob = file.Read(section);
  // The conversion gets the shift by reference along with the blob, so the pool below is built
  // with whatever unit size the conversion leaves, not with the header's.
  unsigned shift = file.header().ShiftOf(section);
  if (older.hasOldTexts() && !blob.empty()) {
    try {
      (older.*convert)(blob, shift);
    } catch (const std::bad_alloc&) {
      throw OutOfMemory(Allocation::StringPool, blob.size() * 2);
    }
  }
  return MapFile::PoolOf(section, std::move(blob), shift);
}

// A failed conversion reports the size it asked for with the detail of a pool, as does every conversion.
Buffer WidenedTypes(const MapFile& file, const OlderMap& older) {
  Buffer records = file.Read(Section::Types);
  try {
    return older.WidenTypes(records, file.header().typeCount());
  } catch (const std::bad_alloc&) {
    throw OutOfMemory(Allocation::StringPool, size_t{file.header().typeCount()} * TypeRec::kSize);
  }
}

CompiledMap ReadSections(const MapFile& file) {
  const XCFHeader& header = file.header();
  const OlderMap older(header.minor());
  CompiledMap map;
  map.header = header;
  map.mapCharset = map.Has(MapFlag::DoubleByte) ? CharSet::SJIS : CharSet::ASCII;

  // The raw records are kept in a local after decoding because ConvertTypeFields needs them again
  // further down.
  Buffer typeRecords = WidenedTypes(file, older);
  map.types = DecodeTypes(typeRecords);
  map.cards = file.ReadRecords<CARDREC>(Section::Cards, header.cardCount());
  map.maps = file.ReadRecords<MAPREC>(Section::Maps, header.mapCount());
  map.comps = file.ReadRecords<COMP>(Section::Comps, header.compCount());
  map.auditItems = file.Read(Section::AuditItems);
  map.restricts = file.Read(Section::Restrictions);
  // The index holds views into the buffer just stored in the map, not copies, so that buffer must
  // not be resized or replaced while the index is in use.
  map.restrictIndex = IndexRestrictions(map.restricts, header.restrictionCount());
  map.buildOffsets = DecodeOffsets(file.Read(Section::BuildOffsets));
  map.memberLists = file.Read(Section::MemberLists);
  map.memberListShift = header.ShiftOf(Section::MemberLists);

  map.typeNames = file.ReadPool(Section::TypeNames);
  map.memberValues = ReadConverted(file, Section::MemberValues, older, &OlderMap::ConvertMemberValues);
  map.literals = ReadConverted(file, Section::Literals, older, &OlderMap::ConvertLiterals);
  // Minor version 6 takes a path of its own: the external calls are renumbered in the buffer
  // itself, and the pool keeps the header's shift.
  if (header.minor() == 6) {
    Buffer rules = file.Read(Section::Rules);
    older.RenumberExternalCalls(rules, header.ShiftOf(Section::Rules));
    map.rules = MapFile::PoolOf(Section::Rules, std::move(rules), header.ShiftOf(Section::Rules));
  } else {
    map.rules = ReadConverted(file, Section::Rules, older, &OlderMap::ConvertRules);
  }
  map.mapNames = file.ReadPool(Section::MapNames);
  map.cardNames = file.ReadPool(Section::CardNames);
  map.cardCommands = file.ReadPool(Section::CardCommands);
  map.elementInfo = file.ReadPool(Section::ElementInfo);
  map.namespaces = file.ReadPool(Section::Namespaces);
  map.dbInfo = file.ReadPool(Section::DbInfo);
  map.auditPaths = file.ReadPool(Section::AuditPaths);
  map.editStrings = file.ReadPool(Section::EditStrings);
  map.buildCode = file.Read(Section::BuildCode);
  if (!older.isCurrent()) {
    older.ConvertTypeFields(map.types, typeRecords, map.literals);
    older.ConvertHeader(map.header);
  }
  // Converted pools may differ in size and shift from what the header was read with, so the header
  // is made to describe the three pools as they now stand.
  if (older.hasOldTexts()) {
    map.header.DescribePool(Section::MemberValues, map.memberValues);
    map.header.DescribePool(Section::Literals, map.literals);
    map.header.DescribePool(Section::Rules, map.rules);
  }
  return map;
}

}  // namespace

CompiledMap ReadXCF(const HOSTIO& host, const std::string& fileName) {
  const MapFile file(host, fileName);
  Require(file.header().hasKnownMajor());
  // An unknown minor version is refused with a run code of its own, before ReadSections interprets
  // anything by that version.
  if (!file.header().hasKnownMinor()) throw MapRefused{RunCode::MapVersion};

  CompiledMap map = ReadSections(file);
  CheckRecords(map);
  CheckCode(map);
  return map;
}

}  // namespace nexapi
