// The rule functions that hand their arguments to the host: EXIT, DDEQUERY, RUN, DBQUERY, DBLOOKUP, GET, PUT
// and JEXIT. Each argument reaches the host as a NUL-terminated text in the map's set; numbers are not made
// text, so they arrive as the bytes that they are held in. An argument that is NONE stops the call, and is
// its result, but where a call can do without it.
#include <cstring>
#include <optional>

#include "charset/descriptor.h"
#include "external/exit_call.h"
#include "external/run_level.h"
#include "functions/rule_functions.h"
#include "unicode/conversion.h"

namespace nexapi {
namespace {

// The room behind the third value that the host may write into.
constexpr uint32_t kRoom = 256;
// What stands in front of RUN's command line.
constexpr uint32_t kRunPrefix = 264;

// An argument made ready for the host: its bytes, a NUL and any room behind them.
struct HostText {
  const char* text() const { return reinterpret_cast<const char*>(bytes.data()); }
  char* writable() { return reinterpret_cast<char*>(bytes.data()); }

  Buffer bytes;
  uint32_t length = 0;  // what the host is told: the text with its prefix and room
};

bool IsConstant(RuleNode node) {
  return node.opcode() == Opcode::CONSTANT || node.opcode() == Opcode::FLOAT_CONSTANT;
}

// Reads the arguments of one call-out, in order, and keeps what ends the call early.
class HostArguments {
 public:
  explicit HostArguments(Arguments& args) : args_(args), is_(args.is) {}

  // The next argument as a text, with `prefix` bytes of `pad` in front and `room` zero bytes behind. Nothing
  // when the call is to stop; a NONE argument then stays for Stopped(). With `noneWanted`, a NONE argument
  // gives nothing and stops nothing.
  std::optional<HostText> Next(uint32_t room = 0, uint32_t prefix = 0, bool noneWanted = false) {
    Value value = args_.Next();
    if (TreatLikeNone(*value)) {
      if (!noneWanted) Stop(std::move(value));
      return std::nullopt;
    }
    const ByteView held = is_.GetDataPtr(*value);
    if (held.data() == nullptr) {
      stopped_ = true;
      return std::nullopt;
    }
    const CharSet route = RouteSet(*value);
    Buffer converted = is_.NewBuffer();
    ByteView bytes = held;
    if (route != is_.map().mapCharset && route != CharSet::MIXED &&
        ConvertText(is_.EncodingOf(route), is_.EncodingOf(CharSet::NATIVE), held, converted)) {
      bytes = converted.view();
    }
    HostText text{is_.NewBuffer(), 0};
    text.bytes.Reserve(prefix + bytes.size() + room + 1);
    text.bytes.AppendCopies(prefix, PadOf(route));
    text.bytes.Append(bytes);
    text.bytes.AppendCopies(room + 1, uint8_t{0});
    text.length = static_cast<uint32_t>(prefix + bytes.size() + room);
    return text;
  }

  // The call stops: by its NONE argument, or with no operand when an argument's bytes were out of reach.
  bool stopped() const { return stopped_; }
  Value Stopped() {
    if (stopper_ && stopper_->length == 0) stopper_->MakeNone();
    return std::move(stopper_);
  }

 private:
  void Stop(Value none) {
    stopped_ = true;
    stopper_ = std::move(none);
  }

  // The set that the value is converted from: the map's for inline bytes and for the ids that stand for it.
  CharSet RouteSet(const Operand& value) const {
    return value.isInline() ? is_.map().mapCharset : is_.map().Resolve(value.charset);
  }

  // A space of the set in which RUN's command line came.
  uint8_t PadOf(CharSet route) const {
    if (WeShouldUseICU(route)) return DescriptorOf(is_.map().mapCharset).classTable.space;
    if (route == is_.map().mapCharset || route == CharSet::MIXED) return ' ';
    return DescriptorOf(route).classTable.space;
  }

  Arguments& args_;
  IS& is_;
  bool stopped_ = false;
  Value stopper_;
};

ExitKind KindOf(Opcode opcode) {
  switch (opcode) {
    case Opcode::EXIT:
      return NEX_EXIT_EXIT;
    case Opcode::DDEQUERY:
      return NEX_EXIT_DDEQUERY;
    case Opcode::RUN_OP:
      return NEX_EXIT_RUN;
    case Opcode::DBQUERY_OP:
      return NEX_EXIT_DBQUERY;
    case Opcode::DBLOOKUP_OP:
      return NEX_EXIT_DBLOOKUP;
    case Opcode::GET_OP:
      return NEX_EXIT_GET;
    default:
      return NEX_EXIT_PUT;
  }
}

// The third value, as the kind passes it in lpBuffer. False when the call is to stop.
class ThirdValue {
 public:
  ThirdValue(Arguments& args, HostArguments& reader, ExitKind kind)
      : args_(args), reader_(reader), kind_(kind) {}

