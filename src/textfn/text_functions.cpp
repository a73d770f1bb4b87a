/*
 * Routes a text function of a rule to its handler by the node's opcode and hands back the
 * handler's value as it is; no argument is read here, so each handler starts at the first one.
 */
#include "textfn/text_functions.h"

#include "functions/rule_functions.h"

namespace nexapi {

Value TextFunction(Arguments& args) {
  switch (args.opcode()) {
    case Opcode::SQUEEZE:
      return Squeeze(args);
    case Opcode::SUBSTITUTE:
      return Substitute(args);
    case Opcode::COUNTSTRING:
      return CountString(args);
    // These four share one handler, which gets no hint from the call itself; only the opcode in
    // `args` still tells them apart.
    case Opcode::LEAVEALPHA:
    case Opcode::LEAVENUM:
    case Opcode::LEAVEALPHANUM:
    case Opcode::LEAVEPRINT:
      return LeaveSomething(args);
    case Opcode::TRIMLEFT:
      return TrimLeft(args);
    case Opcode::TRIMRIGHT:
      return TrimRight(args);
    case Opcode::WORD_OP:
      return WordOp(args);
    case Opcode::GETPARTITIONNAME:
      return GetPartitionName(args);
    case Opcode::PACKAGE:
    case Opcode::CPACKAGE:
      return Package(args);
    case Opcode::FILLRIGHT:
    case Opcode::FILLLEFT:
      return FillLeftRight(args);
    case Opcode::DATETONUMBER:
      return DateToNumber(args);
    case Opcode::NUMBERTODATE:
      return NumberToDate(args);
    case Opcode::CONVERT_OP:
      return ConvertOp(args);
    case Opcode::HEXTEXTTOSTREAM:
      return HexTextToStream(args);
    case Opcode::STREAMTOHEXTEXT:
      return StreamToHexText(args);
    case Opcode::FROMDATETIME:
      return FromDateTime(args);
    case Opcode::FROMNUMBER:
      return FromNumber(args);
    case Opcode::TODATETIME:
      return ToDateTime(args);
    case Opcode::TONUMBER:
      return ToNumber(args);
    // Takes one argument only: the target type comes from the output state's `wOutType`, which
    // must be set before this call.
    case Opcode::REFORMAT:
      return Reformat(args);
    case Opcode::BASE64TOTEXT:
      return Base64ToText(args);
    case Opcode::TEXTTOBASE64:
      return TextToBase64(args);
    case Opcode::QUTOEDTOTEXT:
      return QuotedToText(args);
    case Opcode::TEXTTOQUOTED:
      return TextToQuoted(args);
    // An opcode without a case gives a new NONE, and its arguments stay unread.
    default:
      return args.is.NewNone();
  }
}

}  // namespace nexapi
