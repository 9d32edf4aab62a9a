// The real-time path end to end: the client signs on to the devserver, whose game server the
// sample's network script then greets; the script prints the echoes, plain and compressed.
#include <fstream>
#include <sstream>
#include <thread>

#include "E2eTest.h"

namespace {

// The game server's address from the devserver's second line "game tcp://127.0.0.1:PORT".
std::string GameAddress(const std::string& stdoutPath) {
  for (int i = 0; i < 2000; ++i) {
    std::ifstream in(stdoutPath);
    std::string line;
    while (std::getline(in, line))
      if (line.starts_with("game tcp://")) return line.substr(11);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

}  // namespace

TEST_F(E2eTest, TheSampleScriptConnectsToTheGameServerAndPrintsTheEchoes) {
  auto server = Serve(1, {"--game-port", "0"});
  const std::string game = GameAddress(logs + "/devserver.out");
  ASSERT_FALSE(game.empty()) << "the devserver announced no game server";
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.until = "game";
  run.virtualDt = 0;  // the connect time-out counts real frames here, as on a phone
  run.extraArgs = {"--set", "game.server=" + game, "--until-printed", "hello from the sample",
                   "--until-printed", "hello again, compressed", "--until-printed", "network: state    2"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has("[script] network: state    1")) << out.Tail();
  EXPECT_TRUE(out.Has("[script] network: state    2")) << out.Tail();
  EXPECT_TRUE(out.Has("network: message    1    hello from the sample")) << out.Tail();
  EXPECT_TRUE(out.Has("network: message    2    hello again, compressed")) << out.Tail();
  server->Stop();
  std::ifstream requests(logs + "/devserver.requests");
  std::stringstream text;
  text << requests.rdbuf();
  EXPECT_NE(text.str().find("game: connection 1 opened"), std::string::npos);
}
