/*
 * Runs the nexrun program through the shell in a temporary folder and judges it by its exit
 * status, its messages and the files it writes. The fixture saves a.map, with two inputs and one
 * output, next to its data, and tests that need other cards build and save their own map. Each run
 * through Nexrun replaces the files stdout and stderr, so they must be read before the next one.
 */
#include <cstdlib>

#include <gmock/gmock.h>
#include <sys/wait.h>

#include "mapbuilder/mapbuilder.h"
#include "support/temp_dir.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

class NexrunTest : public testing::Test {
 protected:
  struct Refusal {
    std::string arguments;
    int status;
    std::string words;
  };

  // Report is built from Orders alone, while Rates feeds no output and serves as a second input.
  // The file names are relative, so they hold only for a run started inside the folder.
  NexrunTest() {
    const Type text = map.TextItem("Text");
    const Card orders = map.Input("Orders", text).File("orders.csv");
    map.Input("Rates", text).File("rates.csv");
    map.Output("Report", text, orders).File("report.txt");
    map.Save(dir.Path("a.map"));
    dir.Write("orders.csv", "orders");
    dir.Write("rates.csv", "rates");
  }

  int Shell(const std::string& command) const {
    return WEXITSTATUS(std::system(("cd '" + dir.Path() + "' && " + command).c_str()));
  }

  // NEXRUN is a string literal joined in at compile time. The shell has already changed folder
  // when it looks the program up, so the path must hold from there.
  int Nexrun(const std::string& arguments) const {
    return Shell("'" NEXRUN "' " + arguments + " >stdout 2>stderr");
  }

  void ExpectRefusals(std::initializer_list<Refusal> refusals) const {
    for (const Refusal& refusal : refusals) {
      SCOPED_TRACE(refusal.arguments);
      EXPECT_EQ(Nexrun(refusal.arguments), refusal.status);
      const std::string said = dir.Read("stderr");
      EXPECT_THAT(said, testing::HasSubstr(refusal.words));
      // The first newline must also be the last character. An empty message would pass here, as
      // both sides are then npos, but it fails the check for the words.
      EXPECT_EQ(said.find('\n'), said.size() - 1) << "not one line";
    }
  }

  TempDir dir;
  Map map;
};

TEST_F(NexrunTest, ListsTheCards) {
  // The name is split from the number at the first "=", so the file is "other=name". No such file
  // exists, and listing the cards does not need it.
  EXPECT_EQ(Nexrun("-i 2=other=name a.map --cards"), 0);
  EXPECT_EQ(dir.Read("stdout"),
            "input 1    Orders  Text  orders.csv\n"
            "input 2    Rates   Text  other=name\n"
            "output 1   Report  Text  report.txt\n");
  EXPECT_EQ(dir.Read("stderr"), "");
}

TEST_F(NexrunTest, SuccessIsSilent) {
  Map nothing;
  nothing.TextItem("Text");
  nothing.Save(dir.Path("nothing.map"));
  ASSERT_EQ(Shell("mkdir work"), 0);
  EXPECT_EQ(Nexrun("nothing.map --trace run.trace --work-dir work"), 0);
  EXPECT_EQ(dir.Read("stdout"), "");
  EXPECT_EQ(dir.Read("stderr"), "");
  EXPECT_EQ(Shell("test ! -e run.trace"), 0) << "a trace with nothing to say is not made";
  EXPECT_EQ(Shell("test -z \"$(ls -A work)\""), 0) << "the run leaves nothing behind";
}

TEST_F(NexrunTest, WrongUsageIs64) {
  EXPECT_EQ(Nexrun("--help"), 0);
  // Cards count from 1, so "0=x" is malformed just as a missing number or an empty file name is.
  // "3=x" is well formed and is refused only because the map has two inputs.
  ExpectRefusals({
      {"", 64, "MAP is required"},
      {"a.map --fast", 64, "--fast"},
      {"a.map --pages 70000", 64, "--pages"},
      {"a.map -i orders.csv", 64, "N=FILE"},
      {"a.map -i 0=x", 64, "N=FILE"},
      {"a.map -o 1=", 64, "N=FILE"},
      {"a.map -i 3=x", 64, "no input 3"},
      {"a.map -o 2=x", 64, "no output 2"},
      {"a.map -o 1=" + std::string(3000, 'x'), 64, "too long"},
  });
}

