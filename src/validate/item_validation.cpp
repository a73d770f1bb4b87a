// An item is measured in its parent's level: its size is found, its pads are taken off, its size is checked
// against the type's limits (a default or zero text passes whatever its size), its content is tested against
// its restriction list or its presentation, and its terminator ends it.
//
// Faults never stop the run. The run's ignore switches turn size, presentation and restriction faults into
// warnings, which count as valid.
#include <optional>

#include "unicode/match.h"
#include "validate/card_reader.h"
#include "validate/item_size.h"
#include "validate/item_tests.h"
#include "validate/member_list.h"
#include "validate/object_attempt.h"
#include "validate/partitions.h"
#include "validate/syntax_tests.h"
#include "value/date_format.h"
#include "value/number_format.h"

namespace nexapi {
namespace {

constexpr uint32_t kReadAheadWithoutSize = 128;
// A status that already says the item is too short, too long or out of its list keeps that reason.
constexpr uint8_t kSizeOrListFault = 0x0D;

// What the size checks do next, once the entry rules have looked at the sizes.
enum class SizeCheck : uint8_t { Nothing, Check, Short, DefaultText, Empty, Faults, AcceptWithContentCheck };

// The texts that a format may begin with: its default text first, then its zero text.
struct FormatTexts {
  std::optional<ByteView> defaultText;
  std::optional<ByteView> zeroText;
};

template <class Format, class Code>
FormatTexts LeadingTexts(Format format, Code defaultCode, Code zeroCode) {
  FormatTexts texts;
  for (int i = 0; i < 2; ++i) {
    const auto element = format.TakeElement();
    if (!element) break;
    if (element->code == defaultCode && i == 0)
      texts.defaultText = element->text;
    else if (element->code == zeroCode)
      texts.zeroText = element->text;
    else
      break;
  }
  return texts;
}

class ItemValidation {
 public:
  explicit ItemValidation(ObjectAttempt& attempt)
      : is_(attempt.is),
        attempt_(attempt),
        item_(attempt.type),
        level_(attempt.is.parser.levels.top()),
        ds_(*attempt.is.lpCurDS) {}

  Outcome Run() {
    const ShiftState atStart = is_.match.byShift;
    SetSizeFlags();
    level_.byKind.Assign(LevelKind::BinaryItem, item_.isBinary());
    ReadAhead();
    uint32_t size = Measure();
    if (level_.dwLength == 0) level_.dwLength = size;
    if (size == 0 && attempt_.needsNoneLiteral) {
      is_.WriteToMsgFile(Trace::PresentationFailed, item_);
      level_.byStatus = VSTATUS::BadPresentation;
    }
    level_.dwItemSize = size;
    level_.byState.Clear(LevelState::DefaultMatched);
    level_.dwItemOffset = level_.dwOffset;
    if (!TakeView(size)) return Outcome::Absent;

    RemovePads(size);
    is_.match.byShift = atStart;
    CheckSize();
    TestContent();
    if (level_.dwLength == 0) level_.dwLength = checkedSize_;
    data_ = {};
    return Finish();
  }

 private:
  bool padApplies() const {
    if (item_.isBinary() || !item_.isPadded()) return false;
    return !item_.padFlags.Has(Pad::OnlyInFixedGroup) || level_.byFlags.Has(LevelFlag::FixedGroup);
  }
  bool hasEditString() const { return item_.editString != 0; }
  bool sizeWarnings() const { return is_.options.byIgnore.Has(Ignore::SizeFaults); }
  Outcome kept() const { return keep_ ? Outcome::Found : Outcome::Absent; }

  void SetSizeFlags() {
    if (attempt_.callFlags.Has(ParseFlag::FullSearch)) attempt_.sizeFlags.Set(ParseFlag::FullSearch);
    if (attempt_.callFlags.Has(ParseFlag::EndsAtSyntax)) attempt_.sizeFlags = ParseFlag::EndsAtSyntax;
  }

