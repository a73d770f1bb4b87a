// The contents of a compiled map file, in memory and checked.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mapfile/map_file.h"
#include "mapfile/records.h"
#include "mapfile/string_pool.h"
#include "value/number_format.h"

namespace nexapi {

// Every type number, component range and pool id in the records names something that is there, and no chain
// of parents, partitions or audit links goes round.
struct CompiledMap {
  XCFHeader header;
  CharSet mapCharset = CharSet::ASCII;  // ASCII or SJIS

  std::vector<TypeRec> types;
  std::vector<CARDREC> cards;  // those of the executable map first: its inputs, then its outputs
  std::vector<MAPREC> maps;
  std::vector<COMP> comps;
  Buffer auditItems;
  Buffer restricts;
  std::vector<ByteView> restrictIndex;  // the RESTRICT records by id; entry 0 is empty
  Buffer memberLists;
  unsigned memberListShift = 0;        // a list's number, less one, shifted by this is where it begins
  std::vector<uint32_t> buildOffsets;  // of each type's program in buildCode; see HasProgram
  Buffer buildCode;

  STRPOOL typeNames;
  STRPOOL memberValues;
  STRPOOL literals;
  STRPOOL rules;
  STRPOOL mapNames;
  STRPOOL cardNames;
  STRPOOL cardCommands;
  STRPOOL elementInfo;
  STRPOOL namespaces;
  STRPOOL dbInfo;
  STRPOOL auditPaths;
  STRPOOL editStrings;

  bool Has(MapFlag flag) const { return header.flags().Has(flag); }
  DefaultTextLength defaultTextLength() const {
    return Has(MapFlag::WideDefaultLength) ? DefaultTextLength::TwoBytes : DefaultTextLength::OneByte;
  }
  const MAPREC& executable() const { return maps[0]; }
  uint16_t executableCardCount() const { return executable().inputCount + executable().outputCount; }
  CharSet Resolve(CharSet set) const { return nexapi::Resolve(set, mapCharset); }

  // A run reads occurrence limits from its own copy of the components.
  std::span<const COMP> ComponentsOf(const TypeRec& type) const {
    return std::span(comps).subspan(type.firstComp, type.compCount);
  }
  bool HasPartitionedParent(const TypeRec& type) const { return types[type.parent].isPartitioned(); }
  static bool HasProgram(uint32_t buildOffset) { return buildOffset > 1; }
  // Where the type's program starts in buildCode; none when it has none.
  std::optional<uint32_t> ProgramOf(TypeId type) const {
    const uint32_t offset = buildOffsets[type];
    return HasProgram(offset) ? std::optional(offset) : std::nullopt;
  }

  // The type's name, followed by those of its ancestors.
  std::string BuildTypeName(TypeId type) const;
  std::string_view MapName(uint16_t map) const { return mapNames.Text(maps[map].nameId); }
  // The first map of that name, or the number of maps.
  uint16_t GetMapNumber(std::string_view name) const;

  // The set of an item, or of the first item inside a group; NATIVE when there is none.
  CharSet FindCharSet(TypeId type) const;
  // Gives the set to the type if it is an item, and to every item inside it.
  void SetTypeCharset(TypeId type, CharSet charset);
};

// Reads and checks a whole file. Throws MapRefused.
CompiledMap ReadXCF(const HOSTIO& host, const std::string& fileName);

}  // namespace nexapi
