#include "client/net/TranslateApi.h"

#include <gtest/gtest.h>

#include "tests/support/TestServers.h"
#include "client/util/Logger.h"

TEST(TranslateApi, TokensMatchTheEndpointsAlgorithm) {
  // Reference values computed with the endpoint's own script.
  struct Case {
    std::string text, seed, token;
  };
  const std::vector<Case> cases = {
      {"hello", "406398.2087938574", "338590.203232"},
      {"Hello, world!", "422388.3876711001", "206821.349713"},
      {"", "406398.2087938574", "263193.145255"},
      {"h\xc3\xa9llo \xe6\x97\xa5\xe6\x9c\xac", "1.2", "204319.204318"},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateApi::Compute(c.text, c.seed), c.token) << c.text;
}

TEST(TranslateApi, FindsTheSeedInAPage) {
  EXPECT_EQ(TranslateApi::SeedFromPage("x;tkk:'422388.3876711001',experiment_ids:[1]"), "422388.3876711001");
  EXPECT_EQ(TranslateApi::SeedFromPage("no markers"), "");
  EXPECT_EQ(TranslateApi::SeedFromPage("experiment_ids first, tkk:'1.2',"), "");
}

TEST(TranslateApi, StoresAGivenSeedAndFetchesOnceWhenNoneIsGiven) {
  LoopbackHttp http;
  int pageReads = 0;
  http.server.Get("/page", [&](const httplib::Request&, httplib::Response& res) {
    ++pageReads;
    res.set_content("<script>tkk:'422388.3876711001',experiment_ids:[]</script>", "text/html");
  });
  http.Start();
  TranslateApi::ResetStoredSeed();
  std::vector<std::string> lines;
  int id = Logger::AddListener([&](LogLevel, std::string_view t) { lines.emplace_back(t); });

  EXPECT_EQ(TranslateApi::TK("Hello, world!", "", http.url("/page")), "206821.349713");
  EXPECT_EQ(TranslateApi::TK("Hello, world!", "", http.url("/page")), "206821.349713");
  EXPECT_EQ(pageReads, 1);
  EXPECT_EQ(TranslateApi::TK("hello", "406398.2087938574", ""), "338590.203232");
  EXPECT_EQ(TranslateApi::TK("hello", "", http.url("/page")), "338590.203232");  // the stored seed stays
  EXPECT_EQ(pageReads, 1);
  Logger::RemoveListener(id);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "TKK422388.3876711001");
}

TEST(TranslateApi, AnUnreadablePageFallsBackToTheDefaultSeed) {
  TranslateApi::ResetStoredSeed();
  const std::string expected = TranslateApi::Compute("hello", TranslateApi::CurrentSettings().defaultSeed);
  EXPECT_EQ(TranslateApi::TK("hello", "", "http://127.0.0.1:" + std::to_string(RefusingPort()) + "/"), expected);
  EXPECT_EQ(TranslateApi::Compute("x", "not a seed"), TranslateApi::Compute("x", TranslateApi::CurrentSettings().defaultSeed));
}