  void ReadAhead() {
    uint32_t reach = item_.fixedSize != 0 ? item_.fixedBytes() : item_.maxSize;
    if (reach == 0) reach = kReadAheadWithoutSize;
    if (uint64_t{level_.dwOffset} + reach >= ds_.window().end()) ReadMoreData(is_);
  }

  // In a level that a size component limits, the item takes no more than what is left of the limit.
  uint32_t Measure() {
    if (!level_.isLimited()) return GetItemSize(is_, item_, attempt_.sizeFlags);
    if (level_.dwLimit == 0) {
      level_.byState.Clear(LevelState::Limited);
      return 0;
    }
    if (!item_.isBinary()) {
      const uint32_t size = GetItemSize(is_, item_, attempt_.sizeFlags);
      if (size <= level_.dwLimit) return size;
      level_.dwLength = level_.dwLimit;
      return level_.dwLimit;
    }
    const uint32_t fixed = item_.fixedBytes();
    if (fixed != 0 && fixed < level_.dwLimit) {
      level_.dwLength = fixed;
      return fixed;
    }
    return level_.dwLimit;
  }

  // The item's content: its actual content when that waits to be committed, else the card's bytes. Data
  // that ends before the size is no item.
  bool TakeView(uint32_t size) {
    if (level_.byState.Has(LevelState::ContentWaiting)) {
      whole_ = ds_.actualContent.pending();
      if (whole_.size() > size) whole_ = whole_.first(size);
      return whole_.size() == size;
    }
    data_ = is_.storage.GetData(ds_, level_.dwOffset, size);
    whole_ = data_.bytes;
    return whole_.size() == size;
  }

  void ReportShort() {
    if (sizeWarnings()) {
      Fault(Trace::TooShortWarning, ObjectStatus(VSTATUS::TooShort, StatusBit::Warning));
    } else {
      Fault(Trace::TooShort, VSTATUS::TooShort);
    }
  }
  void ReportLong() {
    if (sizeWarnings()) {
      Fault(Trace::TooLongWarning, ObjectStatus(VSTATUS::TooLong, StatusBit::Warning));
    } else {
      Fault(Trace::TooLong, VSTATUS::TooLong);
    }
  }
  void Fault(Trace message, ObjectStatus status) {
    is_.WriteToMsgFile(message, item_);
    level_.byStatus = status;
  }

  // Decides whether the item is there at all and how long pads would make it, then takes the pads off.
  void RemovePads(uint32_t size) {
    sizeBeforePads_ = size;
    value_ = whole_;
    if (!padApplies()) {
      padTo_ = item_.minSize;
      return;
    }
    DecidePadRule(size);
    const std::optional<ByteView> pad = is_.Literal(item_.padLiteral).SoleRun();
    if (!pad || pad->empty()) return;
    const size_t least = item_.isDateTime() ? item_.minSize : IsZeroDigit(*pad) ? pad->size() : 0;
    const bool leading = item_.isRightJustified();
    while (value_.size() > least && value_.size() >= pad->size()) {
      const ByteView end = leading ? value_.first(pad->size()) : value_.last(pad->size());
      if (!std::ranges::equal(end, *pad)) break;
      if (leading) {
        value_ = value_.subspan(pad->size());
        level_.dwItemOffset += static_cast<uint32_t>(pad->size());
      } else {
        value_ = value_.first(value_.size() - pad->size());
      }
    }
    if (value_.size() == size) return;
    if (level_.byState.Has(LevelState::ContentWaiting)) {
      const std::vector<uint8_t> rest(value_.begin(), value_.end());
      ds_.actualContent.SetUpRDH(rest);
      value_ = whole_ = ds_.actualContent.pending();
    }
    level_.dwItemSize = static_cast<uint32_t>(value_.size());
  }

  // A number padded with zeros keeps one of them when it holds nothing else: it is 0, not absent.
  bool IsZeroDigit(ByteView pad) const {
    if (!item_.isNumber()) return false;
    const std::optional<FrontDigit> digit = is_.EncodingOf(item_.charset).Digit(pad);
    return digit && digit->value == 0 && digit->length == pad.size();
  }

