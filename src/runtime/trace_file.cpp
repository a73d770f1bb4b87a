/*
 * Writes the trace of a run as text, in a file that is created when the first message comes.
 * WriteTraceMessage opens the file, lets a Message copy the level that the run stands at, and
 * writes the location line and then the text with its placeholders filled. Output passes through
 * Write, where a failure closes the file and marks the trace as failed. EndTrace closes the file
 * at the end of a run, and WriteAfterRun goes by the marks in is.trace to reopen that file or to
 * start a new one.
 */
#include "runtime/trace_file.h"

#include <cstdio>
#include <string>

#include "base/scoped.h"
#include "runtime/instance.h"

namespace nexapi {
namespace {

constexpr uint32_t kExcerptBytes = 16;
constexpr size_t kLineSize = 512;
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

void Write(IS& is, std::string_view text) {
  MsgFile& trace = is.trace;
  // Without an open file the text is dropped silently, so callers such as EndTrace need not ask
  // first.
  if (!trace.hTrace.isOpen() || trace.hTrace.Write(AsBytes(text))) return;
  is.error.Set(RunCode::TraceWriteFailed);
  trace.hTrace.Close();
  // Keeps Open from creating the file anew after the failure, which would lose what was written
  // before it.
  trace.failed = true;
}

template <typename... Values>
void Print(IS& is, const char* format, Values... values) {
  char line[kLineSize];
  // A longer line is cut to 511 bytes and a terminator. Callers bound the names they pass, so that
  // the end of the line is not lost.
  std::snprintf(line, sizeof line, format, values...);
  Write(is, line);
}

bool Open(IS& is) {
  MsgFile& trace = is.trace;
  // One failed attempt is remembered, so later messages of the run do not ask the host again.
  if (!trace.hTrace.isOpen() && !trace.failed) {
    trace.hTrace = HostFile::Create(*is.lpHost, is.options.szTraceFile, NEX_FILE_TRACE, 0);
    trace.failed = !trace.hTrace.isOpen();
    trace.created = !trace.failed;
  }
  return !trace.failed;
}

void WriteMemoryError(IS& is) {
  if (is.error.wError != RunCode::OutOfMemory) return;
  Print(is, "\n *** Memory Error #%hu: %u.\n", is.error.wErrorDetail, is.error.dwErrorValue);
}

void SpellByte(uint8_t byte, std::string& out) {
  switch (byte) {
    case '\r':
      out += "<CR>";
      break;
    case '\n':
      out += "<LF>";
      break;
    case '\0':
      out += "<NULL>";
      break;
    default:
      out += static_cast<char>(byte);
  }
}

// Empty for a code that stands for bytes of its own.
std::string_view NameOf(LiteralCode code) {
  switch (code) {
    case LiteralCode::Space:
      return "<WSP>";
    case LiteralCode::OptionalSpace:
      return "<OWSP>";
    case LiteralCode::OpenQuote:
      return "<ANYQUOTE>";
    case LiteralCode::CloseQuote:
      return "<QUOTE>";
    case LiteralCode::ThreePart:
      return "<IGNORE...>";
    default:
      return {};
  }
}

void SpellLiteral(BStr literal, std::string& out) {
  for (const LiteralElement& element : literal) {
    if (element.code == LiteralCode::Run) {
      // Spelled byte by byte, so that a line end inside a literal shows as <CR><LF> and does not
      // break the trace line.
      for (const uint8_t byte : element.text()) SpellByte(byte, out);
    } else {
      out += element.code == LiteralCode::Plain ? AsText(element.text()) : NameOf(element.code);
    }
  }
}

// The data of a syntax item may hold any code of a literal; other data is shown with the quote alone.
void SpellData(ByteView data, bool ofSyntaxItem, std::string& out) {
  while (!data.empty()) {
    const auto code = static_cast<LiteralCode>(data[0]);
    size_t size = 1;
    // Outside syntax items, a byte that happens to equal a literal code is plain data and is shown
    // as such; only CloseQuote keeps its name there.
    if (NameOf(code).empty() || (!ofSyntaxItem && code != LiteralCode::CloseQuote)) {
      SpellByte(data[0], out);
    } else {
      out += NameOf(code);
      size = LiteralElement::Read(data).bytes.size();
    }
    // An element that reads as no bytes ends the loop by dropping the rest; dropping 0 bytes would
    // repeat it forever.
    data = Drop(data, size != 0 ? size : data.size());
  }
}

// The messages that show a literal or a parser's text. They place themselves as validation does, in either
// phase.
bool ShowsTextOfItsOwn(Trace number) {
  switch (number) {
    case Trace::DelimiterValue:
    case Trace::InitiatorValue:
    case Trace::TerminatorValue:
    case Trace::DelimiterMismatch:
    case Trace::TerminatorMismatch:
    case Trace::InitiatorMismatch:
    case Trace::ExternalParserError:
      return true;
    default:
      return false;
  }
}

// The messages about a found syntax value, which name no type unless the caller gives one.
bool NamesOnlyAGivenType(Trace number) {
  return number == Trace::DelimiterValue || number == Trace::InitiatorValue ||
         number == Trace::TerminatorValue;
}

// One message with its location line.
class Message {
 public:
  // The parser's level is copied, while args is only referred to and must outlive the message.
  // type_ is worked out from level_, so level_ has to stay declared before it.
  Message(IS& is, Trace number, const TraceArgs& args)
      : is_(is),
        number_(number),
        args_(args),
        level_(is.trace.isBuilding() ? OutputAsLevel() : is.parser.levels.top()),
        type_(args.type ? *args.type : is.type(NamesOnlyAGivenType(number) ? 0 : level_.wType)) {}