TEST_F(NexrunTest, AFailedLoadGivesItsStatus) {
  const std::string bytes = map.Bytes();
  dir.Write("short.map", bytes.substr(0, bytes.size() - 1));
  // Byte 13 of the header is the minor version. A map that is too new has a status of its own, 15
  // instead of 4, and is refused even if its cards are only to be listed.
  map.PokeHeader(13, 8).Save(dir.Path("newer.map"));
  ExpectRefusals({
      {"missing.map", 3, "missing.map: cannot open the map: No such file"},
      {"orders.csv", 4, "orders.csv: not a compiled map"},
      {"short.map", 4, "short.map: not a compiled map, or a damaged one"},
      {"newer.map --cards", 15, "newer.map: this version"},
  });
}

// Files are compared by what they are, not by how they are spelled: "./orders.csv" and a link to
// rates.csv are both recognized. The trace and the audit log are held to the same rule as the
// outputs.
TEST_F(NexrunTest, NeverWritesOverAnInput) {
  ASSERT_EQ(Shell("ln -s rates.csv link"), 0);
  ExpectRefusals({
      {"a.map -o 1=./orders.csv", 64, "is the same file as input 1 \"Orders\""},
      {"a.map -o 1=link", 64, "output 1 \"Report\" (link) is the same file as input 2"},
      {"a.map --trace orders.csv", 64, "the trace is the same file as input 1"},
      {"a.map --audit a.map", 64, "the same file as the map"},
  });
  EXPECT_EQ(dir.Read("orders.csv"), "orders");
}

// With both inputs missing, the first is the one named. The page size gets status 22, not the 64
// that a wrong --pages gets.
TEST_F(NexrunTest, SaysWhichFileARunFailedOn) {
  ExpectRefusals({
      {"a.map -i 1=gone -i 2=lost", 12, "input 1 \"Orders\" (gone): cannot read the data: No such file"},
      {"a.map --work-dir nowhere", 13, "nowhere: cannot create a work file"},
      {"a.map --audit nowhere/log", 16, "nowhere/log: cannot write"},
      {"a.map --page-size 16", 22, "--page-size"},
  });
}

TEST_F(NexrunTest, WritesTheAuditLog) {
  Map audited;
  // The type admits only "orders". The later "others" has six characters too, so between the two
  // runs the input's object line differs only in its status, V00 against E01.
  const Card orders = audited.Input("Orders", audited.TextItem("Order").OneOf({"orders"})).File("orders.csv");
  const Card report = audited.Output("Report", audited.TextItem("Line"), orders).File("report.txt");
  audited.Audit(orders, "Orders", AuditLines::All, AuditLines::All, AuditDetail::All);
  audited.Audit(report, "Report", AuditLines::All, AuditLines::All, AuditDetail::All);
  audited.Save(dir.Path("audited.map"));
  EXPECT_EQ(Nexrun("audited.map --audit run.log"), 0);
  // The newline is column 0 and 69 blanks follow, so the text starts at column 70. Report copies
  // Orders, so one data line serves both cards.
  const std::string data = "\n" + std::string(69, ' ') + "<Text>orders</Text>";
  EXPECT_EQ(
      dir.Read("run.log"),
      "\n<DataLog>\n"
      "\n<input card=\"1\">"
      "\n <object index=\"1\"         level=\"0\"   size=\"6\"         status=\"V00\">Orders</object>" +
          data +
          "\n</input>\n"
          "\n<output card=\"1\">"
          "\n <object index=\"1\"         level=\"0\"   size=\"6\"         status=\"V00\">Report</object>" +
          data + "\n</output>\n\n</DataLog>\n");

  // An invalid input is listed too; the output, which is not built then, is listed without objects.
  dir.Write("others.csv", "others");
  // The option takes the place of the orders.csv named in the map. The log has the same name as
  // before and must hold this run only.
  EXPECT_EQ(Nexrun("audited.map -i 1=others.csv --audit run.log"), 8);
  EXPECT_EQ(dir.Read("run.log"),
            "\n<DataLog>\n"
            "\n<input card=\"1\">"
            "\n <object index=\"1\"         level=\"0\"   size=\"6\"         status=\"E01\">Orders</object>"
            "\n" +
                std::string(69, ' ') +
                "<Text>others</Text>"
                "\n</input>\n"
                "\n<output card=\"1\"></output>\n\n</DataLog>\n");
}

