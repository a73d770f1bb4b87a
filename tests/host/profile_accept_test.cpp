// The profile as nexrun writes it, from a run long enough for the profile to go to its files on the way: the
// report counts every entry, and neither the temporary folder nor the working folder keeps anything of it.
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <sys/wait.h>

#include "mapbuilder/functions.h"
#include "mapbuilder/mapbuilder.h"
#include "support/temp_dir.h"

namespace nexapi::test {
namespace {

using namespace mapbuilder;

// Everything below the folder, by its path from there.
std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(std::filesystem::relative(entry.path(), folder).string());
  return names;
}

std::string Escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// Times in milliseconds vary from run to run; the rest of the report does not.
constexpr char kTime[] = "[ 0-9]{10}";

class ProfileAccept : public testing::Test {
 protected:
  ProfileAccept() {
    const Item word = map.TextItem("Word");
    const mapbuilder::Card in = map.Input("In", map.Delimited("Words", ",", {Many(word)})).File("words.csv");
    const Item loud = map.TextItem("Loud");
    map.Output("Out", map.Delimited("Louds", ";", {Many(loud)}), {{loud, in[word] + Text("!")}})
        .File("out.txt");
    map.Save(dir.Path("words.map"));
    // Three entries a word (the sum, its reference and its literal) and one for each card: more than a chunk.
    std::string data = "w";
    for (int i = 1; i < 20'000; ++i) data += ",w";
    dir.Write("words.csv", data);
    std::filesystem::create_directory(dir.Path("tmp"));
    std::filesystem::create_directory(dir.Path("work"));
  }

  int Nexrun(const std::string& arguments) const {
    const std::string command = "cd '" + dir.Path() + "' && TMPDIR='" + dir.Path("tmp") +
                                "' '" NEXRUN "' words.map --profile run.profile " + arguments +
                                " >stdout 2>stderr";
    return WEXITSTATUS(std::system(command.c_str()));
  }

  TempDir dir;
  Map map;
};

TEST_F(ProfileAccept, WritesTheReportAndLeavesNoFileBehind) {
  for (const bool workDir : {false, true}) {
    SCOPED_TRACE(workDir);
    std::set<std::string> expected = Listing(dir.Path());
    EXPECT_EQ(Nexrun(workDir ? "--work-dir work" : ""), 0);
    expected.insert({"out.txt", "run.profile", "stdout", "stderr"});
    // The work files of the cards stay in a work folder for later runs.
    if (workDir) expected.insert({"work/I01", "work/O01"});
    EXPECT_EQ(Listing(dir.Path()), expected) << "nothing in the temporary or the working folder";

    // Of the entries, 50,000 went to the files: they are read back in pieces of 10,000 and named again; the
    // progress over the functions is told at every 10,000th entry from the first.
    std::string progress;
    for (int i = 0; i < 5; ++i) progress += "Gathering the profile's entries\n";
    progress += "Gathering the profile's types\n";
    for (int i = 0; i < 5; ++i) progress += "Analyzing the profile's types\n";
    for (int i = 0; i < 7; ++i) progress += "Writing the profile of functions\n";
    const std::string said = dir.Read("stderr");
    EXPECT_THAT(said, testing::StartsWith(progress));
    EXPECT_THAT(said.substr(progress.size()), testing::MatchesRegex("(Writing the profile of types\n)+"));

    const std::string hyphens58(58, '-'), hyphens51(51, '-');
    const std::string report =
        // The product, a notice and the date as ctime writes it.
        ".*\n.*\n[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}\n\n" +
        Escaped("Profile of words.map\nTotal entries: 60002\nTotal compiled maps: 1\n\n") +
        // The summary by type: every entry of the output's rule has its type, and no card entry has one.
        Escaped("\n\nSummary by type\nIterations        Time  Map                 \tType\n" + hyphens58 +
                "\nValidation\n\nMapping\n") +
        "         1  " + kTime + Escaped("  Main                \tLoud\n") +
        Escaped("\n\nSummary by function\nFunction        Iterations            Time\n" + hyphens51 + "\n") +
        "VALIDATE_CARD  \t         1\t" + kTime + "\n" +  //
        "BUILD_CARD     \t         1\t" + kTime + "\n" +  //
        "TYPE_NAME      \t     20000\t" + kTime + "\n" +  //
        "STRING_LITERAL \t     20000\t" + kTime + "\n" +  //
        "ADD_OP         \t     20000\t" + kTime + "\n";
    const std::string written = dir.Read("run.profile");
    EXPECT_TRUE(std::regex_match(written, std::regex(report))) << written;
    std::filesystem::remove(dir.Path("run.profile"));
    std::filesystem::remove(dir.Path("out.txt"));
  }
}

}  // namespace
}  // namespace nexapi::test
