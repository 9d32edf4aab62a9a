// The sign-on request and its prompts: no network, servers that fail, an offered or required
// upgrade, closed servers.
#include <cstdlib>
#include <fstream>
#include <thread>

#include "E2eTest.h"
#include "tests/support/LoopbackPorts.h"

namespace {

// The sign-on servers the client asked, in order, each as the index of `urls`, from its
// "SSO URL" log lines between output lines `from` and `to`.
std::vector<int> AskedServers(const ClientOutcome& out, const std::vector<std::string>& urls, size_t from, size_t to) {
  // The range is half-open, so a prompt's own line can end one round and begin the next without a
  // request being counted twice.
  std::vector<int> asked;
  for (size_t i = from; i < to && i < out.lines.size(); ++i) {
    // The leading space and "http" keep other mentions of SSO out; skipping the five characters of
    // " SSO " leaves the text starting at the address.
    const auto at = out.lines[i].find(" SSO http");
    if (at == std::string::npos) continue;
    const std::string url = out.lines[i].substr(at + 5);
    // An address that matches none of `urls` stays in the result as -1, so an unexpected request
    // fails the caller's comparison instead of vanishing.
    int index = -1;
    // The added "?" makes the whole configured address match, not just a prefix of a longer one.
    // There is no early exit, so if `urls` held the same address twice, the later index would be
    // recorded; callers pass distinct addresses.
    for (size_t u = 0; u < urls.size(); ++u)
      if (url.starts_with(urls[u] + "?")) index = static_cast<int>(u);
    asked.push_back(index);
  }
  return asked;
}

// Base of the plain tests here and of the two parameterised fixtures below, which all build their
// runs through `Against`.
class SignOn : public E2eTest {
 protected:
  // Sets just the servers and the answers; the other fields keep their defaults, and a test
  // changes `until`, `frames` or `env` on the returned run before starting it.
  ClientRun Against(const std::vector<std::string>& urls, const std::string& answers) {
    ClientRun run;
    run.ssoUrls = urls;
    run.answers = answers;
    return run;
  }
};

}  // namespace

TEST_F(SignOn, NoNetworkAtStartShowsTheFirstScenesPromptAndAsksNoServer) {
  auto server = Serve(2);
  ClientRun run = Against({server->ssoUrl()}, "1");
  run.env = {{"CLIENT_REACHABILITY", "none"}};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  // The first scene builds this box before any bundle (and so any string table) is open; its
  // texts are the app's own fixed ones.
  EXPECT_EQ(out.prompts[0].text, "当前网络不可用");
  EXPECT_EQ(out.prompts[0].buttons, std::vector<std::string>{"退出"});
  // Checked from both sides: the client's log shows no connection attempt, and the server has
  // nothing to report when it is stopped.
  EXPECT_FALSE(out.Has("ConnectSSO"));
  EXPECT_TRUE(server->Stop().empty());
}

