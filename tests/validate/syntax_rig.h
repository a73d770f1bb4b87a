// A card with groups and items of every kind of syntax, whose levels a test opens itself.
#pragma once

#include <map>
#include <string>

#include "validate/levels.h"
#include "validate/validate_rig.h"

namespace nexapi {

// Builds a map whose types differ in delimiter, initiator, terminator, empty literal and character
// set, and gives tests short access to the levels, the table of delimiters and the trace. A test
// starts its data first, then pushes the groups it needs and sets the offset and length of the top
// level by hand before it calls the function under test.
class SyntaxRig : public ValidateRig {
 protected:
  SyntaxRig() {
    semi = map.Delimited("Semi", ";", {name});
    spaced = map.Delimited("Spaced", OptionalWhiteSpace() + Literal(";"), {name});
    pair = map.Delimited("Pair", ";;", {name});
    // This delimiter is optional white space and nothing else, so it can match where no data are
    // left.
    anySpace = map.Delimited("AnySpace", OptionalWhiteSpace(), {name});
    released = map.Delimited("Released", ",", {name}).Release(Literal("?") + Literal("!"));
    sep = map.SyntaxItem("Sep");
    anySep = map.Delimited("AnySep", AnyValueOf(sep), {name});
    anyInit = map.TextItem("AnyInit").Initiator(AnyValueOf(sep));
    anyEnd = map.TextItem("AnyEnd").Terminator(AnyValueOf(sep));
    listedSep = map.SyntaxItem("ListedSep").OneOf({"#", "|"});
    listedGroup = map.Delimited("ListedGroup", AnyValueOf(listedSep), {name});
    listedEnd = map.TextItem("ListedEnd").Terminator(AnyValueOf(listedSep));
    lastSep = map.Delimited("LastSep", LastValueOf(sep, "|"), {name});
    // No default is given here, so the delimiter has a value once a test has kept one for sep.
    lastComma = map.Delimited("LastComma", LastValueOf(sep), {name});
    wideName = map.TextItem("WideName").In(Charset::Ucs2Be);
    // The two bytes are a big-endian comma; the item has to exist before the group can list it.
    wide = map.Delimited("Wide", Hex("00 2C"), {wideName});
    wideSpaced = map.Delimited("WideSpaced", OptionalWhiteSpace() + Hex("00 3B"), {wideName});
    ebcdicName = map.TextItem("EbcdicName").In(Charset::Ebcdic);
    ebcdicSpaced = map.Delimited("EbcdicSpaced", OptionalWhiteSpace() + Hex("5E"), {ebcdicName});
    tagged = map.TextItem("Tagged").Initiator("<").Terminator(">");
    block = map.Sequence("Block", {name}).Terminator("END");
    closed = map.TextItem("Closed").Terminator(Syntax("END").IgnoringCase());
    mayStart = map.TextItem("MayStart").Initiator(OptionalWhiteSpace());
    starts = map.TextItem("Starts").Initiator(OptionalWhiteSpace() + Literal("#"));
    dash = map.TextItem("Dash").NoneLiteral(Literal("-") + WhiteSpace());
    afterSep = map.TextItem("AfterSep").Initiator(LastValueOf(sep));
    // C1 C2 are the EBCDIC capitals AB, and ignoring case lets the small letters match as well.
    ebcdic = map.TextItem("Ebcdic").In(Charset::Ebcdic).Initiator(Syntax(Hex("C1 C2")).IgnoringCase());
    sjis = map.TextItem("Sjis").In(Charset::Sjis).Initiator(Encoded("＃", "SHIFT_JIS"));
    utf8End = map.TextItem("Utf8End").In(Charset::Utf8).Terminator("§");
    // A semicolon with its low byte first, so the bytes 00 3B are not this terminator.
    wideEnd = map.TextItem("WideEnd").In(Charset::Ucs2Le).Terminator(Hex("3B 00"));
    icuEnd = map.TextItem("IcuEnd")
                 .In(Charset::IcuUtf16Be)
                 .Terminator(Syntax(Encoded("END", "UTF-16BE")).IgnoringCase());
  }

  // A type of the map by its name, for tables of cases.
  Type Named(const std::string& typeName) const {
    // A case table can hold names where the types themselves exist only once the rig is built. A
    // name that is not listed makes at() throw, so a new case may need an entry here.
    const std::map<std::string, Type> types = {
        {"Record", record},         {"Semi", semi},
        {"Spaced", spaced},         {"Wide", wide},
        {"Ebcdic", ebcdic},         {"Sjis", sjis},
        {"WideSpaced", wideSpaced}, {"EbcdicSpaced", ebcdicSpaced},
        {"Utf8End", utf8End},       {"WideEnd", wideEnd},
        {"IcuEnd", icuEnd},
    };
    return types.at(typeName);
  }
  const TypeRec& T(Type type) { return is().type(type.number()); }
  LS& Push(Type group) { return PushLS(is(), T(group)); }
  LS& Top() { return is().parser.levels.top(); }
  DelimiterTable& table() { return is().delims; }

  void TraceOn() {
    is().options.szTraceFile = "trace";
    is().trace.Switch(TraceFlag::Validation, true);
  }
  std::string Trace() {
    // The trace is closed before it is read, so a test calls this after the steps whose messages
    // it wants, and keeps the string if it checks several.
    is().trace.hTrace.Close();
    return runner->host().files["trace"];
  }

  Type block, semi, pair, spaced, anySpace, released, sep, anySep, anyInit, anyEnd, listedSep, listedGroup,
      listedEnd, lastComma, lastSep, wideName, wide, wideSpaced, ebcdicName, ebcdicSpaced, tagged, closed,
      mayStart, starts, dash, afterSep, ebcdic, sjis, utf8End, wideEnd, icuEnd;
};

}  // namespace nexapi