  void WriteLocation() const {
    if (!is_.trace.isBuilding()) {
      // These messages concern a card as a whole, so no level is shown for them.
      const bool aboutCard = number_ == Trace::EndOfInput || number_ == Trace::ReusingWorkFile ||
                             number_ == Trace::EndOfOutputValidation;
      if (!aboutCard) WriteLevel(is_.parser.levels.depth());
    } else if (number_ == Trace::EndOfOutput || ShowsTextOfItsOwn(number_)) {
      WriteLevel(0);
    } else {
      WriteTime();
      WriteOutputPosition();
    }
  }

  std::string Text() const {
    const TraceMessage& message = MessageOf(number_);
    std::string text;
    std::string_view format = message.format;
    for (const TraceField field : message.fields) {
      const size_t placeholder = format.find('%');
      // The array has five fields whatever the message needs; the entries left over when the
      // placeholders run out are ignored.
      if (placeholder == std::string_view::npos) break;
      text += format.substr(0, placeholder);
      Fill(field, text);
      // Skips the whole placeholder up to its conversion letter: for %04X the first of d, s and X
      // is the X, so four characters go.
      format.remove_prefix(format.find_first_of("dsX", placeholder) + 1);
    }
    return text += format;
  }

 private:
  // While building there is no parser level to show, so type and position come from the output and
  // the rest keeps its defaults.
  LS OutputAsLevel() const { return {.wType = is_.output.wOutType, .dwOffset = is_.output.MapLS.dwPos}; }

  void WriteLevel(size_t depth) const {
    // A size message shows the offset and size of the item that was measured, in place of those of
    // the level.
    const bool sizeTest =
        number_ == Trace::WrongSize || number_ == Trace::TooShort || number_ == Trace::TooLong;
    const DIADDR next = is_.storage.diNext();
    // Component and occurrence are counted from 0 inside and shown from 1.
    Print(is_, "\n(Level %zu: Offset %u, len %u, comp %u of %u, #%u, DI %04X%04X:)", depth,
          sizeTest ? level_.dwItemOffset : level_.dwOffset, sizeTest ? level_.dwItemSize : level_.dwLength,
          level_.wCurComp + 1, level_.wCompCount, level_.dwOccurs + 1, next.page(), next.slot());
  }

  void WriteTime() const {
    TimeStamp now;
    Vorl_ftime(now);
    const std::tm time = LocalTime(now);
    Print(is_, "\n%02d:%02d:%02d.%d  %s %d %d", time.tm_hour, time.tm_min, time.tm_sec, now.milliseconds,
          kMonths[time.tm_mon], time.tm_mday, time.tm_year + 1900);
  }

  void WriteOutputPosition() const {
    const OutputLevel& output = is_.output.MapLS;
    const DIADDR next = is_.storage.diNext();
    // Cut to 256 bytes, so that the DI behind the name still fits into the 512 bytes of the line.
    const std::string name(is_.map().MapName(output.wMap).substr(0, kLineSize / 2));
    Print(is_, "\n(Offset %u: Map Number %hu (%s), DI %04X%04X:)", output.dwPos, output.wMap, name.c_str(),
          next.page(), next.slot());
  }

  void Fill(TraceField field, std::string& out) const {
    switch (field) {
      case TraceField::Type:
        AppendHex(type_.id, out);
        break;
      case TraceField::TypeArgument:
        // A type with id 0x0012 is shown as 0013. Without a type the caller's value is shown
        // unchanged, since it already has that form.
        AppendHex(args_.type ? args_.type->id + 1 : args_.value, out);
        break;
      case TraceField::Name:
        out += is_.map().BuildTypeName(type_.id);
        break;
      case TraceField::ValueName:
        out += is_.map().BuildTypeName(static_cast<TypeId>(args_.value));
        break;
      case TraceField::Excerpt:
        AppendExcerpt(out);
        break;
      case TraceField::Literal:
        SpellLiteral(args_.literal, out);
        break;
      case TraceField::Text:
        // Keeps message and text together below 512 bytes: a format of 40 bytes leaves 471 for the
        // text.
        out += args_.text.substr(0, kLineSize - MessageOf(number_).format.size() - 1);
        break;
      default:
        out += std::to_string(Number(field));
    }
  }

