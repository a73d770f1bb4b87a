/*
 * Converts the sections of a finished map in place, step by step. ToOlderVersion first rewrites
 * the type records, which still need the current literals to look up pads, then the rules or the
 * pools, and last the header. For minor versions up to 3 the pools shrink to half their size while
 * each entry keeps its unit number, so the ids held in other sections stay valid. In those
 * versions literal text inside pool entries, member values and rule code all goes through OldText.
 */
#include "mapbuilder/older_versions.h"

#include <stdexcept>

#include "mapbuilder/image.h"

namespace mapbuilder {
namespace {

// Includes the settings: 128 bytes of other fields, then the 64 of kSettingsSize.
constexpr size_t kShortHeaderSize = 192;
constexpr size_t kSettingsSize = 64;
constexpr size_t kIcuOption = 53;  // of the settings
// Two words: a mark or count, then the length of what follows.
constexpr size_t kEntryHead = 4;
constexpr unsigned kRuleMark = 0x0101;
// The top bit of a member's length word; the lower 15 bits are the length.
constexpr unsigned kNumberMember = 0x8000;
constexpr unsigned kOldExternalCall = 448;
constexpr unsigned kCharsetUnicode = 3;
constexpr unsigned kCharsetCii = 7;
constexpr unsigned kCharsetUnicodeLittle = 9;

// Never returns, so callers go on as if the refused case were excluded.
void Refuse(const std::string& what) { throw std::invalid_argument("an older map cannot carry " + what); }

// Big-endian: 01 2C gives 300. The casts keep bytes above 127 from turning negative. operator[]
// checks no bounds, so `at + 1` has to lie inside `bytes`.
unsigned Word(std::string_view bytes, size_t at) {
  return static_cast<unsigned>(static_cast<uint8_t>(bytes[at]) << 8 | static_cast<uint8_t>(bytes[at + 1]));
}

bool AllZero(std::string_view bytes) { return bytes.find_first_not_of('\0') == std::string_view::npos; }

// The old encoding of a compiled literal: bytes as they are, and one byte for each code.
std::string OldText(std::string_view code) {
  std::string old;
  // A NUL where a code is expected ends the literal. For example 01 02 'a' 'b' 03 becomes 'a' 'b'
  // FD.
  for (size_t at = 0; at < code.size() && code[at] != '\0';) {
    const auto element = static_cast<uint8_t>(code[at]);
    if (element == 1) {
      const size_t length = static_cast<uint8_t>(code.at(at + 1));
      for (const char byte : code.substr(at + 2, length)) {
        // In the old encoding these five bytes are the codes themselves, so the same byte in a
        // text would be read as one.
        if (static_cast<uint8_t>(byte) >= 250 && static_cast<uint8_t>(byte) <= 254)
          Refuse("the bytes 250 to 254");
        old += byte;
      }
      at += 2 + length;
    } else if (element >= 2 && element <= 5) {
      static constexpr char kOld[] = {'\xfe', '\xfd', '\xfc', '\xfb'};
      old += kOld[element - 2];
      ++at;
    } else if (element == 6) {
      // Code 6 holds three parts, each a length byte and a literal of its own, hence the
      // recursion. The lengths are written anew because conversion changes them.
      old += '\xfa';
      size_t part = at + 1;
      for (int i = 0; i < 3; ++i) {
        const size_t length = static_cast<uint8_t>(code.at(part));
        const std::string text = OldText(code.substr(part + 1, length));
        if (text.size() > 255) Refuse("a part of more than 255 bytes");
        old += Counted8(text);
        part += 1 + length;
      }
      at = part;
    } else {
      Refuse("a literal code " + std::to_string(element));
    }
  }
  return old;
}

// Whether an old member value would be read as a range of two texts.
bool LooksLikeRange(std::string_view payload, size_t lead, unsigned minor) {
  // A range is two texts, each behind a length word and padded to even, that end exactly with the
  // payload. With lead 2, x = 3 and y = 2, the second length sits at 2 + 2 + 3 + 1 = 8 and the
  // payload has to be 12 bytes.
  if (payload.size() < (minor == 2 ? 6u : 8u) || payload.size() <= Word(payload, lead)) return false;
  const size_t x = Word(payload, lead);
  const size_t highAt = lead + 2 + x + x % 2;
  if (highAt + 2 > payload.size()) return false;
  const size_t y = Word(payload, highAt);
  return highAt + 2 + y + y % 2 == payload.size();
}

std::string OldMemberValue(std::string_view payload, unsigned minor) {
  // Minor version 3 keeps the word in front of a range and version 2 has none. The current payload
  // has it, which is why the test below passes 2 and 3 whatever `minor` is.
  const size_t lead = minor == 3 ? 2 : 0;
  if (LooksLikeRange(payload, 2, 3)) {
    if (minor == 2 && Word(payload, 0) != 0) Refuse("the bounds of a range that excludes them");
    const size_t x = Word(payload, 2);
    const size_t highAt = 4 + x + x % 2;
    const std::string low = OldText(payload.substr(4, x));
    const std::string high = OldText(payload.substr(highAt + 2, Word(payload, highAt)));
    return (minor == 3 ? std::string(payload.substr(0, 2)) : "") + PaddedToEven(Counted16(low)) +
           PaddedToEven(Counted16(high));
  }
  std::string old = OldText(payload);
  // The old layout has no mark to tell the two apart, so a single value that happens to have the
  // shape of a range would be misread.
  if (LooksLikeRange(old, lead, minor)) Refuse("a member value that reads as a range");
  return old;
}

// Turns counted members into a comma-separated list: the text a"b and the number 12 become
// "a""b",12. Numbers stand without quotes, so they may contain nothing but digits.
std::string OldSeries(std::string_view payload) {
  std::string old;
  const size_t count = Word(payload, 0);
  size_t at = 2;
  for (size_t i = 0; i < count; ++i) {
    const unsigned length = Word(payload, at);
    const std::string text = OldText(payload.substr(at + 2, length & ~kNumberMember));
    if (!old.empty()) old += ',';
    if ((length & kNumberMember) != 0) {
      if (text.find_first_not_of("0123456789") != std::string::npos)
        Refuse("a number member that is not digits");
      old += text;
    } else {
      old += '"';
      for (const char byte : text) old += byte == '"' ? std::string("\"\"") : std::string(1, byte);
      old += '"';
    }
    at += 2 + (length & ~kNumberMember);
  }
  return old;
}

std::string OldCode(std::string_view code) {
  std::string old;
  // The opening START_OF_RULE takes 4 bytes and carries the length of the code behind it. It is
  // set aside here and written again at the end, when the converted length is known.
  const bool headed = code.size() >= 4 && Word(code, 0) == static_cast<unsigned>(Op::START_OF_RULE);
  for (size_t at = headed ? 4 : 0; at + 4 <= code.size();) {
    const unsigned op = Word(code, at);
    const std::string_view payload = code.substr(at + 4, Word(code, at + 2));
    std::string converted(payload);
    // OldText drops the closing NUL, so it is put back, and Counted16 then includes it in the
    // length.
    if (op == static_cast<unsigned>(Op::STRING_LITERAL)) converted = OldText(payload) + '\0';
    if (op == static_cast<unsigned>(Op::LITERAL_SERIES)) converted = OldSeries(payload);
    old += U16(op) + Counted16(converted);
    at += 4 + payload.size();
  }
  return headed ? U16(static_cast<unsigned>(Op::START_OF_RULE)) + U16(old.size()) + old : old;
}

// The units that an entry of this length takes. Only a literal ends in a NUL that its length leaves out; a
// rule or a member value may fill its last unit to the end.
size_t UnitsOf(size_t length, unsigned shift, bool endsInNul) {
  // With shift 4 and length 12, 4 + 12 = 16 bytes fill one unit; a NUL makes it 17 and so two
  // units.
  return (kEntryHead + length + (endsInNul ? 1 : 0) + (size_t{1} << shift) - 1) >> shift;
}

// Each entry keeps its unit on units half the size; the builder left room for that.
template <typename Convert>
std::string HalvedPool(const std::string& blob, unsigned shift, bool rules, bool endsInNul, Convert convert) {
  std::vector<std::pair<size_t, std::string>> entries;
  for (size_t unit = 0; (unit << shift) + kEntryHead <= blob.size();) {
    const std::string_view at = std::string_view(blob).substr(unit << shift);
    // Skips the empty units left as room behind an entry.
    if (rules ? Word(at, 0) != kRuleMark : Word(at, 0) == 0) {
      ++unit;
      continue;
    }
    const size_t length = Word(at, 2);
    entries.emplace_back(unit,
                         std::string(at.substr(0, 2)) + Counted16(convert(at.substr(kEntryHead, length))));
    unit += UnitsOf(length, shift, endsInNul);
  }
  std::string old(blob.size() / 2, '\0');
  for (size_t i = 0; i < entries.size(); ++i) {
    // With shift 3, unit 5 moves from byte 40 to byte 20 and is still unit 5 on units of 4 bytes.
    const size_t start = entries[i].first << (shift - 1);
    const size_t end = i + 1 < entries.size() ? entries[i + 1].first << (shift - 1) : old.size();
    // The extra 1 keeps a zero byte behind each entry, before the next one begins.
    if (start + entries[i].second.size() + 1 > end) Refuse("an entry that outgrows its room");
    Put(old, start, entries[i].second);
  }
  return old;
}

void RenumberExternalCalls(std::string& rules, unsigned shift) {
  for (size_t unit = 0; (unit << shift) + kEntryHead <= rules.size();) {
    const size_t entry = unit << shift;
    if (Word(rules, entry) != kRuleMark) {
      ++unit;
      continue;
    }
    const size_t length = Word(rules, entry + 2);
    const size_t end = entry + kEntryHead + length;
    size_t at = entry + kEntryHead;
    if (Word(rules, at) == static_cast<unsigned>(Op::START_OF_RULE)) at += 4;
    for (; at + 4 <= end; at += 4 + Word(rules, at + 2)) {
      // Old and new opcode are both one word, so no length or offset changes.
      if (Word(rules, at) == static_cast<unsigned>(Op::EXTERNAL_FUNC)) Put(rules, at, U16(kOldExternalCall));
    }
    unit += UnitsOf(length, shift, false);
  }
}

std::string PadCharacter(const std::string& literals, unsigned shift, unsigned id, unsigned charset) {
  // An id is the unit offset plus 1.
  const std::string_view entry = std::string_view(literals).substr(size_t{id - 1} << shift);
  const std::string_view literal = entry.substr(kEntryHead, Word(entry, 2));
  const bool wide = charset == kCharsetUnicode || charset == kCharsetUnicodeLittle || charset == kCharsetCii;
  const size_t size = wide ? 2 : 1;
  // The literal has to be a single text element: 01, the size, then one character of that size.
  if (literal.size() != 2 + size || literal[0] != '\x01' || static_cast<size_t>(literal[1]) != size) {
    Refuse("a pad that is not one character");
  }
  const std::string_view pad = literal.substr(2);
  if (!wide) return std::string(pad);
  const char lead = charset == kCharsetCii ? '\x23' : '\0';
  // The index of the byte that is kept: 00 20 keeps the second, and little-endian 20 00 the first.
  // The other byte has to be the set's fixed lead, since it is lost.
  const size_t at = charset == kCharsetUnicodeLittle ? 0 : 1;
  if (pad[1 - at] != lead) Refuse("a pad outside the first row of its set");
  return std::string(1, pad[at]);
}

std::string OldType(std::string record, unsigned minor, const std::string& literals, unsigned shift) {
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(record[at]); };
  const bool isItem = (byte(31) & 0x01) != 0;
  // Refused first, because the move of the end fields further down overwrites these bytes.
  if (byte(72) > 1 || !AllZero(std::string_view(record).substr(84))) Refuse("sizes in characters or bidi");
  if (isItem && (byte(50) & 0x0a) != 0 && !AllZero(std::string_view(record).substr(66, 4))) {
    Refuse("character limits of a text");
  }
  if (minor <= 5 && isItem) {
    unsigned justification = 0;
    if ((byte(50) & 0x02) == 0) {
      const unsigned signs = byte(50) & 0x30;
      if (signs == 0x10) Refuse("a plus sign alone");
      justification = signs == 0x30 ? 1 : signs == 0x20 ? 2 : 0;
    }
    const std::string pad = (byte(52) & 0x01) != 0 ? PadCharacter(literals, shift, Word(record, 54), byte(33))
                                                   : std::string(1, '\0');
    // The character itself replaces the pad's id: byte 53 takes the pad, 54 the justification and
    // 55 what 53 held. The id at 54 has been read by now.
    Put(record, 53, pad + U8(justification) + record.substr(53, 1));
  }
  // The fields at the end of the record sit two bytes lower.
  Put(record, 72, record.substr(74, 10) + std::string(6, '\0'));
  if (minor >= 5) return record;
  if (!AllZero(std::string_view(record).substr(72))) Refuse("element information or a namespace");
  if (minor >= 3) return record.substr(0, 72);
  if (!AllZero(std::string_view(record).substr(40, 8))) Refuse("the fields of an external document");
  // Bytes 40 to 47 go, which leaves 40 + 24 = 64 bytes.
  return record.substr(0, 40) + record.substr(48, 24);
}

// The oldest files keep six settings as single bits of others, and the lister reads them from there.
std::string OldestSettings(std::string settings) {
  // Each row moves a byte into one bit: a 1 in byte 54 sets 0x10 in byte 56 and a 0 clears it. No
  // target byte is also a source, so the order of the rows does not matter.
  const struct {
    size_t byte;
    size_t into;
    uint8_t bit;
  } kBits[] = {{54, 56, 0x10}, {55, 57, 0x80}, {60, 58, 0x01},
               {61, 56, 0x04}, {62, 59, 0x40}, {63, 59, 0x80}};
  for (const auto& [byte, into, bit] : kBits) {
    // The lister reports bit 0x01 of byte 58 in place of byte 60 when that is 0.
    const auto value =
        static_cast<uint8_t>(byte == 60 && settings[byte] == '\0' ? settings[into] & bit : settings[byte]);
    if (value > 1) Refuse("a setting of more than one bit in minor version 2");
    settings[into] = static_cast<char>(value != 0 ? settings[into] | bit : settings[into] & ~bit);
  }
  return settings;
}

}  // namespace

