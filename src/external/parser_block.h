// The block that an instance hands to the host's external parsers and serializers, and the engine's side of
// it.
#pragma once

#include <vector>

#include "nexapi/parser.h"
#include "runtime/instance.h"

namespace nexapi {

struct ExtParserBlock {
  ExtParserInfo info{};
  std::vector<char> buffer1 = std::vector<char>(NEX_PARSER_BUFFER_SIZE);
  std::vector<char> buffer2 = std::vector<char>(NEX_PARSER_BUFFER_SIZE);
  // While a command is with the host: only then do the callbacks work.
  bool inCall = false;
  // A callback met an error that ends the run. The callbacks refuse from then on, and the engine raises the
  // error again once the host has returned.
  bool fatalPending = false;
  // The component iteration has begun: index 0 of the component records is then a component like any.
  bool componentsStarted = false;
  // The component records of the group being iterated, first and one past the last. Kept here, as the host
  // can write the count left in its context.
  uint32_t componentsFirst = 0;
  uint32_t componentsEnd = 0;
  // The depth of the levels when the parse began; the parser may not end a group below it. Kept here, as the
  // host can write the copy in the block.
  size_t parseLevel = 0;
  // For each group that the parser has begun and not ended, the level that held it as it was before.
  std::vector<LS> opened;
  // The content record last handed to the parser, and the bytes it has room for.
  NexContentRecord* content = nullptr;
  uint32_t contentRoom = 0;
  // The record of the output traversal under way; a serializer cannot start another inside it.
  XDSTypeInfo* traversal = nullptr;
};

// Makes the instance's block, unless it has one, with its buffers and the table of callbacks. An instance
// has none until it first needs an external parser or serializer.
ExtParserBlock& SetUpExtParserInfo(IS& is);

// Before an instance is freed: tells each family of parsers that the instance used to let go of what it kept
// for it, and gives up the block. An error text of the last reply goes to the end of the last run's trace,
// when that run left the validation trace on. True when the instance never needed a parser, or when the last
// reply was a positive code; false when there was no ExitProc to tell (StatusProc hears so, and the block
// stays with the instance), when no family was used, or otherwise. The host's table is that of the freeing
// call.
bool HandleFreeInstance(IS& is, const HOSTIO& host);

// Clears the context of the callbacks for a new command, pointed at the instance.
void ResetContext(IS& is, ExtParserBlock& block);

// Hands the block to the host's ExitProc for one command, whose result is left in `parms`, and shows it in
// the host's table of the run. A fatal error that a callback met is raised here, once the host has returned.
void SendToParser(IS& is, ExtParserBlock& block, ExitKind kind, ExitParms& parms);

// The text that the host gave with a code that is not 0, for the trace: its result, or its error text. Read
// no further than the host's block holds it, whether it ends in a NUL or not.
std::string_view ReplyText(const ExitParms& parms);

// Frees the host's result, when it gave one.
void FreeReply(ExitParms& parms);

}  // namespace nexapi
