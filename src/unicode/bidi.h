// Reordering and shaping of right-to-left text. Results are appended as native UTF-16.
#pragma once

#include "unicode/bidi_attrs.h"
#include "unicode/encoding.h"
#include "unicode/utf16_text.h"

namespace nexapi {

// Rewrites a text stored under the attributes `from` as `to` wants it. Visual to visual always reverses.
// Shaping towards a layout that is not left-to-right unshapes. A stage that ICU refuses is left out.
void icuConvertBiDi(BidiAttrs to, BidiAttrs from, Utf16View text, Buffer& out);

// What the rule functions SETLOGICALORDER to SETTEXTSHAPINGOFF set.
enum class BidiSetting : uint8_t {
  LogicalOrder,
  VisualOrder,
  LeftToRight,
  RightToLeft,
  ShapingOn,
  ShapingOff
};

// Changes a value's attributes and converts its text to match. The shaping functions have no mirroring
// argument and pass false. False, with only `attrs` changed, when the text has no UTF-16 form.
bool icuBiDiFunction(BidiSetting setting, bool mirror, BidiAttrs& attrs, Encoding encoding, ByteView text,
                     Buffer& out);

}  // namespace nexapi