// A refusal part of the way leaves `sections` half converted, so they are of no use after a throw.
void ToOlderVersion(const Model& model, std::vector<std::string>& sections, unsigned minor) {
  if (minor < kOldestMinorVersion || minor > kCurrentMinorVersion)
    Refuse("minor version " + std::to_string(minor));
  if (minor == kCurrentMinorVersion) return;
  auto section = [&](Section which) -> std::string& { return sections[static_cast<size_t>(which)]; };
  std::string& header = section(Section::Header);
  const unsigned shift = model.poolShift;
  Put(header, 13, U8(minor));

  // Has to come before the literals are halved: pad ids are looked up with the current shift.
  std::string types;
  const std::string& current = section(Section::Types);
  for (size_t at = 0; at < current.size(); at += kTypeSize) {
    types += OldType(current.substr(at, kTypeSize), minor, section(Section::Literals), shift);
  }
  section(Section::Types) = types;

  if (minor == 6) RenumberExternalCalls(section(Section::Rules), shift);
  if (minor <= 3) {
    if (model.Has(MapFlag::LiteralsCarryCharset)) Refuse("the sets of literals");
    std::string& values = section(Section::MemberValues);
    std::string& literals = section(Section::Literals);
    std::string& rules = section(Section::Rules);
    values =
        HalvedPool(values, shift, false, false, [&](std::string_view p) { return OldMemberValue(p, minor); });
    literals = HalvedPool(literals, shift, false, true, OldText);
    rules = HalvedPool(rules, shift, true, false, OldCode);
    // The header repeats the three sizes and, at 113, the three shifts, in the same order: values,
    // literals, rules.
    Put(header, 68, U32(values.size()) + U32(literals.size()) + U32(rules.size()));
    Put(header, 113, U8(shift - 1) + U8(shift - 1) + U8(shift - 1));
  }
  if (minor <= 4) {
    if (!section(Section::ElementInfo).empty() || !section(Section::Namespaces).empty()) {
      Refuse("element information or namespaces");
    }
    // The settings are the last 64 bytes of the header, and they move down to follow its first
    // 128.
    std::string settings = header.substr(header.size() - kSettingsSize);
    // The loader takes no settings from a short header.
    if (settings[kIcuOption] != '\0') Refuse("the option for characters that cannot be converted");
    if (minor == 2) settings = OldestSettings(settings);
    header = header.substr(0, kShortHeaderSize - kSettingsSize) + settings;
  }
}

}  // namespace mapbuilder
