/*
 * Runs the syntax instruction at a given offset of a build program and writes its literal or
 * variable text. A ROLLBACK and then a VAR_SET in front of it are carried out first, in that
 * order. The offset behind what was consumed is returned, so that the caller can write the value
 * and call again for the terminator.
 */
#include "build/item_syntax.h"

#include "base/endian.h"
#include "build/anonymous_syntax.h"
#include "mapfile/instructions.h"
#include "mapping/syntax_instructions.h"

namespace nexapi {
namespace {

bool IsBetween(uint8_t op, Instruction first, Instruction last) {
  return op >= static_cast<uint8_t>(first) && op <= static_cast<uint8_t>(last);
}

}  // namespace

// Unlike the interpreter's syntax instructions, these write whatever the skip flag and the output state say:
// an item that is written has its syntax.
uint32_t BuildInitTerm(IS& is, uint32_t pc, CharSet charset) {
  const ByteView code = is.map().buildCode.view();
  const auto opAt = [&code](uint32_t at) { return at < code.size() ? code[at] : uint8_t{0}; };

  if (opAt(pc) == static_cast<uint8_t>(Instruction::ROLLBACK)) {
    is.output.MapLS.dwPos = is.output.MapLS.dwCommit;
    pc += LengthOf(InfoOf(Instruction::ROLLBACK));
  }
  if (opAt(pc) == static_cast<uint8_t>(Instruction::VAR_SET)) {
    SyntaxContext context;
    RunSyntaxInstruction(is, pc, static_cast<uint8_t>(Instruction::VAR_SET), context);
    pc += LengthOf(InfoOf(Instruction::VAR_SET));
  }

  const Encoding encoding = is.EncodingOf(charset);
  if (!encoding.usable()) return pc;
  const uint8_t op = opAt(pc);
  // One length serves the literal and variable forms alike, so they must stay equally long.
  // Operand bytes 00 04 mean literal 5, but source 4 for a variable.
  const size_t length = LengthOf(InfoOf(Instruction::LIT_FIRM));
  if (pc + length > code.size()) return pc;
  const uint16_t operand = LoadBE16(&code[pc + 1]);
  BStr text;
  if (IsBetween(op, Instruction::LIT_FIRM, Instruction::LIT_TRAIL)) {
    text = is.Literal(static_cast<PoolId>(operand + 1));
  } else if (IsBetween(op, Instruction::VAR_FIRM, Instruction::VAR_TRAIL)) {
    const DelimId record = is.delims.FindSource(operand);
    // A variable without a record writes nothing but is still stepped over, so the caller finds
    // what follows it.
    if (record == 0) return pc + length;
    text = is.delims[record].value();
  } else {
    return pc;
  }

  Buffer bytes = is.NewBuffer();
  encoding.ExpandLiteral(text, is.match.byOpenQuote, bytes);
  WriteAnonymousSyntax(is, bytes.view(), ShiftsAtSeams(is, charset));
  return pc + length;
}

}  // namespace nexapi
