// The framework's texts in another language: --lang and the "language" setting pick the string
// table; the terminal's status lines and prompts then read in that language.
#include "E2eTest.h"

namespace {

// Whether the text holds a character of the CJK blocks (UTF-8 lead bytes E3..E9).
bool HasChinese(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0xE3 && c <= 0xE9) return true;
  return false;
}

bool AnyStartsWith(const std::vector<std::string>& texts, const std::string& prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.starts_with(prefix); });
}

class Language : public E2eTest {
 protected:
  // A fresh install meeting version 2, until the game has started.
  ClientOutcome StartGame(std::vector<std::string> args) {
    server = Serve(2);
    ClientRun run;
    run.ssoUrls = {server->ssoUrl()};
    run.until = "game";
    run.extraArgs = std::move(args);
    return Run(run);
  }
  std::unique_ptr<DevServerProcess> server;
};

}  // namespace

TEST_F(Language, EnglishStatusLinesAndPromptsWithLangEn) {
  auto server = Serve(2);
  ClientRun run;
  run.ssoUrls = {server->ssoUrl()};
  run.answers = "2";  // "confirm" the download
  run.until = "game";
  run.env = {{"CLIENT_REACHABILITY", "carrier"}};
  run.extraArgs = {"--lang", "en", "--set", "download.tip_carrier_kib=1"};
  ClientOutcome out = Run(run);
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.GameStarted()) << out.Tail();
  const auto texts = out.StatusTexts();
  ASSERT_FALSE(texts.empty()) << out.Tail();
  for (const auto& text : texts) EXPECT_FALSE(HasChinese(text)) << text;
  EXPECT_TRUE(AnyStartsWith(texts, sample.Text("downloading", "en") + ": ")) << out.Tail();
  ASSERT_EQ(out.prompts.size(), 1u) << out.Tail();
  EXPECT_NE(out.prompts[0].text.find("of resources to download"), std::string::npos) << out.prompts[0].text;
  EXPECT_EQ(out.prompts[0].buttons,
            (std::vector<std::string>{sample.Text("leave_game", "en"), sample.Text("confirm", "en")}));
  // English is language 10: its locale scripts are among the required bundles, not Chinese's.
  EXPECT_TRUE(out.Has("Download required bundle: lualocale_10")) << out.Tail();
  EXPECT_FALSE(out.Has("Download required bundle: lualocale_40"));
}

TEST_F(Language, ChineseSimplifiedByDefault) {
  ClientOutcome out = StartGame({});
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(AnyStartsWith(out.StatusTexts(), T("downloading") + ": ")) << out.Tail();
}

TEST_F(Language, ASettingNamingNoTableWarnsAndKeepsChineseSimplified) {
  ClientOutcome out = StartGame({"--set", "language=xx"});
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  EXPECT_TRUE(out.Has("client: warning: the setting language=xx names no string table")) << out.Tail();
  EXPECT_TRUE(AnyStartsWith(out.StatusTexts(), T("downloading") + ": ")) << out.Tail();
}

TEST_F(Language, TheSettingPicksEnglishToo) {
  ClientOutcome out = StartGame({"--set", "language=en"});
  ASSERT_EQ(out.exitCode, 0) << out.Tail();
  const auto texts = out.StatusTexts();
  EXPECT_TRUE(AnyStartsWith(texts, sample.Text("downloading", "en") + ": ")) << out.Tail();
  for (const auto& text : texts) EXPECT_FALSE(HasChinese(text)) << text;
}
