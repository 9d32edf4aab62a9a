// A sign-on answer that says success but cannot be applied, and the channel the request names.
#include "E2eTest.h"

namespace {

class SignOnAnswer : public E2eTest {};

}  // namespace

TEST_F(SignOnAnswer, AnAnswerWithoutContentServersCountsAsAFailedAttempt) {
  // Both configured servers answer "succ" with an empty content server list: one attempt on
  // each, then the retry prompt ("leave_game" ends the run), never a request storm.
  auto server = Serve(2, {"--bd-url", ";"});
  ClientRun run;
  run.ssoUrls = {server->ssoUrl(), server->ssoUrl()};
  run.answers = "2";
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_EQ(out.prompts[0].text, T("connect_fail"));
  EXPECT_EQ(server->RequestsTo("/sso").size(), 2u);
  EXPECT_TRUE(server->RequestsTo("/cdn").empty());
  EXPECT_FALSE(out.GameStarted());
}

TEST_F(SignOnAnswer, TheRequestNamesTheConfiguredChannel) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";
  run.until = "game";
  run.extraArgs = {"--set", "channel=test_channel"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  auto asked = server->RequestsTo("/sso");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].target.find("&ch=test_channel&"), std::string::npos) << asked[0].target;
}
