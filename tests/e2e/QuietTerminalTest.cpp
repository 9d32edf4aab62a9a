// With logging off the terminal shows only what the player must see: the engine's own lines
// go to the log when one is asked for, and nowhere else.
#include <fstream>
#include <sstream>

#include "E2eTest.h"

TEST_F(E2eTest, TheEngineSaysNothingUnlessLoggingIsAskedFor) {
  auto server = Serve(1);
  ClientRun quiet;
  quiet.ssoUrls = {server->ssoUrl()};
  quiet.extraArgs = {"--log", "off"};
  ClientOutcome out = Run(quiet, "quiet");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  EXPECT_FALSE(out.Has("[engine]")) << out.Tail();
  EXPECT_FALSE(out.Has("ExecutionAndroidApi")) << out.Tail();

  ClientRun logged;
  logged.ssoUrls = {server->ssoUrl()};
  ClientOutcome again = Run(logged, "logged");
  ASSERT_EQ(again.exitCode, 0) << again.Tail();
  std::ifstream in(logs + "/logged.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("[engine] ExecutionAndroidApi:"), std::string::npos) << log.str().substr(0, 2000);
}

TEST_F(E2eTest, TheSoundLibrariesSayNothingUnlessLoggingIsAskedFor) {
  // On the real clock the sound device is opened; on a machine without a sound card ALSA and
  // OpenAL Soft would each print their complaints on standard error.
  auto server = Serve(1);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.virtualDt = 0;
  run.until.clear();
  run.frames = 5;
  run.extraArgs = {"--log", "off"};
  ClientOutcome out = Run(run, "sound");
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_FALSE(out.Has("ALSA lib")) << out.Tail();
  EXPECT_FALSE(out.Has("AL lib:")) << out.Tail();
}
