#include "external/parser_block.h"

#include <cstdlib>
#include <cstring>

#include "external/exit_call.h"
#include "external/parser_callbacks.h"

namespace nexapi {
namespace {

void DeleteBlock(ExtParserBlock* block) { delete block; }

}  // namespace

ExtParserBlock& SetUpExtParserInfo(IS& is) {
  if (!is.lpExtParserInfo) {
    auto block = std::make_unique<ExtParserBlock>();
    block->info.lpIS = &is;
    block->info.lpBuffer1 = block->buffer1.data();
    block->info.lpBuffer2 = block->buffer2.data();
    FillMapCallbacks(block->info.lpfn);
    FillObjectCallbacks(block->info.lpfn);
    block->info.lpfn.TraverseOutput = TraverseOutput;
    is.lpExtParserInfo = {block.release(), DeleteBlock};
  }
  return *is.lpExtParserInfo;
}

bool HandleFreeInstance(IS& is, const HOSTIO& host) {
  ExtParserBlock* block = is.lpExtParserInfo.get();
  if (!block) return true;
  // Every run makes the block, so an instance whose parsers were never used has nothing to tell.
  if (!block->info.byFamilyA && !block->info.byFamilyB) {
    is.lpExtParserInfo.reset();
    return false;
  }
  is.lpHost = &host;
  if (!ExitAvailable(is)) return false;
  int32_t code = 0;
  const auto tell = [&](uint16_t command) {
    ExitParms parms{};
    parms.dwSize = sizeof parms;
    block->info.wCommand = command;
    parms.lpCommand = &block->info.wCommand;
    parms.lpContext = &block->info;
    is.map().exitProc(host.lpArg, NEX_EXIT_PARSER, nullptr, nullptr, &parms);
    code = parms.iRetCode;
    FreeReply(parms);
  };
  if (block->info.byFamilyA) tell(NEX_PARSER_FREE);
  if (block->info.byFamilyB) tell(NEX_PARSER_FREE_ELEMENTS);
  is.lpExtParserInfo.reset();
  return code > 0;
}

void ResetContext(IS& is, ExtParserBlock& block) {
  block.info.lpIS = &is;
  block.info.cb = PARSERCB{};
  block.info.cb.lpIS = &is;
  block.componentsStarted = false;
  block.opened.clear();
  block.content = nullptr;
}

void SendToParser(IS& is, ExtParserBlock& block, ExitKind kind, ExitParms& parms) {
  block.inCall = true;
  block.fatalPending = false;
  is.map().exitProc(is.lpHost->lpArg, kind, nullptr, nullptr, &parms);
  block.inCall = false;
  if (block.fatalPending) {
    block.fatalPending = false;
    is.error.RaiseIfClear(RunCode::OutOfMemory);
  }
}

std::string_view ReplyText(const ExitParms& parms) {
  if (parms.lpResult != nullptr) {
    return {static_cast<const char*>(parms.lpResult), parms.dwResultLen & 0xFFFFu};
  }
  return {parms.szErrorText, strnlen(parms.szErrorText, sizeof parms.szErrorText)};
}

void FreeReply(ExitParms& parms) {
  if (parms.lpResult != nullptr && parms.dwResultLen > 0) std::free(std::exchange(parms.lpResult, nullptr));
}

}  // namespace nexapi
