// Replacing every byte of a text by the byte that a table gives for it.
#pragma once

#include <optional>

#include "base/buffer.h"

namespace nexapi {

// Entry b of `table` replaces byte b of `text`; only the first 256 entries count. Nothing when a byte of the
// text has no entry.
std::optional<Buffer> TranslateBytes(ByteView text, ByteView table, Buffer out);

}  // namespace nexapi