  void DecidePadRule(uint32_t size) {
    const uint32_t minimum = item_.minSize;
    const uint32_t maximum = item_.maxSize;
    const uint32_t charMinimum =
        item_.sizeFlags.Has(SizeUnit::Bytes) || item_.isNumber() ? minimum : item_.minChars;
    const uint32_t length = level_.dwLength;
    const bool waitingAtMaximum = level_.byState.Has(LevelState::ContentWaiting) && size == maximum;
    padTo_ = 0;
    if (item_.padFlags.Has(Pad::ToMinimum)) {
      const bool contentMeetsMinimum = item_.padFlags.Has(Pad::ContentMeetsMinimum);
      if (size >= minimum) {
        padTo_ = contentMeetsMinimum ? charMinimum : 0;
      } else if (item_.padFlags.Has(Pad::ShortIsPresent)) {
        raised_ = true;
        padTo_ = charMinimum;
      } else {
        keep_ = false;
        if (contentMeetsMinimum) ReportShort();
      }
      return;
    }
    const bool full = item_.countsCharacters() ? level_.dwChars >= maximum : length == maximum;
    if (full || waitingAtMaximum) {
      padTo_ = charMinimum;
    } else if (length == 0) {
      keep_ = false;
    } else if (item_.countsCharacters() || length < maximum) {
      ReportShort();
    } else {
      ReportLong();
    }
  }

  bool padsToMinimumOnly() const {
    return (item_.padFlags.bits() & (uint8_t(Pad::ToMinimum) | uint8_t(Pad::ContentMeetsMinimum))) ==
           uint8_t(Pad::ToMinimum);
  }

  SizeCheck Entry(uint32_t size) const {
    const uint32_t chars = level_.dwChars;
    if (size < padTo_) {
      if (size == 0) return SizeCheck::Empty;
      if (raised_) return SizeCheck::Short;
      return hasEditString() ? SizeCheck::DefaultText : SizeCheck::Faults;
    }
    const SizeCheck unlessEmpty = size == 0 ? SizeCheck::Nothing : SizeCheck::Check;
    if (!keep_) return unlessEmpty;
    if (item_.isNumber()) return SizeCheck::Nothing;
    if (size < item_.minSize || (item_.fixedSize != 0 && level_.dwItemSize > item_.fixedSize))
      return unlessEmpty;
    if (item_.isBinary()) return SizeCheck::Nothing;
    if (chars < item_.minChars || (item_.maxChars != 0 && chars > item_.maxChars)) return unlessEmpty;
    return SizeCheck::Nothing;
  }

  SizeCheck AfterCheck() const {
    if (raised_) return SizeCheck::Short;
    if (hasEditString()) return SizeCheck::DefaultText;
    return item_.restrictFlags.Has(Restrict::Translate) ? SizeCheck::AcceptWithContentCheck
                                                        : SizeCheck::Faults;
  }

  void CheckSize() {
    checkedSize_ = padsToMinimumOnly() ? sizeBeforePads_ : static_cast<uint32_t>(value_.size());
    if (item_.isBinary() && item_.isDateTime()) return;
    SizeCheck next = Entry(checkedSize_);
    while (next != SizeCheck::Nothing) {
      switch (next) {
        case SizeCheck::Check:
          next = AfterCheck();
          break;
        case SizeCheck::Short:
          ReportShort();
          if (hasEditString()) {
            next = SizeCheck::DefaultText;
          } else if (checkedSize_ >= padTo_ && item_.restrictFlags.Has(Restrict::Translate)) {
            next = SizeCheck::AcceptWithContentCheck;
          } else {
            next = SizeCheck::Faults;
          }
          break;
        case SizeCheck::DefaultText:
          next = MatchesDefaultText() ? SizeCheck::Nothing : SizeCheck::Faults;
          break;
        case SizeCheck::Empty:
          CheckEmpty();
          next = SizeCheck::Nothing;
          break;
        case SizeCheck::Faults:
          ReportSizeFaults();
          next = SizeCheck::Nothing;
          break;
        case SizeCheck::AcceptWithContentCheck:
          checkContentRecord_ = true;
          next = SizeCheck::Nothing;
          break;
        case SizeCheck::Nothing:
          break;
      }
    }
  }

