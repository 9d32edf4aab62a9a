// Bundles that cannot be had: a required one prompts, a background one never does, and a new
// full manifest that names other versions stops the start.
#include "E2eTest.h"

namespace {

// "luamain" is required; it is downloaded whole when the package holds only the login bundles.
class DownloadFailure : public E2eTest {
 protected:
  ClientRun FromTheServer(DevServerProcess& server, const std::string& answers) {
    ClientRun run;
    run.ssoUrls = {server.ssoUrl()};
    run.answers = answers;
    run.package = PartialPackage(LoginBundles());
    return run;
  }
  std::string FailurePrompt(const std::string& bundle) const { return T("download_fail") + "\n" + bundle; }
};

}  // namespace

TEST_F(DownloadFailure, WrongDigestOfARequiredBundlePromptsAtOnce) {
  auto server = Serve(2, {"--corrupt", "luamain"});
  // Leave the game from the prompt, then confirm.
  ClientOutcome out = Run(FromTheServer(*server, "1"));
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_FALSE(out.prompts.empty()) << out.Tail();
  const Prompt& prompt = out.prompts.front();
  EXPECT_EQ(prompt.text, FailurePrompt("luamain"));
  EXPECT_EQ(prompt.buttons, (std::vector<std::string>{T("leave_game"), T("retry")}));
  EXPECT_EQ(out.Count("DownLoad Error: luamain", prompt.line), 1u) << out.Tail();
  EXPECT_EQ(out.Count("download error: ", prompt.line), 0u);
  EXPECT_FALSE(out.GameStarted());
}

TEST_F(DownloadFailure, ARequiredBundleFailingPromptsAfterItsSixthAttemptAndRetryCountsAgain) {
  auto server = Serve(2, {"--fail-first", "1000:luamain"});
  ClientRun run = FromTheServer(*server, "2");  // retry every time
  run.until = "game";
  run.frames = 1200;                             // 120 s of game time
  ClientOutcome out = Run(run);
  // 3: the frame limit came before the game started.
  ASSERT_EQ(out.exitCode, 3) << out.Tail();
  const std::string failed = "download error: " + server->baseUrl() + "/cdn/android/luamain:";
  ASSERT_GE(out.prompts.size(), 2u) << out.Tail();
  for (const auto& p : out.prompts) EXPECT_EQ(p.text, FailurePrompt("luamain"));
  const size_t first = out.prompts[0].line, second = out.prompts[1].line;
  EXPECT_EQ(out.Count(failed, first), 6u) << out.Tail(80);
  // "retry" starts the count again: six more failures before the next prompt.
  EXPECT_EQ(out.Count(failed, second) - out.Count(failed, first), 6u) << out.Tail(80);
  EXPECT_FALSE(out.GameStarted());
}

namespace {

struct Background {
  const char* name;
  std::vector<std::string> serverArgs;
};

void PrintTo(const Background& b, std::ostream* os) { *os << b.name; }

class BackgroundFailure : public E2eTest, public ::testing::WithParamInterface<Background> {};

}  // namespace

TEST_P(BackgroundFailure, NeverPromptsAndIsAbandonedAfterTwentyAttempts) {
  const std::string name = "bg_music";
  ASSERT_GE(sample.Find(2, name)->priority, 10u);
  auto server = Serve(2, GetParam().serverArgs);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  // Idle comes once the bundle is given up: it no longer counts among the downloads. The frame
  // cap (600 s of game time, well past twenty attempts' pauses) turns a wait for it into exit 3.
  run.until = "idle";
  run.frames = 6000;
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_EQ(out.Count("Gave up on bundle " + name + " after 20 failed attempts"), 1u) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  EXPECT_TRUE(out.prompts.empty()) << out.prompts.front().text;
  EXPECT_EQ(server->RequestsTo("/cdn/android/" + name).size(), 20u);
  EXPECT_FALSE(out.Has("Finished: " + name));
  // The other background bundles arrived.
  for (const auto& bundle : sample.List(2)) {
    if (bundle.priority < 100 && bundle.name != name) {
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(2, bundle.name))) << bundle.name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, BackgroundFailure,
                         ::testing::Values(Background{"Fails", {"--fail-first", "1000:bg_music"}},
                                           Background{"CutOff", {"--cut", "bg_music"}},
                                           Background{"WrongDigest", {"--corrupt", "bg_music"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(E2eTest, ANewManifestOfOtherVersionsPromptsAndOnlyQuits) {
  auto server = Serve(2, {"--bad-manifest2"});
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T("manifest_not_match"));
  EXPECT_EQ(out.prompts[0].buttons, std::vector<std::string>{T("ok")});
  EXPECT_EQ(out.prompts[0].answer, 1);
}

TEST_F(DownloadFailure, TheContentServerChangesBeforeTheThirdAndEveryLaterAttempt) {
  auto server = Serve(2, {"--mirrors", "2", "--fail-first", "1000:luamain"});
  ClientOutcome out = Run(FromTheServer(*server, "1"));  // leave the game at the prompt
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_FALSE(out.prompts.empty()) << out.Tail();
  std::vector<std::string> bases;
  for (const auto& r : server->Stop()) {
    if (!r.target.ends_with("/android/luamain")) continue;
    bases.push_back(r.target.substr(0, r.target.find("/android/")));
  }
  EXPECT_EQ(bases, (std::vector<std::string>{"/cdn", "/cdn", "/cdn1", "/cdn", "/cdn1", "/cdn"}));
}

TEST_F(DownloadFailure, AStalledDownloadTimesOutInGameTime) {
  auto server = Serve(2, {"--stall", "luamain"});
  ClientRun run = FromTheServer(*server, "1");
  run.virtualDt = 2;  // six 90-second time-outs in about 270 frames, each one quiet period long
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_FALSE(out.prompts.empty()) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, FailurePrompt("luamain"));
  EXPECT_EQ(out.Count("/cdn/android/luamain:timeout", out.prompts[0].line), 6u) << out.Tail();
}
