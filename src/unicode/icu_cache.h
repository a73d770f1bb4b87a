// The ICU objects of one instance.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "charset/charset_id.h"

struct UCollator;
struct UConverter;

namespace nexapi {

class IcuSet;

// A type's language byte is a locale index. 0 is English and 1 Japanese; ICU serves the dates and the
// comparisons of the others even in a built-in character set.
inline constexpr size_t kLocaleCount = 10;

// The ICU id of a locale index; null beyond the last.
const char* LocaleName(size_t locale);

// What a conversion through ICU does with bytes that are no character, and with characters that the target
// set lacks.
enum class InvalidChars : uint8_t { Drop, Substitute };

// `mapOption` is the compiled map's byte; `runOption` is MapParms.byIcuSubst, which overrides it unless 0.
constexpr InvalidChars InvalidCharsOption(uint8_t mapOption, uint8_t runOption) {
  const int option = runOption != 0 ? runOption - 1 : mapOption;
  return option == 0 ? InvalidChars::Drop : InvalidChars::Substitute;
}

// Opens each object on first use and owns it from then on. A getter gives null when ICU cannot open the
// object, and tries again the next time. It serves one thread at a time.
class ICUCACHE {
 public:
  // ICU's UDateFormat, UNumberFormat and UTransliterator, which are all typedefs of void*.
  using Service = void*;

  explicit ICUCACHE(CharSet mapCharset = CharSet::ASCII, InvalidChars invalidChars = InvalidChars::Drop);
  ICUCACHE(ICUCACHE&&) noexcept;
  ICUCACHE& operator=(ICUCACHE&&) noexcept;
  ~ICUCACHE();

  // Starts a run. The objects stay open, for nothing in them outlasts the call that uses them: whoever
  // changes a setting of one, such as a collator's strength, puts it back.
  void Reset(CharSet mapCharset, InvalidChars invalidChars) {
    mapCharset_ = mapCharset;
    invalidChars_ = invalidChars;
  }

  CharSet mapCharset() const { return mapCharset_; }
  InvalidChars invalidChars() const { return invalidChars_; }

  // The converters of a set, built in or not; NATIVE is the map's set. Most callers want an Encoding instead.
  IcuSet* GetSet(CharSet set) {
    IcuSet* open = sets_[static_cast<size_t>(set)].get();
    return open ? open : OpenSet(set);
  }
  // The set's converter for whole texts, in its initial state and with the run's invalid-character option.
  UConverter* GetConverter(CharSet set);

  UCollator* GetCollator(size_t locale);
  // Medium date and time styles, in the default time zone.
  Service* GetDateFormatter(size_t locale);
  // Decimal style.
  Service* GetNumberFormatter(size_t locale);
  // Folds full-width forms to half-width ones, which can lengthen a text.
  Service* GetTransliterator();

 private:
  struct Services;

  IcuSet* OpenSet(CharSet set);
  Services& services();

  CharSet mapCharset_;
  InvalidChars invalidChars_;
  std::array<std::unique_ptr<IcuSet>, UINT8_MAX + 1> sets_;
  std::unique_ptr<Services> services_;
};

}  // namespace nexapi
