// Letters are handed to the host's archive: each letter's address line and subject, as the map makes them,
// go to the host through the run's scratch file, and the host's receipt for them is written out.
#include <cstdlib>
#include <cstring>
#include <string>

#include "mapbuilder/mapbuilder.h"
#include "realistic/samples.h"

namespace nexapi::test {

using namespace mapbuilder;

namespace {

// The archive, asked as EXIT("archive", "store", texts that name stretches of the scratch file): it counts
// the stretches and their bytes. It keeps no state, so that any number of runs may share it at once.
int32_t Archive(uint16_t kind, const char* library, const char* function, ExitParms* parms) {
  if (kind != NEX_EXIT_EXIT || library == nullptr || function == nullptr ||
      std::strcmp(library, "archive") != 0 || std::strcmp(function, "store") != 0 ||
      parms->lpBuffer == nullptr) {
    return 0;
  }
  const std::string texts(static_cast<const char*>(parms->lpBuffer),
                          strnlen(static_cast<const char*>(parms->lpBuffer), parms->dwBufSize));
  size_t parts = 0;
  unsigned long bytes = 0;
  // Each text is " -IH<name> <handle>.<offset>.<length> ".
  for (size_t at = texts.find("-IH"); at != std::string::npos; at = texts.find("-IH", at + 1)) {
    const size_t end = texts.find(' ', texts.find(' ', at) + 1);
    const size_t dot = texts.rfind('.', end);
    if (end == std::string::npos || dot == std::string::npos || dot < at) return 0;
    bytes += std::strtoul(texts.substr(dot + 1, end - dot - 1).c_str(), nullptr, 10);
    ++parts;
  }
  const std::string receipt = std::to_string(parts) + " parts, " + std::to_string(bytes) + " bytes";
  parms->lpResult = std::malloc(receipt.size());
  if (parms->lpResult == nullptr) return 0;
  std::memcpy(parms->lpResult, receipt.data(), receipt.size());
  parms->dwResultLen = static_cast<uint32_t>(receipt.size());
  return 1;
}

}  // namespace

RealisticMap DocumentArchive() {
  Map map("DocumentArchive");
  const Type id = map.TextItem("LetterId").Size(1, 8);
  const Type addressee = map.TextItem("Addressee").Size(1, 40);
  const Type subject = map.TextItem("Subject").Size(1, 40);
  const Type letter = map.Delimited("Letter", ",", {id, addressee, subject}).Terminator("\n");
  const Type letters = map.Sequence("Letters", {OneOrMore(letter)});

  const Type archivedId = map.TextItem("ArchivedId");
  const Type receipt = map.TextItem("Receipt");
  const Type archived = map.Delimited("Archived", ";", {archivedId, receipt}).Terminator("\n");
  const Type receipts = map.Sequence("Receipts", {OneOrMore(archived)});

  const Card in = map.Input("Letters", letters).File("letters.csv");
  const FunctionalMap toReceipt = map.Function("ToReceipt");
  const Card l = toReceipt.Input("Letter", letter);
  const Expr handed = Call(Op::HANDLEIN, Int(1), Text("To ") + l[addressee]) +
                      Call(Op::HANDLEIN, Int(2), l[subject] + Text("!"));
  toReceipt.Output("Archived", archived,
                   {{archivedId, l[id]}, {receipt, Call(Op::EXIT, Text("archive"), Text("store"), handed)}});
  map.Output("Receipts", receipts, {{archived, toReceipt(in[letter])}}).File("receipts.txt");

  RunOptions options;
  options.onExit = Archive;
  return {
      .name = "document_archive",
      .compiled = map.Bytes(),
      .inputs = {"L-1,Ada Lovelace,Engines\n"
                 "L-2,Grace Hopper,Compilers\n"
                 "L-3,Alan Turing,Machines\n"},
      // "To Ada Lovelace" and "Engines!" are 15 and 8 bytes; "To Grace Hopper" and "Compilers!" 15 and 10;
      // "To Alan Turing" and "Machines!" 14 and 9.
      .outputs = {"L-1;2 parts, 23 bytes\n"
                  "L-2;2 parts, 25 bytes\n"
                  "L-3;2 parts, 23 bytes\n"},
      .code = NEX_OK,
      .options = options,
  };
}

}  // namespace nexapi::test