  // The item may be written as its default text or its zero text, whatever its size.
  bool MatchesDefaultText() {
    const ByteView format = is_.EditString(item_.editString);
    const ByteView data = checkedSize_ == sizeBeforePads_ ? whole_ : value_;
    const FormatTexts texts =
        item_.isDateTime()
            ? LeadingTexts(DTEStr(format), DateCode::DefaultText, DateCode::ZeroDateText)
            : LeadingTexts(is_.AsNumberFormat(format), NumberCode::DefaultText, NumberCode::ZeroText);
    // A type of a language of its own compares through ICU, by the rules of that language.
    Encoding encoding = is_.EncodingOf(item_.charset);
    if (item_.language > 1) encoding = encoding.ThroughIcu();
    const MatchOptions options{.locale = item_.language};
    const auto matchesWhole = [&](ByteView text) {
      const Match match = MatchPattern(encoding, data, text, is_.match, options);
      return match && match.length == data.size();
    };
    if (texts.defaultText && matchesWhole(*texts.defaultText)) {
      level_.byState.Set(LevelState::DefaultMatched);
      return true;
    }
    return texts.zeroText && matchesWhole(*texts.zeroText);
  }

  // An empty item of a type that pads to its minimum and needs content is not there, but its pads are gone.
  void CheckEmpty() {
    const uint8_t mode = item_.padFlags.bits() & 0xC0;
    if (padApplies() && mode == 0xC0) {
      keep_ = false;
      if (level_.dwOffset == level_.dwStartOffset) is_.parser.bKeepOffset = true;
      level_.dwOffset += level_.dwLength;
      level_.dwLength = 0;
      return;
    }
    keep_ = level_.dwLength != 0;
    if (padsToMinimumOnly()) return;
    if ((level_.byStatus.bits() & kSizeOrListFault) != 0) return;
    ReportShort();
  }

  // Warnings and errors ask different questions: a warning never makes the item absent.
  void ReportSizeFaults() {
    const uint32_t size = checkedSize_;
    const uint32_t chars = level_.dwChars;
    const uint32_t fixed = item_.fixedSize;
    const uint32_t minimum = item_.minSize;
    if (sizeWarnings()) {
      if (item_.isNumber() && fixed > size && minimum < size) {
        Fault(Trace::WrongSizeWarning, ObjectStatus(VSTATUS::WrongSize, StatusBit::Warning));
      } else if (fixed != 0 && fixed < size) {
        Fault(Trace::TooLongWarning, ObjectStatus(VSTATUS::TooLong, StatusBit::Warning));
      } else if (minimum > size) {
        Fault(Trace::TooShortWarning, ObjectStatus(VSTATUS::TooShort, StatusBit::Warning));
      }
      return;
    }
    keep_ = true;
    const VSTATUS code = level_.byStatus.code();
    if (item_.isNumber() && (fixed > size || minimum < size)) {
      if (code != VSTATUS::TooShort && code != VSTATUS::TooLong) Fault(Trace::WrongSize, VSTATUS::WrongSize);
    } else if ((item_.maxChars != 0 && item_.maxChars < chars) || (fixed != 0 && fixed < size)) {
      Fault(Trace::TooLong, VSTATUS::TooLong);
    } else if ((item_.minChars > chars || minimum > size) &&
               (level_.byStatus.bits() & kSizeOrListFault) == 0) {
      Fault(Trace::TooShort, VSTATUS::TooShort);
    }
  }

  void TestContent() {
    if (level_.byStatus.isError()) return;
    if (item_.restriction == 0) {
      TestPresentation();
    } else if (!is_.options.byIgnore.Has(Ignore::Restrictions) ||
               item_.flagsA.Has(TypeTrait::IdentifiedByRestriction)) {
      TestRestriction();
    }
    if (checkContentRecord_) CheckContentRecord();
  }

