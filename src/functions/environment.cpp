// The rule functions that report on the run rather than compute from their arguments: the names of the files
// behind the cards and of the map, the clock, the number of the current value, and the last failed exit.
#include <charconv>
#include <cstring>

#include "base/endian.h"
#include "functions/rule_functions.h"
#include "unicode/conversion.h"
#include "value/date_format.h"
#include "value/date_format_compiler.h"

namespace nexapi {
namespace {

// The file that GETFILENAME, GETRESOURCENAME or GETDIRECTORY asks about.
struct FileAsked {
  enum class Kind : uint8_t { Nothing, Source, MapFile } kind = Kind::Nothing;
  const DS* source = nullptr;
};

// The argument names a card while output cards are built; while validating, a constant stands for the card
// being validated. The argument itself is never evaluated.
FileAsked WhichFile(IS& is, RuleNode argument, bool directory) {
  using enum FileAsked::Kind;
  if (is.isBuilding()) {
    const ByteView path = argument.payload();
    if (argument.opcode() == Opcode::TYPE_NAME && path.size() >= 2) {
      const uint16_t card = LoadBE16(path.data());
      const DS* source = card < is.lpCards.size() ? is.DSOf(is.lpCards[card]) : nullptr;
      return {Source, source};
    }
    return directory ? FileAsked{MapFile} : FileAsked{Source, is.lpCurDS};
  }
  const bool constant = argument.opcode() == Opcode::CONSTANT || argument.opcode() == Opcode::FLOAT_CONSTANT;
  if (constant) return directory ? FileAsked{MapFile} : FileAsked{Source, is.lpCurDS};
  return directory ? FileAsked{Source, is.lpCurDS} : FileAsked{Nothing};
}

// A text that borrows bytes which outlive the run.
Value BorrowedText(IS& is, std::string_view text) {
  Value value = is.GetOperand();
  value->Borrow(AsBytes(text));
  value->form = Form::Text;
  value->flags.Set(OperandFlag::Value);
  value->itemClass = ItemClass::Text;
  value->charset = CharSet::NATIVE;
  return value;
}

// GETFILENAME, GETRESOURCENAME: the whole name that the host was given. A card without an open source has
// none.
Value FileName(Arguments& args) {
  IS& is = args.is;
  const FileAsked asked = WhichFile(is, args.Skip(), false);
  if (asked.kind != FileAsked::Kind::Source || !asked.source) return is.NewNone();
  return BorrowedText(is, asked.source->source().name);
}

// GETDIRECTORY: the path up to its last slash, with the slash. That of the map when the card's source is not
// open.
Value Directory(Arguments& args) {
  IS& is = args.is;
  const FileAsked asked = WhichFile(is, args.Skip(), true);
  if (asked.kind == FileAsked::Kind::Nothing) return is.NewNone();
  const std::string_view path = asked.kind == FileAsked::Kind::Source && asked.source
                                    ? asked.source->source().name
                                    : is.map().szMapFile;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return is.NewNone();
  return BorrowedText(is, path.substr(0, slash + 1));
}

// The edit string that CURRENTDATETIME names: CurrentDTES unless a text is given, and none when that text is
// no date format.
PoolId DateTimeFormat(Arguments& args) {
  IS& is = args.is;
  Value format = args.Next();
  if (format.IsNone() || format->form.Has(Form::Binary) || format->isMP()) {
    return is.editStrings.FindString(CurrentDTES.bytes());
  }
  Buffer scratch = is.NewBuffer();
  const std::optional<ByteView> text =
      InEncoding(EncodingOf(is, *format), is.EncodingOf(CharSet::NATIVE), is.GetDataPtr(*format), scratch);
  Buffer compiled = is.NewBuffer();
  if (!text || !ExtToDTString(*text, compiled)) return 0;
  return is.editStrings.FindString(compiled.view());
}

PoolId Interned(IS& is, PoolId& id, const DTEStr& format) {
  if (id == 0) id = is.editStrings.FindString(format.bytes());
  return id;
}

// The clock's offset from Greenwich as signed hhmm, east positive.
int16_t ZoneOf(const TimeStamp& clock) {
  const int east = -clock.minutesWest;
  const int magnitude = east < 0 ? -east : east;
  const int hhmm = magnitude / 60 * 100 + magnitude % 60;
  return static_cast<int16_t>(east < 0 ? -hhmm : hhmm);
}

// CURRENTDATE, CURRENTTIME and CURRENTDATETIME: a date with the parts that the function names from the clock.
Value CurrentDateTime(Arguments& args) {
  IS& is = args.is;
  const Opcode opcode = args.opcode();
  const bool wantsDate = opcode != Opcode::CURRENTTIME;
  const bool wantsTime = opcode != Opcode::CURRENTDATE;
  const PoolId format = opcode == Opcode::CURRENTDATE   ? Interned(is, is.values.wCurDateES, CurrentDateES)
                        : opcode == Opcode::CURRENTTIME ? Interned(is, is.values.wCurTimeES, CurrentTimeES)
                                                        : DateTimeFormat(args);

  DT dt{};
  if (wantsDate) dt.century = dt.yy = dt.month = dt.day = DT::kFromClock;
  if (wantsTime) {
    dt.hour = dt.minute = dt.second = DT::kFromClock;
    dt.timeFlags = {TimePart::Hour, TimePart::Minute, TimePart::Second, TimePart::Unambiguous};
  }
  TimeStamp& clock = is.values.tbNow;
  SetDTStuff(dt, is.centuryRule(), clock, RecordOwner::Caller);
  if (wantsTime) {
    const unsigned ms = clock.milliseconds;
    dt.fraction = {};
    dt.fraction[0] = static_cast<uint8_t>('0' + ms / 100);
    dt.fraction[1] = static_cast<uint8_t>('0' + ms / 10 % 10);
    dt.fraction[2] = static_cast<uint8_t>('0' + ms % 10);
    dt.zone = ZoneOf(clock);
    if (clock.daylightSaving != 0) dt.dateFlags.Set(DatePart::DaylightSaving);
    dt.timeFlags.Set({TimePart::Fraction, TimePart::ZoneNumber});
  }

  Value date = is.GetOperand();
  date->SetDate(dt, is.pool);
  date->flags.Set(OperandFlag::Value);
  date->itemClass = ItemClass::DateTime;
  date->charset = is.map().mapCharset;
  date->format = format;
  return date;
}

// DOLLARNAME: the number of the value being built, or of the occurrence being validated.
Value ValueNumber(Arguments& args) {
  IS& is = args.is;
  uint32_t number = 0;
  if (is.isBuilding()) {
    const ByteView payload = args.payload();
    const uint16_t map = is.output.MapLS.wMap;
    if (map < is.rules.lpOutCounts.size()) number = is.rules.lpOutCounts[map];
    if (payload.size() >= 4) number += LoadBE32(payload.data());
  } else {
    number = is.parser.levels.top().dwOccurs + 1;
  }
  Value value = is.GetOperand();
  value->SetInteger(number);
  return value;
}

// LASTERRORCODE: the code in decimal digits; none for 0.
Value LastErrorCode(IS& is) {
  const int32_t code = is.Status.iExitCode;
  char digits[12];
  const size_t length =
      code == 0 ? 0 : std::to_chars(std::begin(digits), std::end(digits), code).ptr - digits;
  const ByteView text = AsBytes(std::string_view(digits, length));
  Value value = is.GetOperand();
  if (text.size() <= 10) {
    value->SetInline(text);
  } else {
    value->Own(is.NewBuffer(text));
  }
  value->form = Form::Text;
  value->flags.Set(OperandFlag::Value);
  value->charset = CharSet::NATIVE;
  return value;
}

// LASTERRORMSG: the message of the last failed exit, in a buffer of its own.
Value LastErrorMessage(IS& is) {
  const char* message = is.Status.szExitError;
  const size_t length = strnlen(message, sizeof is.Status.szExitError);
  Value value = is.GetOperand();
  value->Own(is.NewBuffer(AsBytes(std::string_view(message, length))));
  value->form = Form::Text;
  value->flags.Set(OperandFlag::Value);
  value->charset = is.map().mapCharset;
  return value;
}

}  // namespace

Value QueryEnvironment(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::GETFILENAME:
    case Opcode::GETRESOURCENAME:
      return FileName(args);
    case Opcode::GETDIRECTORY:
      return Directory(args);
    case Opcode::CURRENTDATE:
    case Opcode::CURRENTTIME:
    case Opcode::CURRENTDATETIME:
      return CurrentDateTime(args);
    case Opcode::DOLLARNAME:
      return ValueNumber(args);
    case Opcode::LASTERRORCODE:
      return LastErrorCode(args.is);
    case Opcode::LASTERRORMSG:
      return LastErrorMessage(args.is);
    default:
      return args.is.NewNone();
  }
}

}  // namespace nexapi
