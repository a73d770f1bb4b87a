// The instructions of build programs that write syntax: literals and the current values of syntax items,
// plain or held, repeated, set and compared.
#pragma once

#include "runtime/instance.h"

namespace nexapi {

// What the interpreter lends a syntax instruction.
struct SyntaxContext {
  bool skip = false;          // the interpreter's skip flag: the next skippable instruction is passed over
  bool afterGroup = false;    // the last group that ended had something written in it
  bool produced = false;      // the last rule or copy gave something
  TypeId currentGroup = 0;    // whose syntax is held; 0 for none
  bool shiftCharset = false;  // the map's set uses shift-out and shift-in
};

// Runs the syntax instruction at `pc` in the map's build code; `op` is its opcode. False when the output
// cannot be read back for a comparison (the run's error is set).
bool RunSyntaxInstruction(IS& is, uint32_t pc, uint8_t op, SyntaxContext& context);

}  // namespace nexapi
