/*
 * Converts hexadecimal digits and UTF-8 texts into the bytes that go into a map, using iconv for
 * the sets that need a conversion.
 */
#include "mapbuilder/text.h"

#include <stdexcept>

#include <iconv.h>

namespace mapbuilder {

std::string Hex(std::string_view digits) {
  std::string bytes;
  std::string pair;
  for (const char digit : digits) {
    // Spaces are skipped even inside a pair, so "0 12 C" reads like "01 2C".
    if (digit != ' ') pair += digit;
    if (pair.size() < 2) continue;
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
    pair.clear();
  }
  if (!pair.empty()) throw std::invalid_argument("an odd number of hexadecimal digits");
  return bytes;
}

std::string Encoded(std::string_view text, const char* encoding) {
  iconv_t converter = iconv_open(encoding, "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw std::invalid_argument(std::string("unknown encoding ") + encoding);
  }
  std::string source(text);
  // Leaves ample room for wider characters and shift sequences: one byte of input gets 24, and the
  // unused rest is cut off at the end.
  std::string target(8 * source.size() + 16, '\0');
  char* in = source.data();
  char* out = target.data();
  size_t inLeft = source.size();
  size_t outLeft = target.size();
  iconv(converter, &in, &inLeft, &out, &outLeft);
  // ISO-2022-JP, for one, may need an escape sequence here, which counts as output, so this comes
  // before the cut.
  iconv(converter, nullptr, nullptr, &out, &outLeft);  // back to the initial shift state
  iconv_close(converter);
  // iconv stops at input it can't convert and leaves it unread, so leftover bytes are the sign of
  // failure.
  if (inLeft != 0) throw std::invalid_argument(source + " cannot be written in " + encoding);
  target.resize(target.size() - outLeft);
  return target;
}

std::string Encoded(std::string_view text, Charset charset) {
  switch (charset) {
    case Charset::Ebcdic:
    case Charset::Qel:
      return Encoded(text, "IBM037");
    case Charset::Ucs2Be:
    case Charset::IcuUtf16Be:
      return Encoded(text, "UTF-16BE");
    case Charset::Ucs2Le:
    case Charset::IcuUtf16Le:
      return Encoded(text, "UTF-16LE");
    case Charset::Euc:
      return Encoded(text, "EUC-JP");
    case Charset::Sjis:
      return Encoded(text, "SHIFT_JIS");
    case Charset::Jis:
      return Encoded(text, "ISO-2022-JP");
    case Charset::Latin1:
      return Encoded(text, "ISO-8859-1");
    // The other sets, Native, Ascii and Utf8 among them, get the bytes as they came, unchecked.
    default:
      return std::string(text);
  }
}

}  // namespace mapbuilder
