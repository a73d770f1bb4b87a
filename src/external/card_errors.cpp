// GETXMLCARDERROR: the error text that the external parser keeps for a card, which the argument selects.
#include <cstring>

#include "external/exit_call.h"
#include "external/parser_block.h"
#include "functions/arguments.h"
#include "functions/rule_functions.h"

namespace nexapi {

Value GetXmlCardError(Arguments& args) {
  IS& is = args.is;
  Value selector = args.Next();
  if (TreatLikeNone(*selector)) return selector->length == 0 ? is.NewNone() : std::move(selector);
  ExtParserBlock& block = SetUpExtParserInfo(is);
  if (!ExitAvailable(is)) return is.NewNone();

  ExtParserInfo& info = block.info;
  // The family is that of the document type parsed last; asking for an error text uses neither up.
  info.wCommand = info.wDocType & 0x100 ? NEX_PARSER_CARD_ERROR_ELEMENTS : NEX_PARSER_CARD_ERROR;
  ResetContext(is, block);
  std::memset(&info.wItemType, 0,
              offsetof(ExtParserInfo, lpCommandText) - offsetof(ExtParserInfo, wItemType));
  const ByteView bytes = is.GetDataPtr(*selector);
  info.wItemType = bytes.empty() ? 0 : bytes[0];

  ExitCall call(NEX_EXIT_PARSER);
  call.parms.lpCommand = &info.wCommand;
  call.parms.lpContext = &info;
  // Through the guarded send, so that a fatal error of a callback that the parser calls meanwhile is raised
  // only once the host has returned.
  try {
    SendToParser(is, block, NEX_EXIT_PARSER, call.parms);
  } catch (...) {
    FreeReply(call.parms);  // the host's answer, which no one reads now
    throw;
  }
  return ResultText(is, call);
}

}  // namespace nexapi
