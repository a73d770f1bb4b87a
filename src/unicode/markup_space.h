#pragma once

#include "unicode/encoding.h"

namespace nexapi {

// NORMWS: appends the text as native UTF-16, less the white space that only lays out its markup. That is all
// white space up to the next tag, after a closing tag or before an opening one. False, with nothing appended,
// when the text has no UTF-16 form.
bool icuNormWS(Encoding encoding, ByteView text, Buffer& out);

}  // namespace nexapi
