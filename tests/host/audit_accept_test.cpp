// The audit log as nexrun writes it: valid and invalid input, outputs read back, with counts, contained
// objects, data and user messages. The expected lines are put together column by column from the log's
// layout: the line's newline is column 0, the level starts at 28, the size at 40, the status at 57, the
// closing ">" stands at 69 and the name, data and user texts start at 70.
#include <cstdlib>
#include <string>

#include <gmock/gmock.h>
#include <sys/wait.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "nexapi/run_codes.h"
#include "support/temp_dir.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Pads the line with blanks up to the column, where the text begins.
std::string At(std::string line, size_t column, const std::string& text) {
  EXPECT_LE(line.size(), column) << line;
  line.resize(column, ' ');
  return line + text;
}
std::string Quoted(const char* name, const std::string& value) {
  return std::string(name) + "=\"" + value + '"';
}

std::string Object(unsigned index, unsigned level, unsigned size, const std::string& status,
                   const std::string& name) {
  std::string line = "\n <object " + Quoted("index", std::to_string(index));
  line = At(line, 28, Quoted("level", std::to_string(level)));
  line = At(line, 40, Quoted("size", std::to_string(size)));
  line = At(line, 57, Quoted("status", status));
  return At(line, 69, ">") + name + "</object>";
}
std::string Count(unsigned total, unsigned level, const std::string& text) {
  return At("\n <count  " + Quoted("total", std::to_string(total)), 28,
            Quoted("level", std::to_string(level))) +
         ">" + text + "</count>";
}
std::string Data(const std::string& form) { return At("\n", 70, form); }
std::string User(const std::string& text) { return At("\n", 70, "<User>" + text + "</User>"); }

// Orders of an id of one character, a quantity that must be "10" and any number of names. An order that is
// wrong is put aside and the rest read on; a wrong quantity says why.
constexpr char kWhy[] = "the quantity must be ten, and this one is not";  // the log shows 32 of these

struct Orders {
  Map map;
  Item id, qty, name;
  Group order;
  mapbuilder::Card in;
};

Orders MakeOrders() {
  Map map;
  const Item id = map.TextItem("Id").Size(1);
  const Item qty = map.TextItem("Qty");
  const Item name = map.TextItem("Name");
  const Expr ten =
      Call(Op::ONERROR, mapbuilder::Eq(Ref(qty), mapbuilder::Text("10")), mapbuilder::Text(kWhy));
  const Group order = map.Delimited("Order", ",", {id, One(qty).Where(ten), Many(name)}).Terminator("\n");
  const mapbuilder::Card in =
      map.Input("Orders", map.Sequence("File", {OneOrMore(order).Restart()})).File("orders.txt");
  return {std::move(map), id, qty, name, order, in};
}

class AuditAccept : public testing::Test {
 protected:
  int Nexrun(const Map& map, const std::string& data, const std::string& log = "run.log") {
    map.Save(dir.Path("orders.map"));
    dir.Write("orders.txt", data);
    const std::string command =
        "cd '" + dir.Path() + "' && '" NEXRUN "' orders.map --audit " + log + " >stdout 2>stderr";
    return WEXITSTATUS(std::system(command.c_str()));
  }

  TempDir dir;
};

// Every object of the input is listed under the card, names are counted in each order, and the outputs are
// read back: one holds what it should, the other a digit outside its list, which is the run's verdict.
TEST_F(AuditAccept, ValidInputAndOutputsReadBack) {
  Orders orders = MakeOrders();
  Map& map = orders.map;
  const Item outId = map.TextItem("OutId");
  const mapbuilder::Card report = map.Output("Report", map.Delimited("Report", ";", {Many(outId)}),
                                             {{outId, orders.in[orders.order][orders.id]}})
                                      .File("report.txt");
  const mapbuilder::Card check =
      map.Output("Check", map.TextItem("Digit").Size(1).OneOf({"1"}), mapbuilder::Text("2"))
          .File("check.txt");
  map.Audit(orders.in, "Orders", AuditLines::All, AuditLines::None, AuditDetail::All);
  map.Audit(orders.in[orders.order][orders.name], "Name", AuditLines::Count);
  map.Audit(report, "Report", AuditLines::All, AuditLines::All, AuditDetail::All);
  map.Audit(check, "Check", AuditLines::All, AuditLines::All, AuditDetail::All);

  EXPECT_EQ(Nexrun(map, "1,10,ann,bob\n2,10,cy\n"), NEX_AUDITED_OUTPUT_IN_ERROR);
  // The engine tells no card of the audit's verdict, so every output that it can be about is named.
  EXPECT_EQ(
      dir.Read("stderr"),
      "Auditing Data\n"
      "nexrun: output 1 \"Report\" (report.txt) or output 2 \"Check\" (check.txt): the audit found data "
      "that is not of the card's type\n");
  EXPECT_EQ(dir.Read("report.txt"), "1;2");
  EXPECT_EQ(dir.Read("check.txt"), "2");
  EXPECT_EQ(dir.Read("run.log"),
            "\n<DataLog>"
            "\n\n<input card=\"1\">" +
                // The card and all it holds, each object followed by its own contents.
                Object(1, 0, 21, "V00", "Orders") +                                //
                Object(1, 1, 12, "V00", "Order") + Object(1, 2, 1, "V00", "Id") +  //
                Object(1, 2, 2, "V00", "Qty") + Object(1, 2, 3, "V00", "Name") +   //
                Object(2, 2, 3, "V00", "Name") +                                   //
                Object(2, 1, 7, "V00", "Order") + Object(1, 2, 1, "V00", "Id") +   //
                Object(1, 2, 2, "V00", "Qty") + Object(1, 2, 2, "V00", "Name") +   //
                // The names: a count after the last of each order.
                Count(2, 2, "Name") + Count(1, 2, "Name") +  //
                "\n</input>\n"
                "\n<output card=\"1\">" +
                Object(1, 0, 3, "V00", "Report") +                          //
                Object(1, 1, 1, "V00", "OutId") + Data("<Text>1</Text>") +  //
                Object(2, 1, 1, "V00", "OutId") + Data("<Text>2</Text>") +  //
                "\n</output>\n"
                "\n<output card=\"2\">" +
                Object(1, 0, 1, "E01", "Check") + Data("<Text>2</Text>") +  //
                "\n</output>\n"
                "\n</DataLog>\n");
}

