#include <array>
#include <cctype>
#include <cstdio>
#include <stdexcept>

#include "mapbuilder/image.h"
#include "mapbuilder/text.h"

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

// The characters of a text, one string of UTF-8 each.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> characters;
  for (size_t at = 0; at < text.size();) {
    size_t length = 1;
    while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80)
      ++length;
    characters.emplace_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

char32_t CodePoint(std::string_view character) {
  const auto byte = [&](size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
  switch (character.size()) {
    case 1:
      return byte(0);
    case 2:
      return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
      return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
      return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
  }
}

std::string Utf8Of(char32_t code) {
  std::string text;
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code >> 18);
    text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

bool IsIcuSet(Charset set) { return set >= Charset::IcuUtf8; }

// A table of a character restriction holds one entry for each value of the byte that names a character:
// the low byte of a two-byte Unicode character, whose high byte must then be 0, or every byte of a character
// elsewhere. A character of several bytes there is allowed by its first byte where it stands, and by the
// rest as later characters.
class CharacterTable {
 public:
  enum Flag : uint8_t { kFirst = 0x01, kLater = 0x02 };

  explicit CharacterTable(Charset set) : set_(set) {}

  void Allow(std::string_view character, uint8_t flag) {
    const std::string bytes = Encoded(character, set_);
    if (set_ == Charset::Ucs2Be || set_ == Charset::Ucs2Le) {
      const size_t high = set_ == Charset::Ucs2Be ? 0 : 1;
      if (bytes.size() != 2 || bytes[high] != 0) {
        throw std::invalid_argument("the character '" + std::string(character) +
                                    "' has no entry in the table of a two-byte restriction");
      }
      table_[static_cast<unsigned char>(bytes[1 - high])] |= flag;
      return;
    }
    for (size_t i = 0; i < bytes.size(); ++i)
      table_[static_cast<unsigned char>(bytes[i])] |= i == 0 ? flag : uint8_t{kLater};
  }
  // Allows the characters of `other` that it allows as `flag` here, or those that it doesn't.
  void Merge(const CharacterTable& other, uint8_t flag, bool negated) {
    for (size_t i = 0; i < table_.size(); ++i) {
      const uint8_t entry = static_cast<uint8_t>(other.table_[i]);
      const uint8_t wanted = negated ? (entry & flag) ^ flag : entry;
      table_[i] = static_cast<char>(table_[i] | wanted);
    }
  }
  Charset set() const { return set_; }
  const std::string& bytes() const { return table_; }

 private:
  Charset set_;
  std::string table_ = std::string(256, '\0');
};

// A class of a regular expression that names the characters, each as a code point.
std::string ClassOf(std::string_view text) {
  if (text.empty()) return "(?!)";  // nothing
  std::string pattern = "[";
  for (const std::string& character : Characters(text)) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(CodePoint(character)));
    pattern += hex;
  }
  return pattern + "]";
}

// Sets served by ICU read a restriction of characters as a regular expression; the others as a table.
uint16_t WriteAllowedCharacters(Image& image, const Restriction& restriction, Charset set) {
  if (IsIcuSet(set)) {
    std::string pattern = ClassOf(restriction.first);
    if (!restriction.later.empty()) pattern += ClassOf(restriction.later) + "*";
    return WriteRecord(image, Utf16Be(pattern) + U16(0));
  }
  CharacterTable table(set);
  for (const std::string& character : Characters(restriction.first))
    table.Allow(character, CharacterTable::kFirst);
  for (const std::string& character : Characters(restriction.later))
    table.Allow(character, CharacterTable::kLater);
  return WriteRecord(image, table.bytes());
}

// A set built in has no regular expressions, but a table holds those of the forms C, C*, C+ and C D*, where
// C and D are single characters or bracketed classes of characters and ranges, "^" first negating them.
class PatternAsTable {
 public:
  PatternAsTable(std::string_view pattern, Charset set) : pattern_(pattern), table_(set) {}

  std::string Table() {
    Class(CharacterTable::kFirst);
    if (Take('*') || Take('+')) {
      Class(CharacterTable::kLater, first_);
    } else if (at_ < pattern_.size()) {
      Class(CharacterTable::kLater);
      if (!Take('*')) Refuse();
    }
    if (at_ != pattern_.size()) Refuse();
    return table_.bytes();
  }

 private:
  [[noreturn]] void Refuse() const {
    throw std::invalid_argument("the pattern '" + std::string(pattern_) +
                                "' cannot be held by a table of characters");
  }
  bool Take(char wanted) {
    if (at_ >= pattern_.size() || pattern_[at_] != wanted) return false;
    ++at_;
    return true;
  }
  // One character of the pattern, escaped or not. An escaped letter or digit is a class or a code of the
  // expression's own, which a table doesn't read.
  std::string Character() {
    const bool escaped = Take('\\');
    if (at_ >= pattern_.size() || (escaped && std::isalnum(static_cast<unsigned char>(pattern_[at_]))))
      Refuse();
    const std::string character = Characters(pattern_.substr(at_)).front();
    at_ += character.size();
    return character;
  }

  // A class read from the pattern, or one read before.
  void Class(uint8_t flag) {
    std::vector<std::string> members;
    bool negated = false;
    if (Take('[')) {
      negated = Take('^');
      while (!Take(']')) {
        const std::string low = Character();
        if (at_ + 1 < pattern_.size() && pattern_[at_] == '-' && pattern_[at_ + 1] != ']') {
          ++at_;
          const char32_t high = CodePoint(Character());
          for (char32_t code = CodePoint(low); code <= high; ++code) members.push_back(Utf8Of(code));
        } else {
          members.push_back(low);
        }
      }
    } else {
      if (at_ < pattern_.size() &&
          std::string_view("*+?.|(){}^$").find(pattern_[at_]) != std::string_view::npos)
        Refuse();
      members.push_back(Character());
    }
    Class(flag, {members, negated});
    if (flag == CharacterTable::kFirst) first_ = {members, negated};
  }
  struct Members {
    std::vector<std::string> characters;
    bool negated = false;
  };
  void Class(uint8_t flag, const Members& members) {
    CharacterTable allowed(table_.set());
    for (const std::string& character : members.characters) allowed.Allow(character, flag);
    table_.Merge(allowed, flag, members.negated);
  }

  std::string_view pattern_;
  size_t at_ = 0;
  CharacterTable table_;
  Members first_;
};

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

uint16_t WriteRestriction(Image& image, const Restriction& restriction, Charset set) {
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
      return WriteAllowedCharacters(image, restriction, set);
    case Kind::Pattern:
      if (!IsIcuSet(set)) return WriteRecord(image, PatternAsTable(restriction.first, set).Table());
      return WriteRecord(image, Utf16Be(restriction.first) + U16(0));
    case Kind::Translation:
      return WriteTranslation(image, restriction);
  }
  return 0;
}

}  // namespace mapbuilder
