// The rule functions that the evaluators hand a node to. Each is entered with the node's arguments unread,
// reads those it needs and returns; Arguments passes over whatever is left.
#pragma once

#include <optional>

#include "functions/arguments.h"
#include "storage/card_bytes.h"
#include "storage/item_ref.h"

namespace nexapi {

// Value functions.
Value Calculate(Arguments& args);  // - + - * / ABS
Value EvaluateValueFunc(
    Arguments& args);                 // FIND INT MID RIGHT ROUND SQRT LEFT MOD TRUNCATE SIZE OFFSET CSIZE
Value ConvertValue(Arguments& args);  // TEXT, NUMBERTOTEXT, UPPERCASE, PACK, ZONE and the other conversions
Value ConvertOther(Arguments& args);  // TEXT, CTEXT and NUMBERTOTEXT, which ConvertValue hands on
Value QueryEnvironment(Arguments& args);  // GETFILENAME, CURRENTDATE, DOLLARNAME, LASTERRORCODE and the like
Value EvaluateSeriesFunc(Arguments& args);  // COUNT MAX MIN SUM SERIESTOTEXT COUNTABS CSERIESTOTEXT
Value SPF1(Arguments& args);                // EXTRACT LOOKUP UNIQUE REJECT SORTUP SORTDOWN
Value CallExitProc(Arguments& args);        // EXIT DDEQUERY RUN DBQUERY DBLOOKUP GET PUT
Value CallSubMap(Arguments& args);
Value CallExternalFuncProc(Arguments& args);
Value CallJExitProc(Arguments& args);
Value GetXmlCardError(Arguments& args);
Value Search(Arguments& args);         // SEARCHUP SEARCHDOWN
Value GetIndex(Arguments& args);       // INDEX INDEXABS
Value AddToDateTime(Arguments& args);  // ADDDAYS ADDHOURS ADDMINUTES
Value SmallFunction(Arguments& args);  // REVERSEBYTE SETOFF SETON CHOOSE GETANDSET CLONE ECHOIN HANDLEIN
Value ReverseByte(Arguments& args);
Value SetBit(Arguments& args);  // SETON SETOFF
Value Choose(Arguments& args);
Value GetAndSet(Arguments& args);
Value Clone(Arguments& args);
Value EchoIn(Arguments& args);
Value HandleIn(Arguments& args);
Value ProperCase(Arguments& args);
Value TextFunction(Arguments& args);  // SQUEEZE TRIMLEFT FILLLEFT WORD REFORMAT BASE64TOTEXT and the like
Value BidiFunction(Arguments& args);  // SETLOGICALORDER ... SETTEXTSHAPINGOFF, NORMWS

// The type that the path of a TYPE_NAME designates: the last type, before any marker. A path of one word
// names a card while output is built or a rule is bound, and then gives the card's root type.
TypeId TypeOfPath(IS& is, ByteView path);

// Conditions.
bool IsNumber(Arguments& args);
bool IsUpLowMix(Arguments& args);  // ISALPHA ISLOWER ISUPPER
bool TestMember(Arguments& args);
bool IsPresent(Arguments& args);  // PRESENT; ABSENT is its negation
bool TestBit(Arguments& args);    // TESTON TESTOFF
// The set that the next argument names: a built-in name in any letter case, an ICU converter or alias, and
// otherwise the map's set.
CharSet GetCharSet(Arguments& args);
// Whether the next argument, as text, begins with TRUE in any case.
bool GetTrueFalse(Arguments& args);
// Reads the message of ONERROR, the condition having been false.
void OnError(Arguments& args);

// Rule parameters. The series of the scope that a series function or quantifier opened at its node: the
// scope's parameters put on their first occurrences, and where each card steps from; empty when the scope
// has no occurrence. The caller owns the list. UpdateSeriesRPs moves the parameters to their next
// combination, the first card fastest; when every combination has been used, it puts them back on their
// first occurrences, empties the list and returns false.
SeriesRPs InitializeSeriesRPs(IS& is, RuleNode node);
bool UpdateSeriesRPs(IS& is, SeriesRPs& list);

// A component rule that begins with BINDABS, evaluated for every combination of the occurrences that its
// rule parameters range over; true when it holds for all.
bool EvaluateOverRuleParms(IS& is, RuleNode bindabs);

// The value of the object that a path names, while output cards are built or a component rule ranges over
// rule parameters. No operand when there is none.
Value SetUpOperand(IS& is, ByteView path);
// The value of one recorded object of the card, as a reference to it gives it. `content`: the bytes that the
// card gives for the object, where the caller has them already.
Value ObjectValue(IS& is, uint16_t card, DS& ds, const ItemRef& item,
                  std::optional<CardBytes> content = std::nullopt);
// The rule parameter of a path, 0 when the path has none or one on its way stands on nothing. With `check`,
// also 0 when the parameter's object cannot be fetched from the card last referred to, or is invalid.
uint16_t GetParmData(IS& is, ByteView path, bool check);
// The rule parameter of a path, whether or not the parameters on its way stand on objects; 0 when the path
// has none.
uint16_t FindParmOfPath(IS& is, ByteView path);
// The next floating component of the type after `from` that belongs with the recorded object `anchor`; none
// when there is no more.
DIADDR FindComment(IS& is, DS& ds, DIADDR from, DIADDR anchor, TypeId type);

}  // namespace nexapi
