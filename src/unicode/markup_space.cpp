/*
 * Strips layout white space in one pass over the UTF-16 units, deciding at each closing angle
 * whether blanks are dropped until the next opening angle.
 */
#include "unicode/markup_space.h"

#include <unicode/uchar.h>

namespace nexapi {
namespace {

constexpr char16_t uOpenAngle = u'<';
constexpr char16_t uCloseAngle = u'>';
constexpr char16_t uForwardSlash = u'/';

// `tag` must be a real position, not npos. An opening angle that ends the text counts as no
// closing tag.
bool IsClosingTag(Utf16View text, size_t tag) { return text.substr(tag + 1).starts_with(uForwardSlash); }

}  // namespace

bool icuNormWS(Encoding encoding, ByteView text, Buffer& out) {
  Buffer utf16 = out.Sibling();
  if (!encoding.ToUtf16(text, utf16)) return false;
  const Utf16View markup = AsUtf16(utf16);

  bool skipping = false;
  bool inClosingTag = false;
  size_t nextTag = markup.find(uOpenAngle);
  for (size_t at = 0; at < markup.size(); ++at) {
    const char16_t unit = markup[at];
    if (unit == uOpenAngle) {
      skipping = false;
      inClosingTag |= IsClosingTag(markup, at);
      nextTag = markup.find(uOpenAngle, at + 1);
    } else if (unit == uCloseAngle) {
      // Blanks between two opening tags go, and so do those after a closing tag; text between an
      // opening tag and its closing tag keeps its blanks.
      skipping |= inClosingTag || (nextTag != Utf16View::npos && !IsClosingTag(markup, nextTag));
      inClosingTag = false;
    } else if (skipping && u_isWhitespace(unit)) {
      continue;
    }
    out.Append(ImageOf(unit));
  }
  return true;
}

}  // namespace nexapi
