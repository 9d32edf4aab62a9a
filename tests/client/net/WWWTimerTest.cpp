#include "client/net/WWWTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "NetFixture.h"
#include "tests/support/TestServers.h"

using HelpLuaCommon::Network::WWWTimer;

namespace {

// Streams a chunk each time the test allows one; holds the response open in between.
class WWWTimerTest : public ::testing::Test, public NetWorld {
 protected:
  void SetUp() override {
    http.server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'b'), "application/octet-stream");
    });
    http.server.Get("/stream", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex);
        cv.wait(lock, [this] { return allowed > sent || closing; });
        if (closing) return false;
        ++sent;
        const std::string chunk(512, 'c');
        sink.write(chunk.data(), chunk.size());
        if (sent == total) sink.done();
        return true;
      });
    });
    http.Start();
  }
  void TearDown() override {
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    cv.notify_all();
    http.Stop();
  }
  void Allow(int n) {
    {
      std::lock_guard lock(mutex);
      allowed = n;
    }
    cv.notify_all();
  }

  LoopbackHttp http;
  std::mutex mutex;
  std::condition_variable cv;
  int allowed = 1, sent = 0, total = 1000;
  bool closing = false;
};

}  // namespace

TEST_F(WWWTimerTest, FetchesBytes) {
  WWWTimer timer(http.url("/file"), 5.0f);
  StepUntil([&] { return !timer.keepWaiting(); });
  EXPECT_FALSE(timer.error.has_value());
  EXPECT_FLOAT_EQ(timer.process, 1.0f);
  EXPECT_EQ(timer.bytes.size(), 5000u);
}

TEST_F(WWWTimerTest, KeepsGoingWhileProgressMovesAndTimesOutWhenItStops) {
  WWWTimer timer(http.url("/stream"), 2.0f);
  bool finished = false;
  auto routine = [&]() -> engine::Routine {
    co_await &timer;
    finished = true;
  };
  host->StartCoroutine(routine());  // first poll: the request starts
  ASSERT_FALSE(finished);
  // Ten seconds of one-second frames, each after a new chunk has arrived: never stalled.
  for (int i = 1; i <= 10; ++i) {
    Allow(i + 1);
    const float before = timer.process;
    for (int spin = 0; spin < 5000; ++spin) {
      world.Step(0);  // frames without time: progress is read, no stall is counted
      if (timer.process != before) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(timer.process, before) << "chunk " << i << " did not arrive";
    world.Step(1.0);
    ASSERT_FALSE(finished) << timer.error.value_or("") << " at chunk " << i;
  }
  EXPECT_FALSE(timer.error.has_value());
  // Now the server holds back. The last frame of the loop saw no new chunk (1 s stalled); the
  // next makes 2 s, which is not more than the time-out; the one after ends the request.
  world.Step(1.0);
  ASSERT_FALSE(finished);
  world.Step(1.0);
  EXPECT_TRUE(finished);
  ASSERT_TRUE(timer.error.has_value());
  EXPECT_EQ(*timer.error, "timeout");
  EXPECT_FLOAT_EQ(timer.process, 0.0f);
  EXPECT_TRUE(timer.bytes.empty());
}

TEST_F(WWWTimerTest, AMissingFileEndsWithTheError) {
  WWWTimer timer(http.url("/nothing"), 5.0f);
  StepUntil([&] { return !timer.keepWaiting(); });
  ASSERT_TRUE(timer.error.has_value());
  EXPECT_NE(timer.error->find("404"), std::string::npos) << *timer.error;
  EXPECT_FLOAT_EQ(timer.process, 0.0f);
}