namespace {

struct FailingPair {
  const char* name;
  std::vector<std::string> serverArgs;  // empty: a closed port instead of a server
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// `FailingPair`; otherwise a failing case is printed as raw bytes.
void PrintTo(const FailingPair& f, std::ostream* os) { *os << f.name; }

class BothSignOnServersFail : public SignOn, public ::testing::WithParamInterface<FailingPair> {};

}  // namespace

TEST_P(BothSignOnServersFail, PromptAfterOneAttemptEachAndRetryGoesRoundAgain) {
  const FailingPair& pair = GetParam();
  std::vector<std::unique_ptr<DevServerProcess>> servers;
  std::vector<std::string> urls;
  // The two servers need different addresses, because `AskedServers` tells them apart by address
  // alone. The index in the process name likewise keeps the two servers' names distinct.
  for (int i = 0; i < 2; ++i) {
    if (pair.serverArgs.empty()) {
      urls.push_back("http://127.0.0.1:" + std::to_string(RefusingPort()) + "/sso");
    } else {
      servers.push_back(Serve(2, pair.serverArgs, "devserver-" + std::to_string(i)));
      urls.push_back(servers.back()->ssoUrl());
    }
  }
  // "retry" at the first prompt, "leave_game" at the second.
  ClientOutcome out = Run(Against(urls, "1,2"));
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 2u) << out.Tail();
  for (const auto& p : out.prompts) {
    EXPECT_EQ(p.text, T("connect_fail"));
    EXPECT_EQ(p.buttons, (std::vector<std::string>{T("retry"), T("leave_game")}));
  }
  // Everything up to the first prompt is the first round: server 0, then server 1, and the prompt
  // comes only after both have failed.
  EXPECT_EQ(AskedServers(out, urls, 0, out.prompts[0].line), (std::vector<int>{0, 1}));
  // The round after "retry" starts at the server after the one tried last, wrapping to the first.
  EXPECT_EQ(AskedServers(out, urls, out.prompts[0].line, out.prompts[1].line), (std::vector<int>{0, 1}));
  // Leaving at the second prompt must not set off a third round.
  EXPECT_EQ(AskedServers(out, urls, out.prompts[1].line, out.lines.size()), std::vector<int>{});
  // Two rounds with one attempt each make two requests per server. With closed ports `servers` is
  // empty, so that case rests on the log checks above.
  for (auto& server : servers) {
    EXPECT_EQ(server->RequestsTo("/sso").size(), 2u);
    EXPECT_TRUE(server->RequestsTo("/cdn").empty());
  }
  EXPECT_FALSE(out.GameStarted());
}

