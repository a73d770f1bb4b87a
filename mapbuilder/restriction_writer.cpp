#include <array>

#include "mapbuilder/image.h"

namespace mapbuilder {
namespace {

// The table of a character restriction, with room for a word for each byte value.
constexpr size_t kTableSize = 512;

// A bound is one counted run, even when it is empty.
std::string Bound(const std::string& value) {
  return PaddedToEven(Counted16(U8(1) + Counted8(value) + '\0'));
}

uint16_t WriteMemberList(Image& image, const Restriction& restriction) {
  Pool& values = image.pool(Section::MemberValues);
  std::string list = U16(restriction.members.size() + restriction.ranges.size());
  for (const Literal& member : restriction.members) list += U16(values.AddText(member.code()));
  for (const Range& range : restriction.ranges) {
    const unsigned flags = BitIf(range.excludesHigh, 0x01) | BitIf(range.excludesLow, 0x02);
    list += U16(values.AddText(U8(flags) + U8(0) + Bound(range.low) + Bound(range.high)));
  }
  return image.pool(Section::MemberLists).Add(list);
}

uint16_t WriteRecord(Image& image, std::string table, const std::string& data = {}, size_t secondList = 0) {
  if (table.size() < kTableSize) table.resize(kTableSize);
  const std::string body = PaddedToEven(U16(secondList) + U16(0) + table + data);
  image.area(Section::Restrictions) += U32(4 + body.size()) + body;
  return static_cast<uint16_t>(++image.restrictionCount);
}

uint16_t WriteAllowedCharacters(Image& image, const Restriction& restriction) {
  std::string table(256, '\0');
  for (const unsigned char byte : restriction.first) table[byte] |= 0x01;
  for (const unsigned char byte : restriction.later) table[byte] |= 0x02;
  return WriteRecord(image, table);
}

using TranslationTable = std::array<uint16_t, 256>;

// The replacements gathered by their first byte, each of which gets `mark` in the table.
std::string KeyList(const std::vector<Replacement>& replacements, uint16_t mark, TranslationTable& table) {
  std::map<unsigned char, std::string> byKey;
  for (const Replacement& replacement : replacements) {
    byKey[replacement.from.at(0)] += Counted8(replacement.from) + Counted8(replacement.to);
  }
  std::string list;
  for (const auto& [key, alternatives] : byKey) {
    table[key] |= mark;
    list += U8(key) + U16(2 + alternatives.size() + 1) + alternatives + '\0';
  }
  return list;
}

uint16_t WriteTranslation(Image& image, const Restriction& restriction) {
  enum Mark : uint16_t { kInputList = 0x2000, kOutputList = 0x4000, kSingle = 0x8000 };
  TranslationTable entries{};
  std::string data = KeyList(restriction.input, kInputList, entries);
  const size_t secondList = data.size();
  data += KeyList(restriction.output, kOutputList, entries);
  // On input the mark says that a byte stands for itself; on output it leads to the byte's replacement.
  for (const unsigned char byte : restriction.first) {
    entries[byte] |= kSingle | data.size();
    data += U8(1) + U8(byte);
  }
  std::string table;
  for (const uint16_t entry : entries) table += U16(entry);
  return WriteRecord(image, table, data, secondList);
}

}  // namespace

uint16_t WriteRestriction(Image& image, const Restriction& restriction) {
  using Kind = Restriction::Kind;
  switch (restriction.kind) {
    case Kind::None:
      break;
    case Kind::Member:
      return image.pool(Section::MemberValues).AddText(restriction.members.front().code());
    case Kind::Members:
    case Kind::Ranges:
      return WriteMemberList(image, restriction);
    case Kind::Characters:
      return WriteAllowedCharacters(image, restriction);
    case Kind::Pattern:
      return WriteRecord(image, Utf16Be(restriction.first) + U16(0));
    case Kind::Translation:
      return WriteTranslation(image, restriction);
  }
  return 0;
}

}  // namespace mapbuilder
