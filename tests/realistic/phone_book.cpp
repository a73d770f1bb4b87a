// A German telephone company's subscribers, in UTF-8, one a line: the name, the town, and the steps of the
// volume tariff the subscriber chose, in brackets, each step above the one before. A subscriber whose steps
// do not rise is set aside. The directory lists the names in the order of a German telephone book, where
// an umlaut sorts as its vowel with an e behind it; the subscribers that were accepted are copied as they
// came into a file of their own, and laid out for the printer. The map is also kept as an older release
// compiled it, and a debugger watches it run.
#include "realistic/phone_book.h"

#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

namespace {

thread_local DebuggerHeard heard;

void RuleStart(void*, int32_t breakPoint, XIH instance, uint32_t) {
  heard.sound &= breakPoint == -1 && instance != nullptr;
  ++heard.rules;
  ++heard.rulesOpen;
}
void RuleEnd(void*, uint16_t, int32_t breakPoint, XIH instance) {
  heard.sound &= breakPoint == -1 && instance != nullptr;
  heard.rulesOpen > 0 ? --heard.rulesOpen : ++heard.endsAlone;
}
void FunctionStart(void*, int32_t breakPoint, XIH instance) {
  heard.sound &= breakPoint == -1 && instance != nullptr;
  ++heard.functions;
  ++heard.functionsOpen;
}
void FunctionEnd(void*, uint16_t, int32_t breakPoint, XIH instance) {
  heard.sound &= breakPoint == -1 && instance != nullptr && heard.functionsOpen > 0;
  --heard.functionsOpen;
}
// Told only at a break point, and none is set.
void ParameterData(void*, const void*, int32_t, XIH) { heard.sound = false; }

void AttachDebugger(HOSTIO& host) {
  host.lpfnRuleStart = RuleStart;
  host.lpfnRuleEnd = RuleEnd;
  host.lpfnFuncStart = FunctionStart;
  host.lpfnFuncEnd = FunctionEnd;
  host.lpfnParamData = ParameterData;
}

RealisticMap PhoneBookIn(uint8_t minor, const char* name) {
  Map map("PhoneBook");
  if (minor != 0) map.MinorVersion(minor);
  constexpr Charset kUtf8 = Charset::IcuUtf8;  // the collator serves the sets of ICU
  constexpr uint8_t kGermanPhoneBook = 3;
  const Type subscriber = map.TextItem("Subscriber").In(kUtf8).Language(kGermanPhoneBook);
  const Type town = map.TextItem("Town").In(kUtf8);
  const Type step = map.NumberItem("Step").Places(0, 0);
  const Type tariff = map.Delimited("Tariff", ",", {OneOrMore(step)}).Initiator("(").Terminator(")");
  const Type entry =
      map.Delimited("Entry", ";",
                    {subscriber, town,
                     Component(tariff).Where(BindAbs(Lt(Ref(tariff)[step].Last(), Ref(tariff)[step])))})
          .Terminator("\n");
  const Type book = map.Sequence("Subscribers", {OneOrMore(entry).Restart()});

  const Type listed = map.TextItem("Listed").In(kUtf8).Terminator("\n");
  const Type directory = map.Sequence("Directory", {OneOrMore(listed)});

  const Card in = map.Input("Subscribers", book).File("subscribers.txt");
  map.Output("Directory", directory, {{listed, SortUp(in[entry][subscriber])}}).File("directory.txt");
  map.Output("Accepted", book, in).File("accepted.txt");
  // The printer's layout takes the same fields by their places, in frames of its own.
  const Type printedName = map.TextItem("PrintedName").In(kUtf8);
  const Type printedTown = map.TextItem("PrintedTown").In(kUtf8);
  const Type printedStep = map.NumberItem("PrintedStep").Places(0, 0);
  const Type printedTariff =
      map.Delimited("PrintedTariff", "/", {OneOrMore(printedStep)}).Initiator("<").Terminator(">");
  const Type printed = map.Delimited("Printed", " | ", {printedName, printedTown, printedTariff})
                           .Initiator("[")
                           .Terminator("]\n");
  map.Output("Printer", map.Sequence("Printout", {OneOrMore(printed)}),
             {{printed, Call(Op::REFORMAT, in[entry])}})
      .File("printer.txt");

  RunOptions options;
  options.host = AttachDebugger;
  // Ä C3 84, Ö C3 96, ö C3 B6, ü C3 BC. The steps of Schmidt fall.
  return {
      .name = name,
      .compiled = map.Bytes(),
      .inputs = {"M\xC3\xBCller;Berlin;(100,500,1000)\n"
                 "Mulder;Bonn;(50)\n"
                 "Zander;Hamburg;(10,20)\n"
                 "Schmidt;Bonn;(500,100)\n"
                 "\xC3\x84"
                 "bel;K\xC3\xB6ln;(1,2,3)\n"
                 "Becker;Ulm;(5,50)\n"
                 "M\xC3\xB6ller;Kiel;(200)\n"
                 "\xC3\x96"
                 "zt\xC3\xBCrk;Essen;(15,25,35)\n"
                 "Ahrens;Jena;(7,8)\n"
                 "Peters;Trier;(30,300)\n"
                 "Otto;Gera;(60)\n"},
      // Two names order by their first letters that differ, as the telephone book collates them behind the
      // letters before them: A before Ä before B, Ö between O and P, and in M, ö (as oe) before u before ü.
      // By their code points Ä and Ö would come after Z, and ö after u.
      .outputs = {"Ahrens\n"
                  "\xC3\x84"
                  "bel\n"
                  "Becker\n"
                  "M\xC3\xB6ller\n"
                  "Mulder\n"
                  "M\xC3\xBCller\n"
                  "Otto\n"
                  "\xC3\x96"
                  "zt\xC3\xBCrk\n"
                  "Peters\n"
                  "Zander\n",
                  "M\xC3\xBCller;Berlin;(100,500,1000)\n"
                  "Mulder;Bonn;(50)\n"
                  "Zander;Hamburg;(10,20)\n"
                  "\xC3\x84"
                  "bel;K\xC3\xB6ln;(1,2,3)\n"
                  "Becker;Ulm;(5,50)\n"
                  "M\xC3\xB6ller;Kiel;(200)\n"
                  "\xC3\x96"
                  "zt\xC3\xBCrk;Essen;(15,25,35)\n"
                  "Ahrens;Jena;(7,8)\n"
                  "Peters;Trier;(30,300)\n"
                  "Otto;Gera;(60)\n",
                  "[M\xC3\xBCller | Berlin | <100/500/1000>]\n"
                  "[Mulder | Bonn | <50>]\n"
                  "[Zander | Hamburg | <10/20>]\n"
                  "[\xC3\x84"
                  "bel | K\xC3\xB6ln | <1/2/3>]\n"
                  "[Becker | Ulm | <5/50>]\n"
                  "[M\xC3\xB6ller | Kiel | <200>]\n"
                  "[\xC3\x96"
                  "zt\xC3\xBCrk | Essen | <15/25/35>]\n"
                  "[Ahrens | Jena | <7/8>]\n"
                  "[Peters | Trier | <30/300>]\n"
                  "[Otto | Gera | <60>]\n"},
      .code = NEX_INPUT_INVALID,
      .options = options,
  };
}

}  // namespace

DebuggerHeard& Heard() { return heard; }

RealisticMap PhoneBook() { return PhoneBookIn(0, "phone_book"); }

RealisticMap PhoneBookOfAnOlderRelease() { return PhoneBookIn(3, "phone_book_minor_3"); }

}  // namespace nexapi::test
