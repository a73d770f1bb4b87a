#include "textfn/text_dates.h"

#include <optional>
#include <vector>

#include "value/date_format.h"

namespace nexapi {
namespace {

// The values of the characters, when every one is a digit. Through ICU only the ten digits of ASCII count,
// not those of other scripts.
std::optional<std::vector<uint8_t>> DigitsOf(IS& is, Operand& text) {
  const Encoding encoding = is.EncodingOf(text.isInline() ? CharSet::NATIVE : text.charset);
  if (!encoding.usable()) return std::nullopt;
  std::vector<uint8_t> digits;
  for (CharReader reader(encoding, is.GetDataPtr(text)); reader.NextChar();) {
    std::optional<uint8_t> digit;
    if (!encoding.usesIcu()) {
      digit = reader.DigitValue();
    } else if (reader.codePoint() >= U'0' && reader.codePoint() <= U'9') {
      digit = static_cast<uint8_t>(reader.codePoint() - U'0');
    }
    if (!digit) return std::nullopt;
    digits.push_back(*digit);
  }
  return digits;
}

uint16_t Pair(const std::vector<uint8_t>& digits, size_t at) {
  return static_cast<uint16_t>(digits[at] * 10 + digits[at + 1]);
}

// The operand becomes the completed record, which its format will write; NONE when the record is impossible.
void TakeRecord(IS& is, Operand& operand, DT dt, const DTEStr& format) {
  if (!SetDTStuff(dt, is.centuryRule(), is.values.tbNow, RecordOwner::Instance)) return operand.MakeNone();
  is.values.currentES = format.bytes();
  ByteView stored = format.bytes();
  while (!stored.empty() && stored.back() == 0) stored = stored.first(stored.size() - 1);
  operand.SetDate(dt, is.pool);
  operand.flags = {OperandFlag::OwnsBuffer, OperandFlag::Value};
  operand.itemClass = ItemClass::DateTime;
  operand.presentation = Presentation::Plain;
  operand.format = is.editStrings.FindString(stored);
  operand.offset = 0;
  operand.literal = {};
  operand.diaddr = {};
}

}  // namespace

void TextToDate(IS& is, Operand& text) {
  const std::optional<std::vector<uint8_t>> digits = DigitsOf(is, text);
  if (!digits || (digits->size() != 6 && digits->size() != 8)) return text.MakeNone();
  const bool withCentury = digits->size() == 8;
  const size_t at = withCentury ? 2 : 0;
  DT dt = DT::Blank();
  dt.dateFlags = {DatePart::Year, DatePart::Month, DatePart::Day};
  if (withCentury) {
    dt.century = Pair(*digits, 0);
    dt.dateFlags.Set(DatePart::Century);
  }
  dt.yy = Pair(*digits, at);
  dt.month = Pair(*digits, at + 2);
  dt.day = Pair(*digits, at + 4);
  // The record takes the rest of the calendar's rules, 29 February of leap years among them.
  if (dt.month < 1 || dt.month > 12 || dt.day < 1 || dt.day > 31) return text.MakeNone();
  TakeRecord(is, text, dt, withCentury ? LTextToDateES : STextToDateES);
}

void TextToTime(IS& is, Operand& text) {
  is.values.currentES = {};
  const std::optional<std::vector<uint8_t>> digits = DigitsOf(is, text);
  if (!digits || (digits->size() != 4 && digits->size() != 6)) return text.MakeNone();
  const bool withSeconds = digits->size() == 6;
  DT dt = DT::Blank();
  dt.timeFlags = {TimePart::Hour, TimePart::Minute, TimePart::Unambiguous};
  dt.hour = Pair(*digits, 0);
  dt.minute = Pair(*digits, 2);
  if (withSeconds) {
    dt.second = Pair(*digits, 4);
    dt.timeFlags.Set(TimePart::Second);
  }
  if (dt.hour > 23 || dt.minute > 59 || dt.second > 59) return text.MakeNone();
  // The hour stays that of the 24-hour clock, as the reader of time items keeps it.
  dt.pm = dt.hour >= 12 ? 1 : 0;
  TakeRecord(is, text, dt, withSeconds ? LTextToTimeES : STextToTimeES);
}

}  // namespace nexapi
