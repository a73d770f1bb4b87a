// Handing an object or a card to the external parser of its type. The parser gets the type's command text,
// with the card's override in place of its arguments, and either the object's bytes to accept or refuse, or
// the block through whose callbacks it reports what the card holds.
#include "external/parser_calls.h"

#include <cstring>
#include <string>

#include "external/exit_call.h"
#include "external/parser_block.h"
#include "external/parser_callbacks.h"
#include "validate/levels.h"

namespace nexapi {
namespace {

constexpr size_t kCommandRoom = 256;

const Card& CardBeingValidated(const IS& is) { return is.lpCards[is.parser.wCurCard]; }

// The host's override of the card's parser command, or nothing.
std::string_view CardOverride(const IS& is) {
  const PoolId name = CardBeingValidated(is).nameId;
  for (size_t i = 0; i < is.lpCards.size() && i < is.lpCardInfo.size(); ++i) {
    if (is.lpCards[i].nameId != name) continue;
    const char* text = is.lpCardInfo[i].szParserCmd;
    return {text, strnlen(text, sizeof is.lpCardInfo[i].szParserCmd)};
  }
  return {};
}

// The override replaces what follows the command's first word, or, when nothing follows it, the whole.
std::string AssembleCommand(std::string_view text, std::string_view override) {
  if (text.empty()) return {};
  const size_t blank = text.find(' ');
  if (blank != std::string_view::npos && blank + 1 < text.size()) {
    return std::string(text.substr(0, blank + 1))
        .append(override.empty() ? text.substr(blank + 1) : override);
  }
  return std::string(override.empty() ? text : override);
}

bool FirstFamily(ParserCommand command) {
  return command == ParserCommand::Check || command == ParserCommand::Parse;
}

ExitKind KindOf(ParserCommand command) {
  switch (command) {
    case ParserCommand::ParseWithElementInfo:
      return NEX_EXIT_PARSE_ELEMENTS;
    case ParserCommand::ParseAdapterData:
      return NEX_EXIT_PARSE_ADAPTER;
    default:
      return NEX_EXIT_PARSER;
  }
}

class ParserRequest {
 public:
  ParserRequest(IS& is, uint32_t offset, uint32_t length, const TypeRec& type, ParserCommand command)
      : is_(is),
        offset_(offset),
        length_(length),
        type_(type),
        command_(command),
        block_(SetUpExtParserInfo(is)) {}

  bool Send() {
    SetCommandText();
    parms_.dwSize = sizeof parms_;
    parms_.lpCommand = &word_;
    parms_.lpMapFile = is_.map().szMapFile.c_str();
    if (command_ == ParserCommand::Check) {
      CopyObject();
    } else {
      parms_.lpContext = &info();
    }
    ResetContext(is_, block_);
    info().cb.dwPosition = offset_;
    info().lpCard = reinterpret_cast<const NexCardRecord*>(&CardBeingValidated(is_));
    info().wParseType = type_.id;
    info().wParseLevel = static_cast<uint16_t>(is_.parser.levels.depth());
    info().byParseFlag = 0;

    const size_t depth = is_.parser.levels.depth();
    block_.parseLevel = depth;
    try {
      SendToParser(is_, block_, KindOf(command_), parms_);
    } catch (...) {
      Finish();
      throw;
    }
    (FirstFamily(command_) ? info().byFamilyA : info().byFamilyB) = 1;
    KeepContentInBounds(is_, block_);
    const bool balanced = CloseLevelsLeftOpen(depth);
    TraceReply();
    const int32_t code = parms_.iRetCode;
    Finish();
    if (command_ != ParserCommand::Check) return code > 0;
    if (code < 0 && !CardBeingValidated(is_).isInput() && is_.trace.byTraceFlags.Has(TraceFlag::Mapping)) {
      is_.error.SetIfClear(RunCode::ExternalInvalid);
    }
    return code >= 0 && balanced;
  }

 private:
  ExtParserInfo& info() { return block_.info; }

  void SetCommandText() {
    const std::string_view text = type_.parserCmd ? is_.map().cardCommands.Text(type_.parserCmd) : "";
    const std::string command = AssembleCommand(text, CardOverride(is_));
    commandText_.assign(std::max(text.size(), command.size()) + kCommandRoom, '\0');
    std::memcpy(commandText_.data(), command.data(), command.size());
    info().lpCommandText = commandText_.data();
    info().wImporterType = type_.importerType;
    info().wDocType = type_.docType;
    info().wCommand = word_;
  }

  // The object's bytes, with room behind them.
  void CopyObject() {
    const CardBytes bytes = is_.storage.GetDataPtr(*is_.lpCurDS, {}, offset_, length_);
    object_.assign(size_t{length_} + kCommandRoom, '\0');
    std::memcpy(object_.data(), bytes.bytes.data(), std::min<size_t>(bytes.bytes.size(), length_));
    parms_.lpBuffer = object_.data();
    parms_.dwBufSize = length_ + static_cast<uint32_t>(kCommandRoom);
    parms_.lpContext = &info().lpCommandText;
  }

  // Groups that the parser began and never ended are taken back, and the levels that held them are as they
  // were. False when there were any.
  bool CloseLevelsLeftOpen(size_t depth) {
    bool balanced = true;
    while (is_.parser.levels.depth() > depth) {
      LS& holder = PopLS(is_, Closing::Discard);
      if (!block_.opened.empty()) {
        holder = block_.opened.back();
        block_.opened.pop_back();
      }
      balanced = false;
    }
    if (!balanced) is_.WriteToMsgFile(Trace::ExternalParserFailed, type_);
    return balanced;
  }

  void TraceReply() {
    if (parms_.iRetCode == 0) return;
    MsgFile& trace = is_.trace;
    const bool validationWasOn = trace.byTraceFlags.Has(TraceFlag::Validation);
    if (!CardBeingValidated(is_).isInput() && trace.byTraceFlags.Has(TraceFlag::Mapping)) {
      trace.byTraceFlags.Set(TraceFlag::Validation);
    }
    const std::string_view text = ReplyText(parms_);
    if (!text.empty()) is_.WriteToMsgFile(Trace::ExternalParserError, {.type = &type_, .text = text});
    trace.byTraceFlags.Assign(TraceFlag::Validation, validationWasOn);
  }

  void Finish() {
    FreeReply(parms_);
    info().lpCommandText = nullptr;
    info().lpCard = nullptr;
  }

  IS& is_;
  const uint32_t offset_;
  const uint32_t length_;
  const TypeRec& type_;
  const ParserCommand command_;
  uint16_t word_ = static_cast<uint16_t>(command_);
  ExtParserBlock& block_;
  ExitParms parms_{};
  std::vector<char> commandText_;
  std::vector<char> object_;
};

}  // namespace

bool CallExternalParser(IS& is, uint32_t offset, uint32_t length, const TypeRec& type,
                        ParserCommand command) {
  switch (command) {
    case ParserCommand::Check:
    case ParserCommand::Parse:
    case ParserCommand::ParseWithElementInfo:
    case ParserCommand::ParseAdapterData:
      break;
    default:
      return false;
  }
  SetUpExtParserInfo(is);
  if (!ExitAvailable(is)) return false;
  return ParserRequest(is, offset, length, type, command).Send();
}

}  // namespace nexapi
