#pragma once

#include "unicode/encoding.h"

namespace nexapi {

// Makes a new text of characters picked from an old one, with the shifts and the byte-order mark that they
// need.
class CharCopier {
 public:
  CharCopier(Encoding encoding, ByteView source, Buffer& out);

  // Takes the current unit of a reader of the source. Shifts are ignored.
  void Copy(const CharReader& reader);
  // Completes the text.
  void Finish();

 private:
  Encoding encoding_;
  Buffer& out_;
  ByteView mark_;  // until the first character
  bool reencodes_;
  Buffer utf16_;
  TextWriter writer_;
};

}  // namespace nexapi
