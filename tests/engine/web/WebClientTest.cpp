/*
 * Runs the web classes against small HTTP servers on the loopback address. WebClient reports
 * through a callback on the web thread, which the tests turn into a future and await; WebRequest
 * is polled with isDone; HttpRequest blocks its caller until the response or the timeout. The
 * fixture starts a server with fixed routes before each test, and SilentListener stands for a
 * server that never answers. The cases cover downloads, failures, cancelling, size limits and the
 * clean-up of files.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "tests/support/TestFolder.h"
#include "tests/support/TestServers.h"
#include "engine/web/HttpRequest.h"
#include "engine/web/ThreadPool.h"
#include "engine/web/WebClient.h"
#include "engine/web/WebRequest.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The transfers run on the web thread; the tests wait for their completion in real time, which
// is the handoff being tested, not a pause of the system under test.
engine::WebCompletion Await(std::future<engine::WebCompletion>& f) {
  // The 20 s are only used up when a completion never comes; a normal transfer returns as soon as
  // its promise is set.
  EXPECT_EQ(f.wait_for(20s), std::future_status::ready);
  return f.get();
}

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http.server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    http.server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200000, 'x'), "application/octet-stream");
    });
    http.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // Holds the response back until the gate opens, so a client can be watched while it has
    // received nothing. The 10 s limit keeps the handler from waiting for ever.
    http.server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(gateMutex);
      gate.wait_for(lock, 10s, [this] { return open; });
      res.set_content("late", "text/plain");
    });
    // Sends the request's method, body and X-Test header back, so the client's side can be checked
    // from the response alone.
    http.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Seen", req.get_header_value("X-Test"));
      res.set_content(req.method + ":" + req.body, "text/plain");
    });
    http.Start();
  }
  void TearDown() override {
    {
      // The gate opens before the server stops, so that a handler still waiting in /slow can
      // finish instead of holding up the shutdown. The flag is set under the mutex so that the
      // waiting handler cannot miss it.
      std::lock_guard lock(gateMutex);
      open = true;
    }
    gate.notify_all();
    http.Stop();
  }

  LoopbackHttp http;
  TestFolder dir{"webtest"};
  std::mutex gateMutex;
  std::condition_variable gate;
  bool open = false;
};

}  // namespace

TEST_F(WebTest, DownloadsTextAndFiles) {
  engine::WebClient client;
  std::promise<engine::WebCompletion> p;
  auto f = p.get_future();
  // The return value is an error for a transfer that could not start; empty means that it started
  // and the callback will follow.
  ASSERT_FALSE(client.DownloadStringAsync(http.url("/hello"), [&](const engine::WebCompletion& c) { p.set_value(c); }));
  auto c = Await(f);
  EXPECT_EQ(c.error, "");
  EXPECT_EQ(c.text, "hello world");
  EXPECT_EQ(c.status, 200);

  engine::WebClient fileClient;
  std::promise<engine::WebCompletion> p2;
  auto f2 = p2.get_future();
  const std::string path = (dir / "big.bin").string();
  ASSERT_FALSE(fileClient.DownloadFileAsync(http.url("/big"), path, [&](const engine::WebCompletion& c) { p2.set_value(c); }));
  auto c2 = Await(f2);
  EXPECT_EQ(c2.error, "");
  EXPECT_EQ(fs::file_size(path), 200000u);
}

TEST_F(WebTest, FailuresComeBackAsDescriptions) {
  struct Case {
    std::string url;
    std::string expectedPart;
  };
  // A 404 is an answer from the server and the second case never gets a connection, yet both
  // arrive as error text in the completion, not as the return value of the start call.
  const std::vector<Case> cases = {
      {http.url("/missing"), "404"},
      {"http://127.0.0.1:" + std::to_string(RefusingPort()) + "/x", "Couldn't connect to server"},
  };
  for (const auto& test : cases) {
    engine::WebClient client;
    std::promise<engine::WebCompletion> p;
    auto f = p.get_future();
    ASSERT_FALSE(client.DownloadStringAsync(test.url, [&](const engine::WebCompletion& c) { p.set_value(c); }));
    auto c = Await(f);
    EXPECT_NE(c.error.find(test.expectedPart), std::string::npos) << c.error;
    // A failure is kept apart from a cancellation, although both carry an error text.
    EXPECT_FALSE(c.cancelled);
  }
}

TEST_F(WebTest, AFailedFileDownloadLeavesNoFile) {
  engine::WebClient client;
  std::promise<engine::WebCompletion> p;
  auto f = p.get_future();
  const std::string path = (dir / "missing.bin").string();
  ASSERT_FALSE(client.DownloadFileAsync(http.url("/missing"), path, [&](const engine::WebCompletion& c) { p.set_value(c); }));
  EXPECT_FALSE(Await(f).error.empty());
  // The response body of a failed request must not be left behind under the requested name.
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(WebTest, BadUrlsFailToStart) {
  // Text without a scheme, two schemes other than HTTP, a URL without a host, and an empty one.
  // Each is refused by the call itself: the error is returned, the callback stays silent and the
  // client is free again.
  for (const std::string url : {"not a url", "ftp://127.0.0.1/file", "http://", "file:///etc/passwd", ""}) {
    engine::WebClient client;
    bool called = false;
    auto error = client.DownloadStringAsync(url, [&](const engine::WebCompletion&) { called = true; });
    ASSERT_TRUE(error.has_value()) << url;
    EXPECT_FALSE(error->empty());
    EXPECT_FALSE(called);
    EXPECT_FALSE(client.IsBusy());
  }
}

TEST_F(WebTest, CancelEndsAHangingDownload) {
  SilentListener silent;
  engine::WebClient client;
  std::promise<engine::WebCompletion> p;
  auto f = p.get_future();
  ASSERT_FALSE(client.DownloadStringAsync(silent.url("/never"), [&](const engine::WebCompletion& c) { p.set_value(c); }));
  EXPECT_TRUE(client.IsBusy());
  // Cancelling does not drop the completion: the callback still comes, marked as cancelled and
  // with an error text.
  client.CancelAsync();
  auto c = Await(f);
  EXPECT_TRUE(c.cancelled);
  EXPECT_FALSE(c.error.empty());
}

TEST_F(WebTest, ADestroyedClientIsNeverCalledBack) {
  SilentListener silent;
  std::atomic<bool> called{false};
  {
    // Leaving the block destroys the client in the middle of its transfer, which must both cancel
    // it and silence its callback.
    engine::WebClient client;
    ASSERT_FALSE(client.DownloadStringAsync(silent.url("/never"), [&](const engine::WebCompletion&) { called = true; }));
  }
  // A later transfer completing proves the web thread has processed the cancellation.
  engine::WebClient other;
  std::promise<engine::WebCompletion> p;
  auto f = p.get_future();
  ASSERT_FALSE(other.DownloadStringAsync(http.url("/hello"), [&](const engine::WebCompletion& c) { p.set_value(c); }));
  Await(f);
  EXPECT_FALSE(called.load());
}

TEST_F(WebTest, BodiesAboveTheLimitFail) {
  engine::WebClient client;
  // The body is 200000 bytes, so the limit of 1000 is passed during the transfer and turns it into
  // an error.
  client.SetMaxBytes(1000);
  std::promise<engine::WebCompletion> p;
  auto f = p.get_future();
  ASSERT_FALSE(client.DownloadStringAsync(http.url("/big"), [&](const engine::WebCompletion& c) { p.set_value(c); }));
  EXPECT_NE(Await(f).error.find("limit"), std::string::npos);
}

TEST_F(WebTest, SimpleRequestReportsProgressAndBody) {
  auto request = engine::WebRequest::Get(http.url("/big"));
  // Polls for about 20 s at the least before giving up; the assertion below then fails instead of
  // the test hanging.
  for (int i = 0; i < 20000 && !request->isDone(); ++i) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "");
  EXPECT_FLOAT_EQ(request->progress(), 1.0f);
  EXPECT_EQ(request->bytes().size(), 200000u);
  EXPECT_EQ(request->responseCode(), 200);

  // A bad URL still gives a request object, already done and carrying its error, so callers need
  // no null check.
  auto bad = engine::WebRequest::Get("::bad::");
  EXPECT_TRUE(bad->isDone());
  EXPECT_FALSE(bad->error().empty());
  EXPECT_FLOAT_EQ(bad->progress(), 0.0f);

  auto missing = engine::WebRequest::Get(http.url("/missing"));
  for (int i = 0; i < 20000 && !missing->isDone(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_NE(missing->error().find("404"), std::string::npos);
  // On an error status the server's body is not offered as data.
  EXPECT_TRUE(missing->bytes().empty());
}

TEST_F(WebTest, SimpleRequestStaysAtZeroWhileTheServerSaysNothing) {
  auto request = engine::WebRequest::Get(http.url("/slow"));
  // Long enough for the request to reach the waiting handler; progress must stay at 0 while no
  // answer has come.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(request->isDone());
  EXPECT_FLOAT_EQ(request->progress(), 0.0f);
  // Aborting ends the request as done with an error, so a loop polling isDone finishes.
  request->Abort();
  for (int i = 0; i < 20000 && !request->isDone(); ++i) std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(request->isDone());
  EXPECT_FALSE(request->error().empty());
}

TEST_F(WebTest, BlockingRequestSendsMethodHeadersAndBody) {
  auto request = engine::HttpRequest::Create(http.url("/echo"));
  ASSERT_TRUE(request);
  request->method = "POST";
  request->headers.push_back({"X-Test", "yes"});
  request->contentType = "text/plain";
  request->body = "payload";
  // On a pool thread, as the client uses it.
  std::promise<engine::HttpResult> p;
  auto f = p.get_future();
  // GetResponse blocks the thread that calls it. The lambda refers to request and p, so both have
  // to outlive the work item.
  ASSERT_TRUE(engine::ThreadPool::QueueUserWorkItem([&] { p.set_value(request->GetResponse()); }));
  ASSERT_EQ(f.wait_for(20s), std::future_status::ready);
  auto r = f.get();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.response.status, 200);
  EXPECT_EQ(r.response.body, "POST:payload");
  bool seen = false;
  // Only the pair of name and value counts; the server adds headers of its own.
  for (auto& [k, v] : r.response.headers) seen |= (k == "X-Seen" && v == "yes");
  EXPECT_TRUE(seen);
}

TEST_F(WebTest, BlockingRequestTimesOutAndRefusesOtherSchemes) {
  SilentListener silent;
  auto request = engine::HttpRequest::Create(silent.url("/"));
  ASSERT_TRUE(request);
  // The listener never answers, so only this limit ends the call, and the error has to name the
  // timeout.
  request->timeoutMs = 300;
  auto r = request->GetResponse();
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("Timeout"), std::string::npos) << r.error;

  std::string why;
  // Unsupported schemes are refused when the request is created, with a null result. The reason is
  // optional: the last call passes no string for it.
  EXPECT_EQ(engine::HttpRequest::Create("ftp://127.0.0.1/x", &why), nullptr);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(engine::HttpRequest::Create("mailto:someone@example.com"), nullptr);
}

TEST_F(WebTest, BlanksInAUrlTravelEscaped) {
  std::string seenTarget;
  // This test needs a handler of its own, so the fixture's server is stopped early. TearDown stops
  // it a second time.
  http.Stop();
  LoopbackHttp echo;
  echo.server.Get("/q", [&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_param_value("a"), "text/plain");
  });
  echo.Start();
  // The blank is left raw in the URL. The server must decode a to "x y", which also shows that the
  // & still separates the parameters and was not escaped with it.
  auto request = engine::HttpRequest::Create(echo.url("/q?a=x y&b=1"));
  ASSERT_TRUE(request);
  auto r = request->GetResponse();
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.response.body, "x y");
}

TEST_F(WebTest, ACancelledFileDownloadDoesNotRemoveTheNextOnesFile) {
  SilentListener silent;
  const std::string path = (dir / "same.tmp").string();
  // Whether the first client's clean-up runs before or after the second download starts depends on
  // thread timing, so the sequence is repeated to meet different orders.
  for (int round = 0; round < 20; ++round) {
    {
      engine::WebClient first;
      ASSERT_FALSE(first.DownloadFileAsync(silent.url("/never"), path, [](const engine::WebCompletion&) {}));
    }  // released: cancelled on the web thread
    // This client writes to the same path while the cancellation may still be pending. If the
    // cancelled transfer removed the file by name at a late moment, the finished download would
    // vanish.
    engine::WebClient second;
    std::promise<engine::WebCompletion> p;
    auto f = p.get_future();
    ASSERT_FALSE(second.DownloadFileAsync(http.url("/hello"), path, [&](const engine::WebCompletion& c) { p.set_value(c); }));
    EXPECT_EQ(Await(f).error, "");
    ASSERT_TRUE(fs::exists(path)) << "round " << round;
    // The length of "hello world", so the file holds the second download in full.
    EXPECT_EQ(fs::file_size(path), 11u);
  }
}