  static void AppendHex(unsigned number, std::string& out) {
    char digits[sizeof "FFFF"];
    std::snprintf(digits, sizeof digits, "%04X", number & 0xFFFF);
    out += digits;
  }

  uint32_t Number(TraceField field) const {
    switch (field) {
      case TraceField::Offset:
        return level_.dwOffset;
      case TraceField::Component:
        return level_.wCurComp + 1;
      case TraceField::Occurrences:
        return level_.dwOccurs;
      case TraceField::Occurrence:
        return level_.dwOccurs + 1;
      case TraceField::Minimum:
        return Component().minOccurs;
      case TraceField::Maximum:
        return Component().maxOccurs;
      case TraceField::BytesLeft:
        // Consumption may exceed the data size; the minimum then gives 0 where the unsigned
        // difference would wrap to a huge number.
        return is_.lpCurDS->dwDataSize - std::min(is_.lpCurDS->dwDataSize, is_.parser.dwConsumed);
      default:
        return args_.value;
    }
  }

  COMP Component() const {
    // The current component can lie past the last one. An empty entry is used then, because the
    // index would reach one that belongs to another type.
    return level_.wCurComp < level_.wCompCount ? is_.lpComps[level_.wFirstComp + level_.wCurComp] : COMP{};
  }

  void AppendExcerpt(std::string& out) const {
    uint32_t offset = level_.dwOffset;
    uint32_t length = level_.dwLength;
    // A length of 0 means that no extent is known yet, so the next 16 bytes are shown to tell what
    // stands there.
    uint32_t wanted = length == 0 ? kExcerptBytes : std::min(length, kExcerptBytes);
    if (is_.trace.isBuilding()) {
      const OutputLevel& output = is_.output.MapLS;
      // An item shows what was written since the commit: from 100 to 140 gives the first 16 bytes
      // and dots. Other types get length 0 and so an empty excerpt. The minimum covers a position
      // that has gone back behind the commit.
      offset = type_.isItem() ? std::min(output.dwCommit, output.dwPos) : output.dwPos;
      length = output.dwPos - offset;
      wanted = std::min(length, kExcerptBytes);
    }
    DS& ds = *is_.lpCurDS;
    if (ds.endSeen() && offset >= ds.dwDataSize) {
      out += "(end of data)";
      return;
    }
    // GetData is called within the argument list so that its result, with any lock it carries,
    // lives until the bytes are spelled.
    SpellData(is_.storage.GetData(ds, offset, wanted).bytes, type_.presentation.Has(ItemClass::Syntax), out);
    if (length > kExcerptBytes) out += "...";
  }

  IS& is_;
  const Trace number_;
  const TraceArgs& args_;
  const LS level_;
  const TypeRec& type_;
};

}  // namespace

void WriteTraceMessage(IS& is, Trace number, const TraceArgs& args) {
  // When the file cannot be created the message is dropped and the run goes on.
  if (!Open(is)) return;
  const Message message(is, number, args);
  if (is.trace.byTraceFlags.Has(TraceFlag::Location)) message.WriteLocation();
  Write(is, message.Text());
  // A halt ends the trace, and the end message carries the line about memory.
  if (number == Trace::ValidationHalted) return EndTrace(is);
  WriteMemoryError(is);
}

void WriteSummary(IS& is, Trace message, uint32_t value) {
  // The location flag is cleared for this message alone; the flags are put back on return.
  const ScopedValue restore(is.trace.byTraceFlags);
  is.trace.byTraceFlags.Clear(TraceFlag::Location);
  if (is.trace.isOn() || is.options.byTrace.Has(TraceSwitch::Summary)) {
    WriteTraceMessage(is, message, {.value = value});
  }
}

void EndTrace(IS& is) {
  // Other runs without a trace file have none open here, so the writes below do nothing for them.
  if (is.error.wError == RunCode::OutOfMemory) Open(is);
  Write(is, MessageOf(Trace::EndOfRun).format);
  WriteMemoryError(is);
  is.trace.hTrace.Close();
  // Lets WriteAfterRun try once more. The created mark stays, as it tells that the run left a file
  // to add to.
  is.trace.failed = false;
}

void WriteAfterRun(IS& is, Trace message, const TraceArgs& args) {
  MsgFile& trace = is.trace;
  if (!trace.hTrace.isOpen() && trace.created) {
    // Creating the file again would empty it of the run's account.
    trace.hTrace = HostFile::Open(*is.lpHost, is.options.szTraceFile, NEX_FILE_TRACE, NEX_OPEN_UPDATE);
    // If the size cannot be told, the file is closed and the message given up.
    if (trace.hTrace.isOpen() && !trace.hTrace.Size()) trace.hTrace.Close();
    if (!trace.hTrace.isOpen()) return;
  }
  // When the run created no file, this call creates one and sets the created mark, so a further
  // message is added to it.
  WriteTraceMessage(is, message, args);
  trace.hTrace.Close();
  trace.failed = false;
}

}  // namespace nexapi