// The last case sends the upgrade code 203 without an address and expects the ordinary connection
// prompt; `RequiredUpgradeOffersOnlyUpgradeOrLeaving` sends the same code with an address and gets
// the upgrade box.
INSTANTIATE_TEST_SUITE_P(
    Faults, BothSignOnServersFail,
    ::testing::Values(FailingPair{"ClosedPorts", {}},
                      FailingPair{"NoAnswerWithinFifteenSeconds", {"--sso-hang"}},
                      FailingPair{"NotJson", {"--sso-not-json"}},
                      FailingPair{"ConnectionClosed", {"--sso-close"}},
                      FailingPair{"UnknownErrorCode", {"--sso-error", "500"}},
                      FailingPair{"MustUpgradeWithoutAnAddress", {"--sso-error", "203"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignOn, EachRetryPromptIsShownASecondBeforeItsAnswerPressesIt) {
  // "retry" at every prompt, against a server that refuses: ten seconds of game time.
  ClientRun run = Against({"http://127.0.0.1:" + std::to_string(RefusingPort()) + "/sso"}, "1");
  run.until = "game";
  // A frame is a tenth of a second of game time here, so 100 frames make the ten seconds. The game
  // is never reached, and the run ends with code 3 instead of 0.
  run.frames = 100;
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 3) << out.Tail();
  // Counts answered prompts only, since the last one may still be on the screen when the frames
  // run out.
  size_t answered = 0;
  for (const auto& p : out.prompts) answered += p.answer.has_value();
  // At least two answers show that retrying leads to a new prompt. At most ten follows from one
  // second per prompt in ten seconds; answers given on the frame a prompt opens could go well past
  // that.
  EXPECT_GE(answered, 2u) << out.Tail();
  EXPECT_LE(answered, 10u) << out.Tail();
}

TEST_F(SignOn, AFailingFirstServerIsFollowedByTheSecondWithoutAPrompt) {
  auto failing = Serve(2, {"--sso-hang"}, "devserver-hang");
  auto good = Serve(2, {}, "devserver-good");
  ClientOutcome out = Run(Against({failing->ssoUrl(), good->ssoUrl()}, "1"));
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  EXPECT_TRUE(out.prompts.empty());
  EXPECT_EQ(AskedServers(out, {failing->ssoUrl(), good->ssoUrl()}, 0, out.lines.size()), (std::vector<int>{0, 1}));
  // The saved index counts from zero, so 1 is the second server; the run below depends on it.
  EXPECT_TRUE(out.Has("save index 1"));

  // The next start begins with the server that answered last.
  ClientOutcome again = Run(Against({failing->ssoUrl(), good->ssoUrl()}, "1"), "client-again");
  ASSERT_EQ(again.exitCode, 0) << again.Tail();
  EXPECT_TRUE(again.GameStarted()) << again.Tail();
  EXPECT_EQ(AskedServers(again, {failing->ssoUrl(), good->ssoUrl()}, 0, again.lines.size()), std::vector<int>{1});
  // These totals span both runs: the hanging server was asked in the first run only, the good one
  // once in each.
  EXPECT_EQ(failing->RequestsTo("/sso").size(), 1u);
  EXPECT_EQ(good->RequestsTo("/sso").size(), 2u);
}

TEST_F(SignOn, OfferedUpgradeLaterStartsTheGame) {
  // An upgrade address without an error code makes the upgrade optional, so the second button puts
  // it off instead of leaving the game.
  auto server = Serve(2, {"--c-d-url", "http://127.0.0.1:9/app.apk"});
  ClientOutcome out = Run(Against({server->ssoUrl()}, "2"));
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T("upgrade_msg"));
  EXPECT_EQ(out.prompts[0].buttons, (std::vector<std::string>{T("upgrade"), T("update_later")}));
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  EXPECT_FALSE(server->RequestsTo("/cdn/android/manifest2").empty());
}

TEST_F(SignOn, OfferedUpgradeOpensTheAddressAndTheBoxStays) {
  const std::string address = "http://127.0.0.1:9/app.apk";
  // A stand-in for the desktop's browser opener that notes the address it was given.
  const auto bin = root / "bin";
  const auto opened = root / "opened";
  std::filesystem::create_directories(bin);
  {
    // The inner block closes the file before the client runs, so the script is complete on disk
    // and no longer open for writing when it is executed.
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  auto server = Serve(2, {"--c-d-url", address});
  ClientRun run = Against({server->ssoUrl()}, "1");
  // With no goal to reach, using up the 300 frames is a normal end with code 0.
  run.until.clear();
  run.frames = 300;
  run.env = {{"PATH", bin.string() + ":" + std::getenv("PATH")}};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T("upgrade_msg"));
  EXPECT_EQ(out.prompts[0].answer, 1);
  EXPECT_FALSE(out.Has("[answer] no button"));
  // The opener may finish after the client has exited, so the test waits up to 500 times 10 ms,
  // five seconds, for its file.
  for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(opened);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, address);
  // The box stays up: the game is not started and no content is asked for.
  EXPECT_FALSE(out.GameStarted());
  EXPECT_TRUE(server->RequestsTo("/cdn").empty());
}

TEST_F(SignOn, RequiredUpgradeOffersOnlyUpgradeOrLeaving) {
  auto server = Serve(2, {"--sso-error", "203", "--c-d-url", "http://127.0.0.1:9/app.apk"});
  ClientOutcome out = Run(Against({server->ssoUrl(), server->ssoUrl()}, "2"));
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T("upgrade_msg"));
  EXPECT_EQ(out.prompts[0].buttons, (std::vector<std::string>{T("upgrade"), T("leave_game")}));
  // The same server is configured twice, so a move to the next one would show here as a second
  // request. A required upgrade is a final answer, not a failed attempt.
  EXPECT_EQ(server->RequestsTo("/sso").size(), 1u);
  EXPECT_TRUE(server->RequestsTo("/cdn").empty());
  EXPECT_FALSE(out.GameStarted());
}

namespace {

// `errT` is the number of seconds sent with the error code, `key` names the expected text for `T`,
// and `countdown` is the time the box should show as hours, minutes and seconds.
struct Closed {
  int code;
  int errT;
  const char* key;
  const char* countdown;
};

void PrintTo(const Closed& c, std::ostream* os) { *os << c.code << " err_t " << c.errT; }

class ServerClosed : public SignOn, public ::testing::WithParamInterface<Closed> {};

}  // namespace

