#pragma once

#include <memory>

#include "unicode/encoding.h"

struct URegularExpression;

namespace nexapi {

// The characters that a restriction allows in an ICU set, as a compiled regular expression. Compiling is
// costly, so keep it. It serves one thread at a time.
class ICUCharRange {
 public:
  // The expression ends at its first NUL, if it has one. One that does not compile allows nothing.
  explicit ICUCharRange(Utf16View expression);
  // From UTF-16BE at any alignment, as a compiled map holds it.
  static ICUCharRange FromBigEndian(ByteView expression);

  // Whether the whole text matches.
  bool Allows(Encoding encoding, ByteView text);

 private:
  struct Close {
    void operator()(URegularExpression* expression) const;
  };

  std::unique_ptr<URegularExpression, Close> expression_;
  Buffer utf16_;
};

}  // namespace nexapi
