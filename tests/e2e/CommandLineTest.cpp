// What the programs say about a bad command line.
#include "E2eConfig.h"
#include "E2eTest.h"
#include "tests/support/LoopbackPorts.h"

namespace {

// `code` is none when the program could not start or was killed at the time limit; `lines` holds
// standard output and error together, without empty lines.
struct Spawned {
  std::optional<int> code;
  std::vector<std::string> lines;
};

// Runs a program to its end with standard input at its end, for up to 60 s. `name` picks the
// output file, so runs within one test need different names to keep their outputs apart.
Spawned Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& logs,
              const std::string& name) {
  const std::string output = logs + "/" + name + ".out";
  ChildProcess child;
  std::string error;
  Spawned result;
  if (!child.Start(program, SpawnOptions{args, {}, output, output}, &error)) {
    // Records the failure without leaving the test; the caller then sees no exit code and no
    // lines.
    ADD_FAILURE() << error;
    return result;
  }
  result.code = child.Wait(std::chrono::seconds(60));
  std::ifstream in(output);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) result.lines.push_back(line);
  return result;
}

class CommandLine : public E2eTest {};

}  // namespace

// Each case runs the client with one bad option and expects status 2 and a single non-empty line
// containing `said`.
TEST_F(CommandLine, BadOptionsAndFoldersAreOneLineNamingWhatIsWrong) {
  // Must stay absent: several cases depend on it, and the last check makes sure that no run
  // created it, not even the one given a data folder two levels below.
  const std::string missing = root.string() + "/no-such-folder";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  // `said` is matched as a part of the line, so a case can stop before text that may change, as
  // the language list does after "en, ".
  const std::vector<Case> cases = {
      {{"--sso", "ftp://127.0.0.1/sso"}, "ftp://127.0.0.1/sso is not an http:// or https:// URL"},
      {{"--sso", "http:///sso"}, "is not an http:// or https:// URL"},
      {{"--sso", "127.0.0.1:80/sso"}, "is not an http:// or https:// URL"},
      {{"--package", missing}, "--package: no folder " + missing},
      {{"--resources", missing}, "--resources: no folder " + missing},
      {{"--data", missing + "/deeper/data"}, "its parent folder " + missing + "/deeper does not exist"},
      {{"--screenshot", missing + "/end.png"}, "--screenshot: no folder " + missing + " to write"},
      {{"--fps", "fast"}, "--fps needs a number"},
      {{"--lang", "xx"}, "--lang: no string table for the language xx (one of zh_CN, en, "},
      {{"--no-such-option", "1"}, "unknown option --no-such-option"},
  };
  // Numbers the output files client-0.out to client-9.out, so each case's output is left for
  // inspection.
  int n = 0;
  for (const Case& c : cases) {
    Spawned r = Spawn(e2e::ClientProgram(), c.args, logs, "client-" + std::to_string(n++));
    EXPECT_EQ(r.code, 2) << c.said;
    // Fatal, because the next line reads lines[0]; it also ends the loop at the first case that
    // fails it.
    ASSERT_EQ(r.lines.size(), 1u) << c.said;
    EXPECT_NE(r.lines[0].find(c.said), std::string::npos) << r.lines[0];
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

// "many" stands in for a port that is not a number.
TEST_F(CommandLine, DevServerUsageErrorsAreOneLineWithAHint) {
  Spawned r = Spawn(e2e::DevServerProgram(), {"--port", "many"}, logs, "devserver");
  EXPECT_EQ(r.code, 2);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("see 'devserver --help'"), std::string::npos) << r.lines[0];
}

TEST_F(CommandLine, ApiDocPrintsTheScriptApiWithTheWiringsClasses) {
  Spawned r = Spawn(e2e::ClientProgram(), {"--api-doc"}, logs, "client-api-doc");
  EXPECT_EQ(r.code, 0);
  ASSERT_FALSE(r.lines.empty());
  // The title is the first non-empty line. The headings below are compared as whole lines, so one
  // with extra text after it would not be found.
  EXPECT_EQ(r.lines[0], "# Script API");
  // The boot's and the network's registrations are added by the client's wiring, not the script host.
  for (const char* heading : {"### `NetworkProcessor`", "### `engine.GameObject`", "### `TextLabel`"})
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), heading), r.lines.end()) << heading;
}

TEST_F(CommandLine, TheScriptApiDocIsWhatTheClientPrints) {
  // docs/script-api.md is generated; a binding added without regenerating it fails here.
  Spawned r = Spawn(e2e::ClientProgram(), {"--api-doc"}, logs, "client-api-doc");
  // Checked first, so that a failed run is not reported as a stale document.
  ASSERT_EQ(r.code, 0);
  const std::string docPath = e2e::SourceFolder() + "/docs/script-api.md";
  std::ifstream in(docPath);
  ASSERT_TRUE(in) << docPath;
  std::vector<std::string> doc;
  // Empty lines are dropped here as Spawn drops them, so the two sides differ only in lines with
  // content.
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) doc.push_back(line);
  const std::string fix = docPath + " is stale: regenerate it with 'build/bin/client --api-doc > docs/script-api.md'";
  // Compares up to the shorter length and stops at the first difference. If one side merely has
  // more lines at its end, say 12 against 10, the size check after the loop catches it.
  for (size_t i = 0; i < std::min(doc.size(), r.lines.size()); ++i)
    ASSERT_EQ(doc[i], r.lines[i]) << fix << " (first difference at non-empty line " << i + 1 << ")";
  EXPECT_EQ(doc.size(), r.lines.size()) << fix;
}

TEST_F(CommandLine, WithoutDataTheFolderIsKeptInTheUsersDataDirectoryAndNamedOnce) {
  // E2eTest points XDG_DATA_HOME at this test's folder, never the real home.
  const std::string expected = (root / "xdg-data" / "game-client").string();
  // There is no --data, which is what the test is about, and no --until, so reaching the
  // three-frame cap is expected to be a normal exit with 0.
  const std::vector<std::string> args = {"--package", e2e::ContentRoot() + "/v1/package", "--resources",
                                         e2e::ContentRoot() + "/v1/resources", "--sso", "http://127.0.0.1:1/sso",
                                         "--virtual-dt", "0.1", "--frames", "3", "--log", "off"};
  // The second run starts with the folder already there and must still name it exactly once.
  for (int run = 0; run < 2; ++run) {
    Spawned r = Spawn(e2e::ClientProgram(), args, logs, "client-xdg-" + std::to_string(run));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "data folder: " + expected + " (--data DIR to use another)"), 1)
        << (r.lines.empty() ? "" : r.lines[0]);
    // Kept after the run: the identity files of the first start are there for the second.
    EXPECT_TRUE(std::filesystem::is_directory(expected));
  }
  // The counterpart: with --data given, no line may announce the folder.
  Spawned given = Spawn(e2e::ClientProgram(), {"--data", data, "--frames", "1", "--virtual-dt", "0.1"}, logs, "client-data");
  for (const auto& line : given.lines) EXPECT_EQ(line.find("data folder:"), std::string::npos) << line;
}
