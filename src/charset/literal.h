// Compiled literals: text whose spaces and quotes are codes, so that it can be matched loosely and written in
// any character set.
#pragma once

#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/charset_id.h"

namespace nexapi {

// The first byte of an element.
enum class LiteralCode : uint8_t {
  End = 0,
  Run = 1,            // a count, then that many bytes of text
  Space = 2,          // matches white space; written as one space
  OptionalSpace = 3,  // matches white space or nothing; not written
  OpenQuote = 4,
  CloseQuote = 5,
  ThreePart = 6,  // three counted literals
  Plain = 7,      // this and every higher byte stands for itself
};

// The quote that the last opening-quote element accepted.
enum class Quote : uint8_t { None, Double, Single };

struct LiteralElement;

// A view of a compiled literal, and a range of its elements. They end at the end code, at the end of the view
// or before an element that the view cuts short, so the view may well reach beyond the literal.
class BStr {
 public:
  class Iterator;

  constexpr BStr() = default;
  constexpr explicit BStr(ByteView bytes) : bytes_(bytes) {}

  constexpr ByteView bytes() const { return bytes_; }
  constexpr bool empty() const;
  constexpr Iterator begin() const;
  constexpr std::default_sentinel_t end() const { return {}; }

  // The bytes that the elements take, without the end code.
  size_t ElementsSize() const;
  // The text of a literal that is one run and nothing else.
  constexpr std::optional<ByteView> SoleRun() const;

 private:
  ByteView bytes_;
};

struct LiteralElement {
  // Reads the start of `bytes` as an element of the given code; End when it does not fit.
  static constexpr LiteralElement Read(ByteView bytes, LiteralCode code) {
    size_t size = 1;
    const int countedParts = code == LiteralCode::Run ? 1 : code == LiteralCode::ThreePart ? 3 : 0;
    for (int part = 0; part < countedParts; ++part) size += size < bytes.size() ? 1 + size_t{bytes[size]} : 1;
    if (code == LiteralCode::End || size > bytes.size()) return {};
    return {code, bytes.first(size)};
  }
  static constexpr LiteralElement Read(ByteView bytes) {
    if (bytes.empty()) return {};
    return Read(bytes, std::min(static_cast<LiteralCode>(bytes[0]), LiteralCode::Plain));
  }

  // Of a Run or a Plain byte.
  constexpr ByteView text() const { return code == LiteralCode::Run ? bytes.subspan(2) : bytes; }

  // Of a ThreePart: what matching data begins with, what is written, and what matching data ends with.
  constexpr BStr leading() const { return PartAt(1); }
  constexpr BStr written() const { return PartAt(2 + size_t{bytes[1]}); }
  constexpr BStr suffix() const { return PartAt(3 + size_t{bytes[1]} + written().bytes().size()); }

  LiteralCode code = LiteralCode::End;
  ByteView bytes;  // the whole element, from its code on

 private:
  constexpr BStr PartAt(size_t count) const { return BStr(bytes.subspan(count + 1, bytes[count])); }
};

class BStr::Iterator {
 public:
  using value_type = LiteralElement;
  using difference_type = std::ptrdiff_t;

  constexpr Iterator() = default;
  constexpr explicit Iterator(ByteView bytes)
      : element_(LiteralElement::Read(bytes)), rest_(bytes.subspan(element_.bytes.size())) {}

  // At the end, an element whose code is End.
  constexpr const LiteralElement& operator*() const { return element_; }
  constexpr const LiteralElement* operator->() const { return &element_; }
  constexpr Iterator& operator++() { return *this = Iterator(rest_); }
  constexpr Iterator operator++(int) { return std::exchange(*this, Iterator(rest_)); }
  constexpr bool operator==(std::default_sentinel_t) const { return element_.code == LiteralCode::End; }

  // What follows the current element.
  constexpr BStr rest() const { return BStr(rest_); }

 private:
  LiteralElement element_;
  ByteView rest_;
};

constexpr BStr::Iterator BStr::begin() const { return Iterator(bytes_); }
constexpr bool BStr::empty() const { return begin() == end(); }

constexpr std::optional<ByteView> BStr::SoleRun() const {
  const Iterator first = begin();
  if (first->code != LiteralCode::Run || !first.rest().empty()) return std::nullopt;
  return first->text();
}

// Whether no element is cut short, in the literal or in any of its parts. The end code may be missing.
bool IsWellFormed(BStr literal);

// The length that a literal is reckoned to have. Plain bytes count for nothing, and a three-part element for
// the compiled size of its written part.
size_t GetLitLen(BStr literal);

// GetLitLen of a literal without spaces and three-part elements; 0 for any other.
size_t TestLit(BStr literal);

// How a character set writes the codes of a literal.
struct LiteralChars {
  ByteView space;
  ByteView doubleQuote;
  ByteView singleQuote;
};

// For the built-in sets, MIXED, and ICU's UTF-16 of a fixed byte order. Any other set gets those of ASCII.
LiteralChars LiteralCharsOf(CharSet set);

// Appends the text of a literal. The closing quote answers `open`, and is double when none is open.
void ExpandLiteral(BStr literal, const LiteralChars& chars, Quote open, Buffer& out);

// ExpandLiteral for the literals of rules, in which a code may also have its high bit set.
void InterpretLiteral(BStr literal, const LiteralChars& chars, Quote open, Buffer& out);

// Expands the syntax of a build program: a space is always the byte 0x20, and both quotes are the double
// quote of the map's set.
void CopyLiteral(BStr literal, CharSet mapCharset, Buffer& out);

// CopyLiteral for a literal that begins with a three-part element, whose size it returns.
size_t CopyIGN(BStr literal, CharSet mapCharset, Buffer& out);

// Appends a plain text in which the byte of LiteralCode::OpenQuote stands for the double quote.
void CopyANYQ(ByteView text, const LiteralChars& chars, Buffer& out);

// Appends a Run of at most 255 bytes.
void AppendRun(ByteView text, Buffer& out);

// Appends the elements that are to take the place of a run's text.
using RunRewriter = std::function<void(ByteView text, Buffer& out)>;

// Appends a copy of the literal, with its end code, in which every run has been rewritten, also those inside
// three-part elements. Plain bytes that stand together count as a run. A three-part element that outgrows
// its counts is replaced by its written part.
void RewriteRuns(BStr literal, const RunRewriter& rewrite, Buffer& out);

}  // namespace nexapi
