#include "textfn/quoted_printable.h"

#include <optional>

namespace nexapi {
namespace {

constexpr uint8_t kCR = 0x0D;
constexpr uint8_t kLF = 0x0A;
constexpr uint8_t kEscape = '=';
constexpr char kHexDigits[] = "0123456789ABCDEF";
// A line reaches this column only with its soft break.
constexpr size_t kBreakColumn = 71;
// How far back from the end of a line a blank is looked for, to break the line after it.
constexpr size_t kNearestBlank = 2;
constexpr size_t kFarthestBlank = 20;

bool IsBlank(uint8_t byte) { return byte == ' ' || byte == '\t'; }
bool IsLineBreak(uint8_t byte) { return byte == kCR || byte == kLF; }

// Bytes that are written as they are.
bool IsPlain(uint8_t byte) { return byte >= 0x21 && byte <= 0x7E && byte != kEscape; }

// Whether the byte at `position` pairs with the line break before it: CR LF or LF CR.
bool PairsWith(ByteView text, size_t position, uint8_t lineBreak) {
  return position < text.size() && IsLineBreak(text[position]) && text[position] != lineBreak;
}

std::optional<uint8_t> HexValue(uint8_t byte) {
  if (byte >= '0' && byte <= '9') return static_cast<uint8_t>(byte - '0');
  if (byte >= 'A' && byte <= 'F') return static_cast<uint8_t>(byte - 'A' + 10);
  if (byte >= 'a' && byte <= 'f') return static_cast<uint8_t>(byte - 'a' + 10);
  return std::nullopt;
}

// Writes the encoded text. `column` counts the characters of the current line, the one being placed
// included; a blank is held back until it is known whether a line break follows it.
class QuotedEncoder {
 public:
  explicit QuotedEncoder(Buffer& out) : out_(out), start_(out.size()) {}

  void Plain(uint8_t byte) {
    ++column_;
    if (held_) {
      if (column_ >= kBreakColumn) SoftBreakAtEnd(1);
      out_.Append(std::exchange(held_, uint8_t{0}));
      ++column_;
    }
    if (column_ >= kBreakColumn) BreakAfterBlank(BreakFor::Plain);
    out_.Append(byte);
  }
  void Escaped(uint8_t byte) {
    WriteHeldBlank();
    if (column_ + 3 >= kBreakColumn) BreakAfterBlank(BreakFor::Escape);
    AppendEscape(byte);
    column_ += 3;
  }
  void Blank(uint8_t byte) {
    WriteHeldBlank();
    held_ = byte;
  }
  void LineBreak() {
    EscapeHeldBlank();
    out_.Append(kCR);
    out_.Append(kLF);
    column_ = 0;
  }
  void Finish() {
    EscapeHeldBlank();
    AppendSoftBreak();
  }

 private:
  enum class BreakFor : uint8_t { Plain, Escape };

  void AppendEscape(uint8_t byte) {
    out_.Append(kEscape);
    out_.Append(static_cast<uint8_t>(kHexDigits[byte >> 4]));
    out_.Append(static_cast<uint8_t>(kHexDigits[byte & 0x0F]));
  }
  void AppendSoftBreak() {
    out_.Append(kEscape);
    out_.Append(kCR);
    out_.Append(kLF);
  }
  void SoftBreakAtEnd(size_t column) {
    AppendSoftBreak();
    column_ = column;
  }
  void WriteHeldBlank() {
    if (!held_) return;
    ++column_;
    if (column_ >= kBreakColumn) SoftBreakAtEnd(1);
    out_.Append(std::exchange(held_, uint8_t{0}));
  }
  // A blank that would end a line is written as an escape, so that it survives.
  void EscapeHeldBlank() {
    if (!held_) return;
    if (column_ + 3 >= kBreakColumn) AppendSoftBreak();
    AppendEscape(std::exchange(held_, uint8_t{0}));
  }
  // Breaks the line after a blank near its end, whose followers open the next line; else at the end.
  void BreakAfterBlank(BreakFor what) {
    const size_t written = out_.size() - start_;
    for (size_t distance = kNearestBlank; distance <= kFarthestBlank && distance <= written; ++distance) {
      const size_t blank = out_.size() - distance;
      if (!IsBlank(out_[blank])) continue;
      out_.Insert(blank + 1, AsBytes(std::string_view("=\r\n")));
      column_ = what == BreakFor::Plain ? distance : distance - 1;
      return;
    }
    SoftBreakAtEnd(what == BreakFor::Plain ? 1 : 0);
  }

  Buffer& out_;
  const size_t start_;
  size_t column_ = 0;
  uint8_t held_ = 0;  // a space or a tab, or 0
};

}  // namespace

void AppendQuoted(ByteView text, Buffer& out) {
  out.Reserve(out.size() + text.size() * 3 + text.size() / 20 * 3 + 8);
  QuotedEncoder encoder(out);
  for (size_t position = 0; position < text.size(); ++position) {
    const uint8_t byte = text[position];
    if (IsPlain(byte)) {
      encoder.Plain(byte);
    } else if (IsBlank(byte)) {
      encoder.Blank(byte);
    } else if (IsLineBreak(byte)) {
      if (PairsWith(text, position + 1, byte)) ++position;
      encoder.LineBreak();
    } else {
      encoder.Escaped(byte);
    }
  }
  encoder.Finish();
}

Unquoted AppendUnquoted(ByteView text, Buffer& out) {
  out.Reserve(out.size() + text.size() * 2);
  for (size_t position = 0; position < text.size(); ++position) {
    const uint8_t byte = text[position];
    if (IsLineBreak(byte)) {
      if (PairsWith(text, position + 1, byte)) ++position;
      out.Append(kCR);
      out.Append(kLF);
      continue;
    }
    if (byte != kEscape) {
      out.Append(byte);
      continue;
    }
    if (++position == text.size()) return Unquoted::None;
    const uint8_t next = text[position];
    if (IsLineBreak(next)) {
      if (PairsWith(text, position + 1, next)) ++position;
    } else if (IsBlank(next)) {
      while (position < text.size() && IsBlank(text[position])) ++position;
      if (position == text.size() || !IsLineBreak(text[position]) ||
          !PairsWith(text, position + 1, text[position])) {
        return Unquoted::Empty;
      }
      ++position;
    } else {
      const std::optional<uint8_t> high = HexValue(next);
      const std::optional<uint8_t> low =
          position + 1 < text.size() ? HexValue(text[position + 1]) : std::nullopt;
      if (!high || !low) return Unquoted::None;
      out.Append(static_cast<uint8_t>(*high << 4 | *low));
      ++position;
    }
  }
  return Unquoted::Text;
}

}  // namespace nexapi
