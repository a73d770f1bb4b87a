/*
 * Builds the lines of the audit log as strings and leaves writing them to the caller. Each line
 * starts with its own newline, and fixed columns are reached by padding what has been built so
 * far, so the parts must be appended from left to right. Object and count lines carry attributes;
 * data and user lines start from DetailLine, which leaves the space before the name column blank.
 */
#include "validate/audit_lines.h"

#include <algorithm>
#include <array>

namespace nexapi {
namespace {

constexpr size_t kLevelColumn = 28;
constexpr size_t kSizeColumn = 40;
// The status attribute with its closing angle takes 13 characters, so a name after it begins at 57
// + 13 = 70, which is kAuditNameColumn. Changing one of these columns means checking the other.
constexpr size_t kStatusColumn = 57;
constexpr size_t kHexBytes = 16;

// The names by which characters appear in data: the control codes, then the blank and the three characters
// of markup.
constexpr std::array<std::string_view, 36> kCharNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",  "VT",
    "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
    "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US",  "SP",  "LT",  "GT",  "AMP"};
// Positions in kCharNames, after the control codes at 0 to 31 and SP at 32; they must follow a
// change to the table.
constexpr size_t kLessThan = 33;
constexpr size_t kGreaterThan = 34;
constexpr size_t kAmpersand = 35;

// Never cuts: a line already past the column stays as it is, and what follows moves to the right.
void PadTo(std::string& line, size_t column) {
  if (line.size() < column) line.append(column - line.size(), ' ');
}

void AppendNamed(std::string& line, size_t name) {
  line += '<';
  line += kCharNames[name];
  line += "/>";
}

// A control byte is its own index into kCharNames, so byte 10 is shown as LF. Bytes from 127 up
// are copied unchanged.
void AppendCharacters(std::string& line, ByteView bytes) {
  for (const uint8_t byte : bytes) {
    if (byte < 32) {
      AppendNamed(line, byte);
    } else if (byte == '<') {
      AppendNamed(line, kLessThan);
    } else if (byte == '>') {
      AppendNamed(line, kGreaterThan);
    } else if (byte == '&') {
      AppendNamed(line, kAmpersand);
    } else {
      line += static_cast<char>(byte);
    }
  }
}

void AppendHex(std::string& line, ByteView bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  // `first` must not be asked for more bytes than there are, hence the minimum. A full 16 bytes
  // give 47 characters: 32 digits and 15 blanks.
  const ByteView shown = bytes.first(std::min(bytes.size(), kHexBytes));
  for (size_t at = 0; at < shown.size(); ++at) {
    if (at != 0) line += ' ';
    line += kDigits[shown[at] >> 4];
    line += kDigits[shown[at] & 0x0F];
  }
}

std::string DetailLine() {
  std::string line = "\n";
  PadTo(line, kAuditNameColumn);
  return line;
}

}  // namespace

AuditStatus AuditStatusOf(ObjectStatus status, bool exactSizes) {
  AuditStatus shown;
  // Invalid is tested first, so an object that is both invalid and has a warning shows E.
  if (status.Has(StatusBit::Invalid)) {
    shown.letter = 'E';
  } else if (status.Has(StatusBit::Warning)) {
    shown.letter = 'W';
  }
  shown.number = static_cast<uint8_t>(status.code());
  const bool sizeFault = status.code() == VSTATUS::TooShort || status.code() == VSTATUS::TooLong;
  if (sizeFault && !exactSizes) shown.number = static_cast<uint8_t>(VSTATUS::WrongSize);
  return shown;
}

// An ampersand is left alone, so entities already in the text come out unchanged.
std::string EscapeAngles(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      escaped += "&lt;";
    } else if (c == '>') {
      escaped += "&gt;";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// The name goes in as given, which lets the entities of kPartitionSeparator through.
std::string ObjectLine(uint32_t index, uint32_t level, uint32_t size, AuditStatus status,
                       std::string_view name) {
  std::string line = "\n <object index=\"" + std::to_string(index) + '"';
  PadTo(line, kLevelColumn);
  line += "level=\"" + std::to_string(level) + '"';
  PadTo(line, kSizeColumn);
  line += "size=\"" + std::to_string(size) + '"';
  PadTo(line, kStatusColumn);
  line += "status=\"";
  line += status.letter;
  // Gives two digits for numbers up to 99: 7 becomes 07.
  line += static_cast<char>('0' + status.number / 10);
  line += static_cast<char>('0' + status.number % 10);
  line += "\">";
  line += name;
  line += "</object>";
  return line;
}

std::string CountLine(uint32_t total, uint32_t level, std::string_view text) {
  // The two blanks make up for "count" being a letter shorter than "object", so the total starts
  // in the same column, 17, as the index in ObjectLine.
  std::string line = "\n <count  total=\"" + std::to_string(total) + '"';
  PadTo(line, kLevelColumn);
  line += "level=\"" + std::to_string(level) + "\">";
  line += text;
  line += "</count>";
  return line;
}

// Only the hex form is cut short; the other two show the whole of `bytes`.
std::string DataLine(DataForm form, ByteView bytes) {
  std::string line = DetailLine();
  switch (form) {
    case DataForm::Hex:
      line += "<Hex>";
      AppendHex(line, bytes);
      line += "</Hex>";
      break;
    case DataForm::Text:
      line += "<Text>";
      AppendCharacters(line, bytes);
      line += "</Text>";
      break;
    case DataForm::Unidentified:
      line += "<UFO>";
      AppendCharacters(line, bytes);
      line += "</UFO>";
      break;
  }
  return line;
}

std::string UserLine(std::string_view text) {
  constexpr size_t kShown = 32;
  // `substr` stops at the end of a shorter text, so no length check is needed.
  return DetailLine() + "<User>" + std::string(text.substr(0, kShown)) + "</User>";
}

}  // namespace nexapi
