/*
 * Keeps the block through which an instance talks to the host's external parsers and serializers.
 * It is built on first need with its buffers and callback table, has its context cleared for a new
 * command, and is handed to ExitProc by pointer. An error that a callback meets during a call is
 * only noted in the block, and SendToParser raises it after the host returns. A reply's text must
 * be read before FreeReply, which releases the memory it may lie in.
 */
#include "external/parser_block.h"

#include <cstdlib>
#include <cstring>

#include "external/exit_call.h"
#include "external/parser_callbacks.h"

namespace nexapi {
namespace {

void DeleteBlock(ExtParserBlock* block) { delete block; }

// The trace names the free command as type 2, which is no type of the map.
constexpr uint32_t kFreeCommandType = 2;

// The run that the instance last ran has ended its trace, so the message goes after that end.
void TraceFreeReply(IS& is, const ExitParms& reply) {
  if (reply.iRetCode == 0 || !is.trace.byTraceFlags.Has(TraceFlag::Validation) || !is.trace.isOn()) return;
  const std::string_view text = ReplyText(reply);
  if (!text.empty()) {
    WriteAfterRun(is, Trace::ExternalParserError, {.value = kFreeCommandType, .text = text});
  }
}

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
    // The block was made with new, so release() hands it over together with the function that
    // deletes it.
    is.lpExtParserInfo = {block.release(), DeleteBlock};
  }
  return *is.lpExtParserInfo;
}

bool HandleFreeInstance(IS& is, const HOSTIO& host) {
  ExtParserBlock* block = is.lpExtParserInfo.get();
  if (!block) return true;
  is.lpHost = &host;
  if (!ExitAvailable(is)) return false;
  ExitParms reply{};
  // Frees the previous reply first, so with both families in use only the second reply reaches the
  // trace and the return value.
  const auto tell = [&](uint16_t command) {
    FreeReply(reply);
    reply = {};
    reply.dwSize = sizeof reply;
    block->info.wCommand = command;
    reply.lpCommand = &block->info.wCommand;
    reply.lpContext = &block->info;
    is.map().exitProc(host.lpArg, NEX_EXIT_PARSER, nullptr, nullptr, &reply);
  };
  if (block->info.byFamilyA) tell(NEX_PARSER_FREE);
  if (block->info.byFamilyB) tell(NEX_PARSER_FREE_ELEMENTS);
  // The reply's lpCommand and lpContext point into the block and must not be followed after this;
  // its text lies outside it.
  is.lpExtParserInfo.reset();
  TraceFreeReply(is, reply);
  FreeReply(reply);
  return reply.iRetCode > 0;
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
  if (is.publishedParserInfo) *is.publishedParserInfo = &block.info;
  block.inCall = true;
  block.fatalPending = false;
  is.map().exitProc(is.lpHost->lpArg, kind, nullptr, nullptr, &parms);
  block.inCall = false;
  // Cleared before the error is raised, so the flag does not outlive this command.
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
  // The pointer is nulled as it is freed, so a second call on the same reply does nothing.
  if (parms.lpResult != nullptr && parms.dwResultLen > 0) std::free(std::exchange(parms.lpResult, nullptr));
}

}  // namespace nexapi