TEST_P(ServerClosed, ShowsTheCountdownAndOnlyLeaving) {
  const Closed& c = GetParam();
  auto server = Serve(2, {"--sso-error", std::to_string(c.code), "--err-t", std::to_string(c.errT)});
  ClientOutcome out = Run(Against({server->ssoUrl(), server->ssoUrl()}, "1"));
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T(c.key));
  EXPECT_EQ(out.prompts[0].countdown, std::string(c.countdown));
  EXPECT_EQ(out.prompts[0].buttons, std::vector<std::string>{T("leave_game")});
  EXPECT_EQ(server->RequestsTo("/sso").size(), 1u);
}

// Zero and negative times both fall back to five minutes. 3725 seconds is 3600 + 2 * 60 + 5, shown
// as "01:02:05", which covers the carry into hours.
INSTANTIATE_TEST_SUITE_P(Codes, ServerClosed,
                         ::testing::Values(Closed{214, 0, "server_closed", "00:05:00"},
                                           Closed{214, 45, "server_closed", "00:00:45"},
                                           Closed{214, -5, "server_closed", "00:05:00"},
                                           Closed{215, 45, "vessa_closed", "00:00:45"},
                                           Closed{215, 3725, "vessa_closed", "01:02:05"}),
                         [](const auto& info) {
                           // GoogleTest does not accept a minus sign in a test name, so -5 is
                           // spelled out, giving "214_errTminus5".
                           return std::to_string(info.param.code) + "_errT" +
                                  (info.param.errT < 0 ? "minus" + std::to_string(-info.param.errT)
                                                       : std::to_string(info.param.errT));
                         });

TEST_F(SignOn, AClosedServerBoxOutlastsItsCountdownAndNothingElseHappens) {
  auto server = Serve(2, {"--sso-error", "214", "--err-t", "45"});
  ClientRun run = Against({server->ssoUrl(), server->ssoUrl()}, "");
  run.until.clear();
  run.stdinOpen = true;  // a player who never answers
  run.frames = 700;  // 70 s of game time, past the 45-second countdown
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_FALSE(out.prompts[0].answer);
  // Still one request after the countdown has run out: reaching zero neither asks the server again
  // nor closes the box.
  EXPECT_EQ(server->RequestsTo("/sso").size(), 1u);
  EXPECT_TRUE(server->RequestsTo("/cdn").empty());
  EXPECT_FALSE(out.GameStarted());
}

TEST_F(SignOn, APromptNobodyCanAnswerEndsTheRunWithItsCode) {
  // No --answer and standard input at its end: the closed-server box would wait for ever.
  auto server = Serve(2, {"--sso-error", "214", "--err-t", "45"});
  // Differs from the test above in leaving standard input closed and setting no frame limit, so
  // the client itself has to notice that no answer can come.
  ClientRun run = Against({server->ssoUrl(), server->ssoUrl()}, "");
  run.until.clear();
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, kExitUnanswered) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_FALSE(out.prompts[0].answer);
  EXPECT_TRUE(out.Has("client: a prompt waits for an answer, but standard input has ended; give --answer N"))
      << out.Tail();
}

TEST_F(SignOn, AfterUpgradeTheOfferCanStillBePutOff) {
  const auto bin = root / "bin";
  std::filesystem::create_directories(bin);
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nexit 0\n";
  }
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  auto server = Serve(2, {"--c-d-url", "http://127.0.0.1:9/app.apk"});
  ClientRun run = Against({server->ssoUrl()}, "1,2");  // "upgrade", then "update_later"
  run.frames = 3000;                                   // a start-up that stops at the box ends here
  run.env = {{"PATH", bin.string() + ":" + std::getenv("PATH")}};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  // The box that stays up after "upgrade" counts as a second prompt with the same text, and that
  // one takes the second answer.
  ASSERT_EQ(out.prompts.size(), 2u) << out.Tail();
  EXPECT_EQ(out.prompts[1].text, T("upgrade_msg"));
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
}
