#pragma once

#include "base/buffer.h"
#include "base/bytes.h"
#include "charset/charset_id.h"

namespace nexapi {

// Appends a text of one multi-byte set in another. What is malformed, or has no counterpart, becomes U+FFFD
// in Unicode and a question mark elsewhere.
void Transcode(CharSet from, CharSet to, ByteView text, Buffer& out);

}  // namespace nexapi
