// A compiled map file in the making, and the writers of its inner formats.
#pragma once

#include <stdexcept>

#include "mapbuilder/big_endian.h"
#include "mapbuilder/model.h"
#include "mapbuilder/pool.h"

namespace mapbuilder {

class Image {
 public:
  explicit Image(const Model& source) : model(source) {}

  // For the sections that are pools, and for the member lists.
  Pool& pool(Section section) {
    return pools_.try_emplace(section, model.poolShift, RoomShift(section)).first->second;
  }
  // For the other sections.
  std::string& area(Section section) { return areas_[section]; }
  const std::string& BytesOf(Section section) {
    return pools_.contains(section) ? pool(section).bytes() : area(section);
  }

  // 0 for an empty literal.
  uint16_t LiteralId(const Literal& literal) { return pool(Section::Literals).AddIfAny(literal.code()); }

  const Model& model;
  size_t restrictionCount = 0;

 private:
  // The oldest versions store these pools on units half the size, in an encoding that can be longer: each
  // entry takes four times its room.
  unsigned RoomShift(Section section) const {
    const bool halved =
        model.minorVersion <= 3 &&
        (section == Section::MemberValues || section == Section::Literals || section == Section::Rules);
    if (halved && model.poolShift < 2)
      throw std::invalid_argument("an older map needs a pool shift of 2 or more");
    return halved ? model.poolShift - 2u : model.poolShift;
  }

  std::map<Section, Pool> pools_;
  std::map<Section, std::string> areas_;
};

inline constexpr size_t kTypeSize = 88;
inline constexpr size_t kCardSize = 64;
inline constexpr size_t kComponentSize = 16;

inline std::string Patched(std::string record, const std::vector<Patch>& patches) {
  for (const Patch& patch : patches) Put(record, patch.offset, patch.bytes);
  return record;
}

// Adds the type and component records, the build offsets and all that they refer to.
void WriteTypes(Image& image);

// Each adds to the image and returns the id.
// A restriction of characters is written as the character set of its item reads it.
uint16_t WriteRestriction(Image& image, const Restriction& restriction, Charset set);
uint16_t WriteComponentRule(Image& image, const Expr& rule);
uint16_t WriteMapRule(Image& image, const Expr& rule);

// Returns the program's offset in the build code.
uint32_t WriteProgram(Image& image, const Program& program);

}  // namespace mapbuilder
