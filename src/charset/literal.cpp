/*
 * Reads, measures, expands and rewrites compiled literals. Most functions step through a BStr
 * element by element and append what they produce to the caller's Buffer. Expansion turns codes
 * into a character set's bytes and goes into the written part of a three-part element. Rewriting
 * keeps the codes, hands text to a callback and calls itself for the parts, whose new sizes must
 * still fit their one-byte counts.
 */
#include "charset/literal.h"

#include <array>
#include <cassert>

#include "charset/descriptor.h"

namespace nexapi {
namespace {

constexpr size_t kMaxCount = UINT8_MAX;

// The view points at the caller's byte, which must outlive it.
ByteView OneByte(const uint8_t& byte) { return {&byte, 1}; }

std::array<BStr, 3> PartsOf(const LiteralElement& element) {
  return {element.leading(), element.written(), element.suffix()};
}

void AppendCode(LiteralCode code, Buffer& out) { out.Append(static_cast<uint8_t>(code)); }

void AppendCounted(ByteView bytes, Buffer& out) {
  // The count is one byte: 256 would be stored as 0, and readers would then take the text for
  // elements.
  assert(bytes.size() <= kMaxCount);
  out.Append(static_cast<uint8_t>(bytes.size()));
  out.Append(bytes);
}

void ExpandElement(const LiteralElement& element, const LiteralChars& chars, Quote open, Buffer& out) {
  switch (element.code) {
    case LiteralCode::Run:
    case LiteralCode::Plain:
      return out.Append(element.text());
    case LiteralCode::Space:
      return out.Append(chars.space);
    case LiteralCode::OpenQuote:
      return out.Append(chars.doubleQuote);
    case LiteralCode::CloseQuote:
      return out.Append(open == Quote::Single ? chars.singleQuote : chars.doubleQuote);
    case LiteralCode::ThreePart:
      return ExpandLiteral(element.written(), chars, open, out);
    case LiteralCode::OptionalSpace:
    case LiteralCode::End:
      return;
  }
}

// In a rule's literal the high bit of a code is ignored, but 0x80 is no end code.
LiteralElement ReadRuleElement(ByteView bytes) {
  // Masking 0x80 would give 0, the end code, so it is read unmasked as a plain byte. 0x82 becomes
  // 2, a space; 0xC1 becomes 0x41, which is capped to Plain and keeps its own byte as text.
  if (bytes.empty() || bytes[0] <= 0x80) return LiteralElement::Read(bytes);
  return LiteralElement::Read(bytes, std::min(static_cast<LiteralCode>(bytes[0] & 0x7F), LiteralCode::Plain));
}

void RewriteElements(BStr literal, const RunRewriter& rewrite, Buffer& out);

void RewriteThreePart(const LiteralElement& element, const RunRewriter& rewrite, Buffer& out) {
  const size_t start = out.size();
  AppendCode(LiteralCode::ThreePart, out);
  for (const BStr part : PartsOf(element)) {
    Buffer rewritten = out.Sibling();
    RewriteElements(part, rewrite, rewritten);
    // RewriteElements writes no end code, so a part gets one back only if bytes followed its
    // elements. An empty part stays empty, with count 0.
    if (part.ElementsSize() < part.bytes().size()) AppendCode(LiteralCode::End, rewritten);
    // Truncating also drops the code and the parts already appended. The written part is then
    // rewritten anew, so the callback can see the same text twice.
    if (rewritten.size() > kMaxCount) {
      out.Truncate(start);
      return RewriteElements(element.written(), rewrite, out);
    }
    AppendCounted(rewritten, out);
  }
}

void RewriteElements(BStr literal, const RunRewriter& rewrite, Buffer& out) {
  for (auto at = literal.begin(); at != literal.end();) {
    const LiteralElement element = *at++;
    if (element.code == LiteralCode::Run) {
      rewrite(element.text(), out);
    } else if (element.code == LiteralCode::Plain) {
      size_t length = 1;
      // At the end of the literal the iterator yields an End element, which stops this loop too.
      for (; at->code == LiteralCode::Plain; ++at) ++length;
      rewrite({element.bytes.data(), length}, out);
    } else if (element.code == LiteralCode::ThreePart) {
      RewriteThreePart(element, rewrite, out);
    } else {
      out.Append(element.bytes);
    }
  }
}

}  // namespace

size_t BStr::ElementsSize() const {
  size_t size = 0;
  for (const LiteralElement& element : *this) size += element.bytes.size();
  return size;
}

bool IsWellFormed(BStr literal) {
  for (const LiteralElement& element : literal) {
    if (element.code == LiteralCode::ThreePart && !std::ranges::all_of(PartsOf(element), IsWellFormed)) {
      return false;
    }
  }
  // What iteration left over tells why it stopped. In 1, 5, 'A' the run needs seven bytes but has
  // three, so the rest begins with 1 and the literal is malformed.
  const ByteView rest = literal.bytes().subspan(literal.ElementsSize());
  return rest.empty() || static_cast<LiteralCode>(rest[0]) == LiteralCode::End;
}

size_t GetLitLen(BStr literal) {
  size_t length = 0;
  for (const LiteralElement& element : literal) {
    switch (element.code) {
      case LiteralCode::Run:
        // The bytes 1, 2, 'A', 'B', 2, 'C', 0 give 3: two for the run, one for the space, none for
        // the plain C.
        length += element.text().size();
        break;
      case LiteralCode::Space:
      case LiteralCode::OpenQuote:
      case LiteralCode::CloseQuote:
        ++length;
        break;
      case LiteralCode::ThreePart:
        length += element.written().bytes().size();
        break;
      default:
        break;
    }
  }
  return length;
}

size_t TestLit(BStr literal) {
  using enum LiteralCode;
  // A result of 0 is also what an empty literal or one of plain bytes alone gives.
  for (const LiteralElement& element : literal) {
    if (element.code == Space || element.code == OptionalSpace || element.code == ThreePart) return 0;
  }
  return GetLitLen(literal);
}

LiteralChars LiteralCharsOf(CharSet set) {
  // Big-endian from the first byte on, little-endian from the second.
  static constexpr uint8_t kWide[] = {0, ' ', 0, '"', 0, '\'', 0};
  const auto wide = [](ByteView all) {
    return LiteralChars{all.subspan(0, 2), all.subspan(2, 2), all.subspan(4, 2)};
  };
  if (set == CharSet::UNICODE || set == CharSet::IcuUtf16BE) return wide(kWide);
  // From the second byte on, the pairs read 0x20 0, 0x22 0 and 0x27 0; the array's last zero
  // completes the single quote.
  if (set == CharSet::UNICODEL || set == CharSet::IcuUtf16LE) return wide(Drop(kWide, 1));
  const CSCLASS& table = DescriptorOf(set).classTable;
  return {OneByte(table.space), OneByte(table.doubleQuote), OneByte(table.singleQuote)};
}

void ExpandLiteral(BStr literal, const LiteralChars& chars, Quote open, Buffer& out) {
  for (const LiteralElement& element : literal) ExpandElement(element, chars, open, out);
}

void InterpretLiteral(BStr literal, const LiteralChars& chars, Quote open, Buffer& out) {
  // BStr's iterator would take a code with its high bit set for a plain byte, so the elements are
  // read by hand.
  for (ByteView rest = literal.bytes();;) {
    const LiteralElement element = ReadRuleElement(rest);
    if (element.code == LiteralCode::End) return;
    ExpandElement(element, chars, open, out);
    rest = rest.subspan(element.bytes.size());
  }
}

void CopyLiteral(BStr literal, CharSet mapCharset, Buffer& out) {
  const ByteView quote = OneByte(DescriptorOf(mapCharset).classTable.doubleQuote);
  ExpandLiteral(literal, {AsBytes(" "), quote, quote}, Quote::None, out);
}

size_t CopyIGN(BStr literal, CharSet mapCharset, Buffer& out) {
  CopyLiteral(literal, mapCharset, out);
  // The size covers the code and all three counted parts: 6, 0, 2, 2, 0, 0 gives 6.
  return literal.begin()->bytes.size();
}

void CopyANYQ(ByteView text, const LiteralChars& chars, Buffer& out) {
  for (const uint8_t byte : text) {
    static_cast<LiteralCode>(byte) == LiteralCode::OpenQuote ? out.Append(chars.doubleQuote)
                                                             : out.Append(byte);
  }
}

void AppendRun(ByteView text, Buffer& out) {
  AppendCode(LiteralCode::Run, out);
  AppendCounted(text, out);
}

void RewriteRuns(BStr literal, const RunRewriter& rewrite, Buffer& out) {
  RewriteElements(literal, rewrite, out);
  // Added only at the outermost level, since an end code inside spliced elements would cut off
  // what follows.
  AppendCode(LiteralCode::End, out);
}

}  // namespace nexapi
