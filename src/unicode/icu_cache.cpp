#include "unicode/icu_cache.h"

#include <mutex>

#include <unicode/ucol.h>
#include <unicode/udat.h>
#include <unicode/unum.h>
#include <unicode/utrans.h>

#include "unicode/converter_names.h"
#include "unicode/icu_set.h"

namespace nexapi {
namespace {

constexpr size_t kJapaneseLocale = 1;

constexpr const char* LocaleNames[kLocaleCount] = {
    "en_US@collation=standard",
    "jp_JP@calendar=japanese",
    "fr@collation=standard",
    "de@collation=phonebook",
    "it@collation=standard",
    "es@collation=traditional",
    "pt_BR",
    "ko@collation=standard",
    "zh_TW",
    "zh_CN",
};

constexpr char16_t uTransLitName[] = u"FullWidth-HalfWidth";

// "jp" is no language, so ICU would take the names and the digits of that locale from the process's.
const char* FormatterLocaleName(size_t locale) {
  return locale == kJapaneseLocale ? "en_US@calendar=japanese" : LocaleNames[locale];
}

template <typename Slot, typename Open>
auto* OpenOnce(Slot& slot, Open open) {
  if (slot.isNull()) {
    UErrorCode status = U_ZERO_ERROR;
    Slot opened(open(&status));
    if (U_SUCCESS(status)) slot = std::move(opened);
  }
  return slot.getAlias();
}

// The collator of a locale as the process first opened it. Opening a locale that names its collation reads
// the locale name with allocations whose failure ICU does not survive; a clone reads no name. So each
// tailoring is opened once for the process, when memory first allows it, and every instance works on a clone
// of it.
UCollator* CloneOfPrototype(size_t locale, UErrorCode* status) {
  static std::mutex lock;
  static icu::LocalUCollatorPointer prototypes[kLocaleCount];
  const std::lock_guard<std::mutex> held(lock);
  const UCollator* prototype = OpenOnce(
      prototypes[locale], [=](UErrorCode* opening) { return ucol_open(LocaleNames[locale], opening); });
  if (prototype == nullptr) {
    *status = U_MEMORY_ALLOCATION_ERROR;
    return nullptr;
  }
  return ucol_clone(prototype, status);
}

}  // namespace

const char* LocaleName(size_t locale) { return locale < kLocaleCount ? LocaleNames[locale] : nullptr; }

struct ICUCACHE::Services {
  icu::LocalUCollatorPointer collators[kLocaleCount];
  icu::LocalUDateFormatPointer dateFormats[kLocaleCount];
  icu::LocalUNumberFormatPointer numberFormats[kLocaleCount];
  icu::LocalUTransliteratorPointer transliterator;
};

ICUCACHE::ICUCACHE(CharSet mapCharset, InvalidChars invalidChars)
    : mapCharset_(mapCharset), invalidChars_(invalidChars) {}
ICUCACHE::ICUCACHE(ICUCACHE&&) noexcept = default;
ICUCACHE& ICUCACHE::operator=(ICUCACHE&&) noexcept = default;
ICUCACHE::~ICUCACHE() = default;

IcuSet* ICUCACHE::OpenSet(CharSet set) {
  set = Resolve(set, mapCharset_);
  std::unique_ptr<IcuSet>& slot = sets_[static_cast<size_t>(set)];
  if (!slot) slot = IcuSet::Open(ConverterName(set));
  return slot.get();
}

UConverter* ICUCACHE::GetConverter(CharSet set) {
  IcuSet* open = GetSet(set);
  return open ? open->Converter(invalidChars_) : nullptr;
}

ICUCACHE::Services& ICUCACHE::services() {
  if (!services_) services_ = std::make_unique<Services>();
  return *services_;
}

UCollator* ICUCACHE::GetCollator(size_t locale) {
  if (locale >= kLocaleCount) return nullptr;
  return OpenOnce(services().collators[locale],
                  [=](UErrorCode* status) { return CloneOfPrototype(locale, status); });
}

ICUCACHE::Service* ICUCACHE::GetDateFormatter(size_t locale) {
  if (locale >= kLocaleCount) return nullptr;
  return OpenOnce(services().dateFormats[locale], [=](UErrorCode* status) {
    return udat_open(UDAT_MEDIUM, UDAT_MEDIUM, FormatterLocaleName(locale), nullptr, 0, nullptr, 0, status);
  });
}

ICUCACHE::Service* ICUCACHE::GetNumberFormatter(size_t locale) {
  if (locale >= kLocaleCount) return nullptr;
  return OpenOnce(services().numberFormats[locale], [=](UErrorCode* status) {
    return unum_open(UNUM_DECIMAL, nullptr, 0, FormatterLocaleName(locale), nullptr, status);
  });
}

ICUCACHE::Service* ICUCACHE::GetTransliterator() {
  return OpenOnce(services().transliterator, [](UErrorCode* status) {
    return utrans_openU(uTransLitName, -1, UTRANS_FORWARD, nullptr, 0, nullptr, status);
  });
}

}  // namespace nexapi
