// Content servers that fail requests, break connections off or are down altogether: the retries,
// pauses and server switches still bring every bundle in.
#include "E2eTest.h"

namespace {

// One case of the suite below: serverArgs make the devserver misbehave, and expectLogged must turn
// up in the client's log, so an install that never met the fault does not pass.
struct Flaky {
  const char* name;
  std::vector<std::string> serverArgs;
  const char* expectLogged;  // a line the retries leave in the log
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// Flaky; failures then show the case's name instead of raw bytes.
void PrintTo(const Flaky& f, std::ostream* os) { *os << f.name; }

class FlakyContent : public E2eTest, public ::testing::WithParamInterface<Flaky> {};

}  // namespace

TEST_P(FlakyContent, FreshInstallStillReachesTheGame) {
  const Flaky& flaky = GetParam();
  auto server = Serve(2, flaky.serverArgs);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  // The streamed text is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(out.prompts.empty()) << out.prompts.front().text;
  EXPECT_TRUE(out.Has(flaky.expectLogged)) << out.Tail();
  size_t failed = 0;
  // Counts the answers other than 200; at least one is required, or the install would have proved
  // nothing about retries.
  for (const auto& r : server->Stop()) failed += r.status != 200;
  EXPECT_GT(failed, 0u) << "the fault did not happen";
  for (const auto& bundle : sample.List(2)) {
    // Bundles of priority 100 and above are not fetched at start-up, so they are not expected in
    // the data folder.
    if (bundle.priority < 100) {
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(2, bundle.name))) << bundle.name;
    }
  }
}

// The last argument turns each case's name into the test's name, so names must be unique and hold
// only characters GoogleTest accepts. Four failures are enough for "Failed to patch:", as the cut
// patch below is also given up after four requests.
INSTANTIATE_TEST_SUITE_P(
    Faults, FlakyContent,
    ::testing::Values(
        Flaky{"EveryFileFailsOnce", {"--fail-first", "1"}, "Retry :"},
        Flaky{"EveryFileFailsTwice", {"--fail-first", "2"}, "Retry :2"},
        Flaky{"EveryFileFailsFourTimes", {"--fail-first", "4"}, "Failed to patch:"},
        Flaky{"AThirdOfRequestsFail", {"--fail-rate", "0.33", "--seed", "7"}, "error: "},
        Flaky{"HalfOfRequestsFail", {"--fail-rate", "0.5", "--seed", "11"}, "error: "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(E2eTest, FirstContentServerDownSwitchesToTheSecond) {
  auto server = Serve(2, {"--mirrors", "2", "--fail-mirror", "0"});
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  EXPECT_TRUE(out.prompts.empty());
  for (const auto& r : server->RequestsTo("/cdn/")) EXPECT_NE(r.status, 200) << r.target;
  const auto second = server->RequestsTo("/cdn1/");
  // The loop after this would pass on an empty list, so the switch to the second server is checked
  // first.
  ASSERT_FALSE(second.empty());
  for (const auto& r : second) EXPECT_EQ(r.status, 200) << r.target;
  for (const auto& bundle : sample.List(2)) {
    if (bundle.priority < 100) {
      EXPECT_TRUE(SameBytes(Stored(bundle.name), sample.BuiltBundle(2, bundle.name))) << bundle.name;
    }
  }
}

TEST_F(E2eTest, APatchCutOffEveryTimeEndsInAWholeDownload) {
  const std::string base = *sample.PackageHash("text");
  // Without a patch from the packaged hash to version 2, the bundle would be downloaded whole from
  // the start and there would be no patch to cut.
  ASSERT_TRUE(sample.PatchSizeFrom(2, base));
  // Two content servers: the server switches during the patch attempts do not move the patch
  // address, which is fixed when patching starts.
  auto server = Serve(2, {"--cut", base, "--mirrors", "2"});
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  // All four attempts ask the first server, each logging one patch error; a single request for the
  // whole bundle then replaces the patch.
  EXPECT_EQ(server->RequestsTo("/cdn/android/Patches/" + base).size(), 4u);
  EXPECT_TRUE(server->RequestsTo("/cdn1/android/Patches/").empty());
  EXPECT_EQ(out.Count("patch error: "), 4u) << out.Tail();
  EXPECT_TRUE(out.Has("Failed to patch:"));
  const auto whole = server->RequestsTo("/cdn/android/text");
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].status, 200);
  EXPECT_TRUE(out.prompts.empty());
  EXPECT_TRUE(SameBytes(Stored("text"), sample.BuiltBundle(2, "text")));
}
