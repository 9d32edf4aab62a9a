// What the programs say about a bad command line.
#include "E2eConfig.h"
#include "E2eTest.h"
#include "tests/support/LoopbackPorts.h"

namespace {

struct Spawned {
  std::optional<int> code;
  std::vector<std::string> lines;
};

Spawned Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& logs,
              const std::string& name) {
  const std::string output = logs + "/" + name + ".out";
  ChildProcess child;
  std::string error;
  Spawned result;
  if (!child.Start(program, SpawnOptions{args, {}, output, output}, &error)) {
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

TEST_F(CommandLine, BadOptionsAndFoldersAreOneLineNamingWhatIsWrong) {
  const std::string missing = root.string() + "/no-such-folder";
  struct Case {
    std::vector<std::string> args;
    std::string said;
  };
  const std::vector<Case> cases = {
      {{"--sso", "ftp://127.0.0.1/sso"}, "ftp://127.0.0.1/sso is not an http:// or https:// URL"},
      {{"--sso", "http:///sso"}, "is not an http:// or https:// URL"},
      {{"--sso", "127.0.0.1:80/sso"}, "is not an http:// or https:// URL"},
      {{"--package", missing}, "--package: no folder " + missing},
      {{"--resources", missing}, "--resources: no folder " + missing},
      {{"--data", missing + "/deeper/data"}, "its parent folder " + missing + "/deeper does not exist"},
      {{"--fps", "fast"}, "--fps needs a number"},
      {{"--no-such-option", "1"}, "unknown option --no-such-option"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Spawned r = Spawn(e2e::ClientProgram(), c.args, logs, "client-" + std::to_string(n++));
    EXPECT_EQ(r.code, 2) << c.said;
    ASSERT_EQ(r.lines.size(), 1u) << c.said;
    EXPECT_NE(r.lines[0].find(c.said), std::string::npos) << r.lines[0];
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
}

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
  EXPECT_EQ(r.lines[0], "# Script API");
  // The boot's and the network's registrations are added by the client's wiring, not the script host.
  for (const char* heading : {"### `NetworkProcessor`", "### `engine.GameObject`", "### `TextLabel`"})
    EXPECT_NE(std::find(r.lines.begin(), r.lines.end(), heading), r.lines.end()) << heading;
}