// Enough words for the profile to go to its files on the way, which are gone when the report is written.
TEST_F(NexrunTest, ProfileWritesTheReportAndLeavesNothingBehind) {
  Map words;
  const Item word = words.TextItem("Word");
  const Card in = words.Input("In", words.Delimited("Words", ",", {Many(word)})).File("words.csv");
  const Item loud = words.TextItem("Loud");
  words.Output("Out", words.Delimited("Louds", ";", {Many(loud)}), {{loud, in[word] + Text("!")}})
      .File("out.txt");
  words.Save(dir.Path("words.map"));
  std::string data = "w";
  for (int i = 1; i < 20'000; ++i) data += ",w";
  dir.Write("words.csv", data);
  ASSERT_EQ(Shell("mkdir work"), 0);

  EXPECT_EQ(Nexrun("words.map --profile run.profile --work-dir work"), 0);
  // The report's progress is shown as the run's is; nothing else is said.
  const std::string said = dir.Read("stderr");
  EXPECT_THAT(said, testing::StartsWith("Gathering the profile's entries\n"));
  EXPECT_THAT(said, testing::EndsWith("Writing the profile of types\n"));
  EXPECT_THAT(said, testing::Not(testing::HasSubstr("nexrun")));
  const std::string report = dir.Read("run.profile");
  // Each of the 20,000 words makes three entries, for the sum, its reference and its literal, and
  // each of the two cards makes one: 3 * 20,000 + 2 = 60,002.
  EXPECT_THAT(report, testing::HasSubstr("Profile of words.map\nTotal entries: 60002\n"))
      << report.substr(0, 400);
  EXPECT_THAT(report, testing::HasSubstr("\nADD_OP         \t     20000\t"));
  // The "?" stands for exactly one character, so run.profile itself does not match. The search
  // covers the whole folder, not just work.
  EXPECT_EQ(Shell("test -z \"$(find . -name '*.prof?' -o -name 'nexrun-*')\""), 0)
      << "no file of the profile is left";
}

TEST_F(NexrunTest, CtrlCCancelsTheRun) {
  // Opening a pipe waits for a writer, until the signal interrupts it. The run then stops at the next card.
  ASSERT_EQ(Shell("mkfifo pipe"), 0);
  // The signal must not come before nexrun waits in opening the pipe, so the loop looks up to 50
  // times, 0.1 seconds apart, for the kernel function in which it sleeps. A shell without job
  // control starts background commands with SIGINT ignored, so the run can be cancelled only if
  // nexrun sets its own handler. The last wait passes on nexrun's status.
  const int status =
      Shell("'" NEXRUN
            "' a.map -i 1=pipe >stdout 2>stderr & "
            "for i in $(seq 50); do grep -qx wait_for_partner /proc/$!/wchan && break; sleep 0.1; done; "
            "kill -INT $!; wait $!");
  EXPECT_EQ(status, 1);
  // The pipe was input 1, yet the message names input 2, the card at which the run noticed the
  // signal.
  EXPECT_EQ(dir.Read("stderr"), "nexrun: input 2 \"Rates\" (rates.csv): the run was cancelled\n");
}

}  // namespace
}  // namespace nexapi::test
