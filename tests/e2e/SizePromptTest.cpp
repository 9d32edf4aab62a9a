// The question before a large start-up download, by network kind and threshold.
#include <regex>

#include "E2eTest.h"

namespace {

struct SizeCase {
  const char* name;
  const char* network;              // CLIENT_REACHABILITY
  std::vector<std::string> settings;  // --set KEY=VALUE
  bool asks;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class SizePrompt : public E2eTest, public ::testing::WithParamInterface<SizeCase> {};

}  // namespace

TEST_P(SizePrompt, AsksWithTheSizeInMegabytesWhenTheRequiredSetIsLarge) {
  const SizeCase& c = GetParam();
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "2";  // "confirm"
  run.env = {{"CLIENT_REACHABILITY", c.network}};
  for (const auto& s : c.settings) run.extraArgs.insert(run.extraArgs.end(), {"--set", s});
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  if (!c.asks) {
    EXPECT_TRUE(out.prompts.empty()) << out.prompts.front().text;
    return;
  }
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  // The required set is what the log reports as required; "manifest2" is counted as 7 KiB.
  unsigned kib = 0;
  const std::regex required(R"(Download required bundle: (\S+))");
  for (const auto& line : out.lines) {
    std::smatch m;
    if (!std::regex_search(line, m, required)) continue;
    if (m[1] == "manifest2") kib += 7;
    else if (const ListedBundle* bundle = sample.Find(2, m[1])) kib += sample.Estimate(2, *bundle);
    else ADD_FAILURE() << "not listed: " << m[1];
  }
  std::string expected = T("download_res");
  expected.replace(expected.find("{0}"), 3, MegabytesText(kib));
  EXPECT_EQ(out.prompts[0].text, expected) << kib << " KiB";
  EXPECT_EQ(out.prompts[0].buttons, (std::vector<std::string>{T("leave_game"), T("confirm")}));
  // Nothing was fetched before the answer: the prompt comes before the first content request.
  EXPECT_EQ(out.Count("Connect " + server->baseUrl() + "/cdn/", out.prompts[0].line), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Networks, SizePrompt,
    ::testing::Values(SizeCase{"CarrierAboveItsThreshold", "carrier", {"download.tip_carrier_kib=1"}, true},
                      SizeCase{"CarrierBelowTheDefault", "carrier", {}, false},
                      SizeCase{"LocalNetworkIgnoresTheCarrierThreshold", "lan", {"download.tip_carrier_kib=1"}, false},
                      SizeCase{"LocalNetworkAboveItsThreshold", "lan", {"download.tip_wifi_kib=1"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MegabytesText, OneDigitAfterThePoint) {
  EXPECT_EQ(MegabytesText(10), ".0M");
  EXPECT_EQ(MegabytesText(12000), "11.7M");
  EXPECT_EQ(MegabytesText(16000), "15.6M");
  EXPECT_EQ(MegabytesText(512), ".5M");
  EXPECT_EQ(MegabytesText(1024), "1.0M");
}

// A box stays open after an action that does not close it ("leave_game" only asks first): the
// player must still be able to answer it once the confirmation is declined.
TEST_F(E2eTest, DecliningToLeaveAtTheSizePromptLeavesItAnswerable) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1,2";  // "leave_game", "no", then "confirm"
  run.frames = 3000;    // a start-up that stops at the box ends here
  run.env = {{"CLIENT_REACHABILITY", "carrier"}};
  run.extraArgs = {"--set", "download.tip_carrier_kib=1"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 3u) << out.Tail();
  EXPECT_EQ(out.prompts[1].text, T("ask_leave_game"));
  EXPECT_EQ(out.prompts[1].buttons, (std::vector<std::string>{T("yes"), T("no")}));
  EXPECT_EQ(out.prompts[2].text, out.prompts[0].text);
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
}

TEST_F(E2eTest, LeavingFromTheSizePromptAsksFirstThenQuits) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "1";  // "leave_game", then "yes"
  run.env = {{"CLIENT_REACHABILITY", "carrier"}};
  run.extraArgs = {"--set", "download.tip_carrier_kib=1"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, kExitPlayerLeft) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 2u) << out.Tail();
  EXPECT_EQ(out.prompts[1].text, T("ask_leave_game"));
  EXPECT_EQ(out.prompts[1].buttons, (std::vector<std::string>{T("yes"), T("no")}));
  EXPECT_TRUE(out.Has("client: the player left the game at a prompt")) << out.Tail();
  EXPECT_FALSE(out.GameStarted());
  EXPECT_TRUE(server->RequestsTo("/cdn/").empty()) << "content was fetched before the answer";
}
