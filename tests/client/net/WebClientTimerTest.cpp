#include "client/net/WebClientTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "NetFixture.h"
#include "tests/support/TestServers.h"
#include "tests/support/TestFolder.h"
#include "client/util/Logger.h"

using HelpLuaCommon::Network::WebClientTimer;
namespace fs = std::filesystem;

namespace {

class WebClientTimerTest : public ::testing::Test, public NetWorld {
 protected:
  void SetUp() override {
    http.server.Get("/answer", [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      res.set_content("{\"succ\":true}", "application/json");
    });
    http.Start();
  }
  LoopbackHttp http;
  std::atomic<int> requests{0};
};

}  // namespace

TEST_F(WebClientTimerTest, FetchesTextFromARoutine) {
  auto timer = std::make_shared<WebClientTimer>(http.url("/answer"), std::nullopt, 15.0f);
  bool finished = false;
  auto routine = [&]() -> engine::Routine {
    co_await timer;
    finished = true;
  };
  host->StartCoroutine(routine());
  StepUntil([&] { return finished; });
  ASSERT_TRUE(finished);
  EXPECT_FALSE(timer->error.has_value()) << *timer->error;
  EXPECT_FLOAT_EQ(timer->process, 1.0f);
  EXPECT_EQ(timer->DownloadString(), "{\"succ\":true}");
  EXPECT_FALSE(timer->keepWaiting());
}

TEST_F(WebClientTimerTest, FetchesIntoAFile) {
  const TestFolder dir("wct");
  const fs::path path = dir / "answer.tmp";
  WebClientTimer timer(http.url("/answer"), path.string(), 90.0f);
  StepUntil([&] { return !timer.keepWaiting(); });
  EXPECT_FALSE(timer.error.has_value());
  EXPECT_FLOAT_EQ(timer.process, 1.0f);
  std::ifstream in(path);
  std::string body((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(body, "{\"succ\":true}");
}

TEST_F(WebClientTimerTest, SendsNothingUntilPolled) {
  {
    WebClientTimer never(http.url("/answer"), std::nullopt, 15.0f);
    WebClientTimer polled(http.url("/answer"), std::nullopt, 15.0f);
    StepUntil([&] { return !polled.keepWaiting(); });
    EXPECT_FALSE(polled.error.has_value());
  }
  EXPECT_EQ(requests.load(), 1);
}

TEST_F(WebClientTimerTest, AMalformedUrlEndsOnTheFirstPoll) {
  for (const std::string url : {"http://[::1", "no scheme here", "gopher://127.0.0.1/"}) {
    WebClientTimer timer(url, std::nullopt, 15.0f);
    EXPECT_FALSE(timer.keepWaiting()) << url;
    ASSERT_TRUE(timer.error.has_value());
    EXPECT_FALSE(timer.error->empty());
    EXPECT_NE(*timer.error, "timeout");
    EXPECT_FLOAT_EQ(timer.process, 0.0f);
  }
}

TEST_F(WebClientTimerTest, ARefusedConnectionEndsWithItsDescription) {
  WebClientTimer timer("http://127.0.0.1:" + std::to_string(RefusingPort()) + "/", std::nullopt, 15.0f);
  StepUntil([&] { return !timer.keepWaiting(); }, 0.001);
  ASSERT_TRUE(timer.error.has_value());
  EXPECT_NE(timer.error->find("Couldn't connect"), std::string::npos) << *timer.error;
  EXPECT_FLOAT_EQ(timer.process, 0.0f);
}

TEST_F(WebClientTimerTest, ASilentServerTimesOutAfterFifteenSecondsOfFrames) {
  SilentListener silent;
  WebClientTimer timer(silent.url("/sso"), std::nullopt, 15.0f);
  bool finished = false;
  double finishedAt = -1;
  auto routine = [&]() -> engine::Routine {
    co_await &timer;
    finished = true;
    finishedAt = world.time().time;
  };
  host->StartCoroutine(routine());  // first poll now, with no frame time yet
  for (int frame = 1; frame <= 40 && !finished; ++frame) world.Step(0.5);
  ASSERT_TRUE(finished);
  // Polls add 0, 0.5, 1.0, ...: the first sum above 15 is 15.5, at the 31st frame.
  EXPECT_DOUBLE_EQ(finishedAt, 15.5);
  EXPECT_DOUBLE_EQ(timer.elapsed(), 15.5);
  ASSERT_TRUE(timer.error.has_value());
  EXPECT_EQ(*timer.error, "timeout");
  EXPECT_FLOAT_EQ(timer.process, 0.0f);
}

TEST_F(WebClientTimerTest, TheLoggedUrlHidesTheAccountKey) {
  std::vector<std::string> lines;
  int id = Logger::AddListener([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
  WebClientTimer timer(http.url("/answer?au_k=topsecret&v=1"), std::nullopt, 15.0f);
  Logger::RemoveListener(id);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Connect " + http.url("/answer?au_k=***&v=1"));
}