  bool Read(ExitParms& parms) {
    switch (kind_) {
      case NEX_EXIT_RUN:
        return ReadCommandLine(parms);
      case NEX_EXIT_GET:
        if (IsConstant(args_.Peek())) {
          args_.Skip();
          return true;
        }
        return ReadInto(parms, /*noneWanted=*/true);
      case NEX_EXIT_DBQUERY:
      case NEX_EXIT_DBLOOKUP:
        if (const PoolId settings = SettingsId(); settings != 0) {
          const ByteView entry = args_.is.map().dbInfo.Entry(settings);
          args_.Skip();
          parms.lpBuffer = const_cast<uint8_t*>(entry.data());
          parms.dwBufSize = static_cast<uint32_t>(entry.size());
          return true;
        }
        return ReadInto(parms, false);
      default:
        return ReadInto(parms, false);
    }
  }

 private:
  // The database settings that the map compiled into the call; 0 for none.
  PoolId SettingsId() const {
    const ByteView payload = args_.payload();
    return payload.size() >= 2 ? LoadBE16(payload.data()) : 0;
  }

  bool ReadInto(ExitParms& parms, bool noneWanted) {
    std::optional<HostText> text = reader_.Next(kRoom, 0, noneWanted);
    if (!text) return !reader_.stopped();
    Hand(std::move(*text), parms);
    return true;
  }

  // RUN's command line behind its padding; the padding alone when there is none.
  bool ReadCommandLine(ExitParms& parms) {
    std::optional<HostText> text;
    if (IsConstant(args_.Peek())) {
      args_.Skip();
    } else {
      text = reader_.Next(kRoom, kRunPrefix, /*noneWanted=*/true);
      if (reader_.stopped()) return false;
    }
    if (!text) {
      text = HostText{args_.is.NewBuffer(), kRunPrefix};
      text->bytes.AppendCopies(kRunPrefix, uint8_t{' '});
      text->bytes.Append(uint8_t{0});
    }
    Hand(std::move(*text), parms);
    return true;
  }

  void Hand(HostText text, ExitParms& parms) {
    held_ = std::move(text);
    parms.lpBuffer = held_.writable();
    parms.dwBufSize = held_.length;
  }

  Arguments& args_;
  HostArguments& reader_;
  const ExitKind kind_;
  HostText held_;
};

// The host's scratch file starts afresh for the next HANDLEIN. One that the host cannot rewind is written on
// where it is, so that the next texts name the bytes that they were given.
void RewindScratchFile(IS& is) {
  if (!is.scratch.hTemp.isOpen()) return;
  if (is.scratch.hTemp.Seek(0)) is.scratch.dwTempSize = 0;
}

}  // namespace

Value CallExitProc(Arguments& args) {
  IS& is = args.is;
  if (!ExitAvailable(is)) return is.NewNone();
  const ExitKind kind = KindOf(args.opcode());
  HostArguments reader(args);
  ExitCall call(kind);

  const std::optional<HostText> first = reader.Next();
  if (!first) return reader.Stopped();
  std::optional<HostText> second;
  const bool takesSecondText = kind != NEX_EXIT_RUN && kind != NEX_EXIT_DBQUERY && kind != NEX_EXIT_DBLOOKUP;
  if (takesSecondText) {
    second = reader.Next();
    if (!second) return reader.Stopped();
  }
  ThirdValue third(args, reader, kind);
  if (!third.Read(call.parms)) return reader.Stopped();

  {
    std::optional<RunLevelRaise> raised;
    if (kind == NEX_EXIT_RUN) raised.emplace(is);
    call.Call(is, first->text(), second ? second->text() : nullptr);
  }
  RewindScratchFile(is);
  return ResultText(is, call);
}

Value CallJExitProc(Arguments& args) {
  IS& is = args.is;
  if (!ExitAvailable(is)) return is.NewNone();
  HostArguments reader(args);
  ExitCall call(NEX_EXIT_JEXIT);

  std::optional<HostText> texts[4];
  for (size_t index = 0; index < 4; ++index) {
    if (index >= 2 && args.Peek().opcode() == Opcode::FLOAT_CONSTANT) {
      args.Skip();
      continue;
    }
    texts[index] = reader.Next(index == 2 ? kRoom : 0);
    if (!texts[index]) return reader.Stopped();
    call.args.lpArg[index] = texts[index]->writable();
    call.args.dwArgLen[index] = texts[index]->length;
  }
  call.args.dwArgLen[0] = static_cast<uint32_t>(strnlen(texts[0]->text(), texts[0]->length));
  call.parms.dwBufSize = texts[1]->length;
  call.parms.lpCommand = &call.args;
  call.Call(is, texts[0]->text(), texts[1]->text());
  return ResultText(is, call);
}

}  // namespace nexapi