// The orders that are put aside make the card's own line V01. Of its contents only the invalid ones are
// listed, at every depth, the quantity with the start of its message; the audited quantities are only the
// invalid ones, counted within their order; the orders are counted whether valid or not.
TEST_F(AuditAccept, InvalidInput) {
  Orders orders = MakeOrders();
  Map& map = orders.map;
  map.Audit(orders.in, "Orders", AuditLines::All, AuditLines::None, AuditDetail::Errors);
  map.Audit(orders.in[orders.order][orders.qty], "Q<ty>", AuditLines::Errors, AuditLines::All,
            AuditDetail::All);
  map.Audit(orders.in[orders.order], "Order", AuditLines::Count);

  EXPECT_EQ(Nexrun(map, "1,10,ann,bob\n2,7,cy\n33,10,dee\n"), NEX_INPUT_INVALID);
  EXPECT_EQ(dir.Read("stderr"),
            "Auditing Data\nnexrun: input 1 \"Orders\" (orders.txt): the data contains invalid objects\n");
  const std::string why = std::string(kWhy).substr(0, 32);
  EXPECT_EQ(dir.Read("run.log"),
            "\n<DataLog>"
            "\n\n<input card=\"1\">" +
                Object(1, 0, 30, "V01", "Orders") +                                            //
                Object(2, 1, 6, "E07", "Order") + Object(1, 2, 1, "E09", "Qty") + User(why) +  //
                Object(3, 1, 9, "E07", "Order") + Object(1, 2, 2, "E03", "Id") +               //
                Object(1, 2, 1, "E09", "Q&lt;ty&gt;") + Data("<Text>7</Text>") + User(why) +   //
                Count(3, 1, "Order") +                                                         //
                "\n</input>\n"
                "\n</DataLog>\n");
}

// An output appended to its file is read back from where it begins.
TEST_F(AuditAccept, AnAppendedOutputIsReadBackFromItsStart) {
  Orders orders = MakeOrders();
  Map& map = orders.map;
  const Item outId = map.TextItem("OutId");
  const mapbuilder::Card report = map.Output("Report", map.Delimited("Report", ";", {Many(outId)}),
                                             {{outId, orders.in[orders.order][orders.id]}})
                                      .File("report.txt")
                                      .Append();
  map.Audit(report, "Report", AuditLines::All, AuditLines::All, AuditDetail::All);
  dir.Write("report.txt", "9;8;7;");
  EXPECT_EQ(Nexrun(map, "1,10,ann\n2,10,bob\n"), 0) << dir.Read("stderr");
  EXPECT_EQ(dir.Read("report.txt"), "9;8;7;1;2");
  EXPECT_EQ(dir.Read("run.log"), "\n<DataLog>\n\n<output card=\"1\">" + Object(1, 0, 3, "V00", "Report") +
                                     Object(1, 1, 1, "V00", "OutId") + Data("<Text>1</Text>") +
                                     Object(2, 1, 1, "V00", "OutId") + Data("<Text>2</Text>") +
                                     "\n</output>\n\n</DataLog>\n");
}

// The data line shows at most 128 bytes, however long it becomes when each is written by its name.
TEST_F(AuditAccept, ShowsTheFirst128BytesOfAnItemByTheirNames) {
  Map map;
  map.Audit(map.Input("Amps", map.TextItem("Text")).File("orders.txt"), "Amps", AuditLines::All,
            AuditLines::All, AuditDetail::All);
  EXPECT_EQ(Nexrun(map, std::string(130, '&')), 0) << dir.Read("stderr");
  std::string amps;
  for (int i = 0; i < 128; ++i) amps += "<AMP/>";
  EXPECT_EQ(dir.Read("run.log"), "\n<DataLog>\n\n<input card=\"1\">" + Object(1, 0, 130, "V00", "Amps") +
                                     Data("<Text>" + amps + "</Text>") + "\n</input>\n\n</DataLog>\n");
}

// A log that cannot be written fails the run, though its data was valid.
TEST_F(AuditAccept, ALogThatCannotBeWrittenFailsTheRun) {
  Orders orders = MakeOrders();
  orders.map.Audit(orders.in, "Orders");
  EXPECT_EQ(Nexrun(orders.map, "1,10,ann\n", "/dev/full"), NEX_WRITE_FAILED);
  EXPECT_THAT(dir.Read("stderr"),
              testing::EndsWith("nexrun: /dev/full: cannot write: No space left on device\n"));
}

}  // namespace
}  // namespace nexapi::test
