/*
 * Runs MyHttpWebResponse against a loopback HTTP server, stepping the world until keepWaiting
 * turns false or a coroutine awaiting the response resumes. A response is configured through
 * Request(), then started, then waited for; Success and Result are read after that. Failures
 * follow the same path as successes, so a caller needs no separate wait for them.
 */
#include "client/net/MyHttpWebResponse.h"

#include <gtest/gtest.h>

#include "NetFixture.h"
#include "tests/support/TestServers.h"

namespace {

class MyHttpWebResponseTest : public ::testing::Test, public NetWorld {
 protected:
  void SetUp() override {
    http.server.Post("/api", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content("got " + req.body + " " + req.get_header_value("X-Key"), "text/plain; charset=utf-8");
    });
    http.server.Get("/utf8", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("h\xc3\xa9llo", "text/plain; charset=utf-8");
    });
    http.Start();
  }
  LoopbackHttp http;
};

}  // namespace

TEST_F(MyHttpWebResponseTest, RunsAConfiguredExchangeOnThePool) {
  auto response = std::make_shared<MyHttpWebResponse>(http.url("/api"));
  ASSERT_NE(response->Request(), nullptr);
  response->Request()->method = "POST";
  response->Request()->body = "data";
  response->Request()->headers.push_back({"X-Key", "k1"});
  bool finished = false;
  // The coroutine reaches response and finished through the lambda's captures, which live in the
  // lambda object and not in the coroutine frame. The lambda therefore needs a name that lasts
  // until the stepping ends; a temporary would leave the captures dangling.
  auto routine = [&]() -> engine::Routine {
    response->Start();
    co_await response;
    finished = true;
  };
  host->StartCoroutine(routine());
  StepUntil([&] { return finished; });
  ASSERT_TRUE(finished);
  EXPECT_TRUE(response->Success());
  EXPECT_EQ(response->Result(), "got data k1");
}

TEST_F(MyHttpWebResponseTest, ReadsTheBodyAsText) {
  MyHttpWebResponse response(http.url("/utf8"));
  response.Start();
  StepUntil([&] { return !response.keepWaiting(); });
  EXPECT_TRUE(response.Success());
  EXPECT_EQ(response.Result(), "h\xc3\xa9llo");
}

TEST_F(MyHttpWebResponseTest, FailuresEndWithSuccessFalseAndADescription) {
  struct Case {
    std::string url;
    bool hasRequest;
  };
  // The ftp and file addresses give no request object, yet Start must still be callable and end
  // the wait with a description. The other two have a request and fail during the exchange, by a
  // missing page and a refused port.
  const std::vector<Case> cases = {
      {"ftp://127.0.0.1/file", false},
      {"file:///etc/hostname", false},
      {http.url("/absent"), true},
      {"http://127.0.0.1:" + std::to_string(RefusingPort()) + "/", true},
  };
  for (const auto& c : cases) {
    MyHttpWebResponse response(c.url);
    EXPECT_EQ(response.Request() != nullptr, c.hasRequest) << c.url;
    EXPECT_TRUE(response.keepWaiting());
    response.Start();
    StepUntil([&] { return !response.keepWaiting(); });
    EXPECT_FALSE(response.keepWaiting());
    EXPECT_FALSE(response.Success()) << c.url;
    EXPECT_FALSE(response.Result().empty()) << c.url;
  }
}