  // Data that fails its presentation is invalid only where a delimited end shows that it was meant as the
  // item.
  void TestPresentation() {
    if (level_.dwItemSize == 0 || CheckItemRepresentation(is_, item_, value_)) return;
    const uint32_t length = level_.dwLength;
    if (Timing_FindDSize(is_, item_, 0, StopAtMaxChars::No) == 0) {
      keep_ = false;
      level_.wTermLen = 0;
      level_.dwLength = 0;
      return;
    }
    level_.dwLength = length;
    if (is_.options.byIgnore.Has(Ignore::PresentationFaults)) {
      Fault(Trace::PresentationWarning, ObjectStatus(VSTATUS::BadPresentation, StatusBit::Warning));
    } else {
      Fault(Trace::PresentationFailed, VSTATUS::BadPresentation);
    }
  }

  void TestRestriction() {
    const ByteView data = value_.first(std::min<size_t>(value_.size(), level_.dwItemSize));
    if (Timing_TestMemberList(is_, ds_, item_, data, MemberLength::Given, StoreLength::No)) return;
    if (item_.flagsA.Has(TypeTrait::IdentifiedByRestriction)) {
      level_.dwOffset -= level_.wInitLen;
      level_.wInitLen = 0;
      keep_ = false;
    } else if (is_.options.byIgnore.Has(Ignore::RestrictionFaults)) {
      Fault(Trace::NotInRestrictionListWarning,
            ObjectStatus(VSTATUS::NotInRestrictionList, StatusBit::Warning));
    } else {
      Fault(Trace::NotInRestrictionList, VSTATUS::NotInRestrictionList);
    }
  }

  // Translated content must be there, belong to no item yet, and fit the fixed size.
  void CheckContentRecord() {
    const bool pending = ds_.actualContent.hasPending();
    const size_t length = pending ? ds_.actualContent.pending().size() : 0;
    if (pending && length != 0 && length <= item_.fixedSize) return;
    ReportLong();
  }

  Outcome Finish() {
    if (item_.isPartitioned()) return DecidePartition();
    if (item_.terminator) {
      if (!TestTerminator(is_, item_, attempt_.termDelim)) {
        if (level_.isVoid()) return Outcome::Absent;
        level_.byStatus = VSTATUS::TerminatorMissing;
        return kept();
      }
    }
    if (level_.isVoid() && level_.byFlags.Has(LevelFlag::PartitionTrial) && item_.minSize != 0) {
      return Outcome::Absent;
    }
    if (attempt_.parentPartitioned && level_.byStatus.isError()) return Outcome::Absent;
    return kept();
  }

  // A partitioned item got here as a partition of its parent: its own partitions decide, unless it is known.
  Outcome DecidePartition() {
    if (attempt_.knownToExist) return Outcome::Found;
    if (TestPartition(is_, item_, PartitionTrial::CloseLevelFirst, attempt_.sizeFlags)) return Outcome::Found;
    is_.WriteToMsgFile(Trace::PartitioningFailed, item_);
    LS& top = is_.parser.levels.top();
    top.dwLength = 0;
    top.byStatus = VSTATUS::NoPartitionMatched;
    return Outcome::Absent;
  }

  IS& is_;
  ObjectAttempt& attempt_;
  const TypeRec& item_;
  LS& level_;
  DS& ds_;
  CardBytes data_;
  ByteView whole_;  // the content as measured
  ByteView value_;  // without its pads
  uint32_t sizeBeforePads_ = 0;
  uint32_t checkedSize_ = 0;
  uint32_t padTo_ = 0;
  bool keep_ = true;
  bool raised_ = false;  // short of the minimum, which pads would make up
  bool checkContentRecord_ = false;
};

}  // namespace

// An item that is not there gives back its initiator, so that whatever is tried next starts where it did.
Outcome ValidateItem(ObjectAttempt& attempt) {
  const Outcome outcome = ItemValidation(attempt).Run();
  if (outcome != Outcome::Found) {
    LS& level = attempt.is.parser.levels.top();
    level.dwOffset -= level.wInitLen;
    level.wInitLen = 0;
  }
  return outcome;
}

}  // namespace nexapi
