/*
 * Plays the host's side of an exit call: the callable from Proc forwards to Call, which copies the
 * incoming parameters into a record, appends it to calls, and then writes the reply from answer
 * into the same ExitParms. The records hold copies, so a test can read them after the run.
 */
#include "external/exit_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace nexapi::test {
namespace {

std::optional<std::string> TextAt(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// The kinds whose lpBuffer is the engine's, with room that the host may write.
bool BufferHasRoom(uint16_t kind) {
  switch (kind) {
    case NEX_EXIT_EXIT:
    case NEX_EXIT_DDEQUERY:
    case NEX_EXIT_RUN:
    case NEX_EXIT_GET:
    case NEX_EXIT_PUT:
      return true;
    case NEX_EXIT_DBQUERY:
    case NEX_EXIT_DBLOOKUP:
      return false;  // settings of the map have no room
    default:
      return false;
  }
}

}  // namespace

std::function<int32_t(uint16_t, const char*, const char*, ExitParms*)> ExitHost::Proc() {
  // Captures this, so the ExitHost must outlive the callable.
  return [this](uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
    return Call(kind, text1, text2, parms);
  };
}

int32_t ExitHost::Call(uint16_t kind, const char* text1, const char* text2, ExitParms* parms) {
  ExitSeen seen{.kind = kind, .text1 = TextAt(text1), .text2 = TextAt(text2), .bufSize = parms->dwBufSize};
  if (parms->lpBuffer != nullptr) {
    char* buffer = static_cast<char*>(parms->lpBuffer);
    // Copied before the memset below overwrites the bytes.
    seen.buffer.emplace(buffer, parms->dwBufSize);
    if (BufferHasRoom(kind)) {
      seen.nulAfterBuffer = buffer[parms->dwBufSize] == 0;
      // The room is the host's to write.
      std::memset(buffer, 'w', parms->dwBufSize);
    }
  }
  if (kind == NEX_EXIT_EXTERNAL_FUNC || kind == NEX_EXIT_JEXIT) {
    const auto* args = static_cast<const ExitArgs*>(parms->lpCommand);
    for (size_t i = 0; i < 4; ++i) {
      seen.args[i] = TextAt(args->lpArg[i]);
      seen.argLengths[i] = args->dwArgLen[i];
    }
  }
  // Recorded before answer runs, so calls already includes the current call there.
  calls.push_back(seen);

  const ExitAnswer reply = answer ? answer(calls.back()) : ExitAnswer{.result = "ok"};
  if (reply.result) {
    parms->dwResultLen = static_cast<uint32_t>(reply.result->size());
    // No NUL is written, so dwResultLen alone marks the end: "ok" gives length 2 in 3 bytes. The
    // extra byte keeps the request above zero for an empty result.
    parms->lpResult = std::malloc(reply.result->size() + 1);
    std::memcpy(parms->lpResult, reply.result->data(), reply.result->size());
  } else if (reply.strayResult) {
    parms->lpResult = stray_.data();
  }
  parms->iRetCode = reply.code;
  std::memcpy(parms->szErrorText, reply.error.data(),
              std::min(reply.error.size(), sizeof parms->szErrorText));
  parms->wResultType = reply.resultType;
  if (kind == NEX_EXIT_EXTERNAL_FUNC) {
    auto* args = static_cast<ExitArgs*>(parms->lpCommand);
    if (reply.dateFormat) {
      // Kept in a member because reply is gone once Call returns, while the pointer stays in args.
      dateFormat_ = *reply.dateFormat;
      args->lpDateFormat = dateFormat_.data();
      args->dwFormatLen = static_cast<uint32_t>(dateFormat_.size());
    }
    if (reply.numberFormat) {
      numberFormat_ = *reply.numberFormat;
      // The number format travels in lpBuffer but shares dwFormatLen with the date format; if a
      // reply sets both, this length wins.
      parms->lpBuffer = numberFormat_.data();
      args->dwFormatLen = static_cast<uint32_t>(numberFormat_.size());
    }
  }
  return reply.success;
}

}  // namespace nexapi::test
