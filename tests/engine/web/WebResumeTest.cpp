// A file download that continues the bytes a file already holds: a Range request guarded by
// If-Range, a 206 continuing the file, a 200 (changed file, or a server without ranges) replacing
// it, an answer for another range refused before a byte is written, and a failed download keeping
// what it received.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>

#include "engine/web/WebClient.h"
#include "tests/support/TestFolder.h"
#include "tests/support/TestServers.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Pattern(size_t size, char seed) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + (i * 7) % 61);
  return text;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Seen {
  std::string range;
  std::string ifRange;
  std::string acceptEncoding;
};

class WebResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "/file": ranges honoured while If-Range (when sent) names the current version.
    http.server.Get("/file", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      seen.push_back({req.get_header_value("Range"), req.get_header_value("If-Range"),
                      req.get_header_value("Accept-Encoding")});
      res.set_header("ETag", etag);
      res.set_header("Last-Modified", "Wed, 30 Dec 2026 05:00:00 GMT");
      if (req.has_header("If-Range") && req.get_header_value("If-Range") != etag)
        const_cast<httplib::Request&>(req).ranges.clear();  // the library would cut the body regardless
      if (!req.ranges.empty()) res.status = 206;
      res.set_content(content, "application/octet-stream");
    });
    // "/plain": a server that knows nothing of ranges.
    http.server.Get("/plain", [this](const httplib::Request& req, httplib::Response& res) {
      const_cast<httplib::Request&>(req).ranges.clear();
      std::lock_guard lock(mutex);
      res.set_content(content, "application/octet-stream");
    });
    // "/wrong": a 206 for a range that starts elsewhere.
    http.server.Get("/wrong", [this](const httplib::Request& req, httplib::Response& res) {
      const_cast<httplib::Request&>(req).ranges.clear();
      std::lock_guard lock(mutex);
      res.status = 206;
      res.set_header("ETag", etag);
      res.set_header("Content-Range", "bytes 0-9/" + std::to_string(content.size()));
      res.set_content(content.substr(0, 10), "application/octet-stream");
    });
    // "/cut": the connection closes after the first half of what is asked for.
    http.server.Get("/cut", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      auto body = std::make_shared<std::string>(content);
      res.set_header("ETag", etag);
      res.set_content_provider(body->size(), "application/octet-stream",
                               [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                 sink.write(body->data() + offset, std::min<size_t>(length, body->size() / 2));
                                 return false;
                               });
    });
    http.server.Get("/busy", [](const httplib::Request&, httplib::Response& res) { res.status = 503; });
    http.Start();
  }

  struct Outcome {
    engine::WebCompletion completion;
    std::vector<engine::WebResponseStart> starts;
  };

  Outcome Fetch(const std::string& target, engine::WebResume resume, bool accept = true) {
    Outcome out;
    std::promise<engine::WebCompletion> done;
    auto future = done.get_future();
    engine::WebClient client;
    std::mutex startsMutex;
    auto error = client.DownloadFileAsync(
        http.url(target), path, [&](const engine::WebCompletion& c) { done.set_value(c); }, resume,
        [&](const engine::WebResponseStart& start) {
          std::lock_guard lock(startsMutex);
          out.starts.push_back(start);
          return accept;
        });
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(future.wait_for(20s), std::future_status::ready);
    out.completion = future.get();
    return out;
  }

  // The download ended with the whole content in the file, after one answer of `status` whose
  // body went at `offset`.
  void ExpectWholeFile(const Outcome& out, long status, uint64_t offset) {
    EXPECT_EQ(out.completion.error, "");
    EXPECT_EQ(out.completion.kept, offset);
    EXPECT_EQ(ReadAll(path), content);
    ASSERT_EQ(out.starts.size(), 1u);
    EXPECT_EQ(out.starts[0].status, status);
    EXPECT_EQ(out.starts[0].offset, offset);
  }

  LoopbackHttp http;
  TestFolder dir{"webresume"};
  std::string path = (dir / "partial").string();
  std::mutex mutex;
  std::string content = Pattern(300000, 'a');
  std::string etag = "\"v1\"";
  std::vector<Seen> seen;
};

}  // namespace

TEST_F(WebResumeTest, AFreshDownloadTellsItsValidatorAndLengthAndAsksForNoEncoding) {
  const Outcome out = Fetch("/file", {});
  EXPECT_EQ(out.completion.error, "");
  EXPECT_EQ(ReadAll(path), content);
  ASSERT_EQ(out.starts.size(), 1u);
  EXPECT_EQ(out.starts[0].status, 200);
  EXPECT_EQ(out.starts[0].offset, 0u);
  EXPECT_EQ(out.starts[0].total, content.size());
  EXPECT_EQ(out.starts[0].etag, etag);
  EXPECT_EQ(out.starts[0].lastModified, "Wed, 30 Dec 2026 05:00:00 GMT");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].range, "");
  EXPECT_EQ(seen[0].acceptEncoding, "");
}

TEST_F(WebResumeTest, KeptBytesOfTheSameVersionAreContinuedWithARangeRequest) {
  WriteAll(path, content.substr(0, 120000));
  const Outcome out = Fetch("/file", {120000, etag});
  ExpectWholeFile(out, 206, 120000);
  EXPECT_EQ(out.starts[0].total, content.size());
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].range, "bytes=120000-");
  EXPECT_EQ(seen[0].ifRange, etag);
}

// Bytes of two versions are never joined: a changed file comes whole and replaces the old bytes,
// and so does the whole answer of a server without ranges.
TEST_F(WebResumeTest, AWholeAnswerReplacesTheKeptBytes) {
  for (const std::string target : {"/file", "/plain"}) {
    SCOPED_TRACE(target);
    WriteAll(path, Pattern(120000, 'A'));  // another version's first bytes
    ExpectWholeFile(Fetch(target, {120000, "\"v0\""}), 200, 0);
  }
}

TEST_F(WebResumeTest, AnAnswerForAnotherRangeIsRefusedBeforeAByteIsWritten) {
  const std::string kept = content.substr(0, 120000);
  WriteAll(path, kept);
  const Outcome out = Fetch("/wrong", {120000, etag});
  EXPECT_NE(out.completion.error.find("another range"), std::string::npos) << out.completion.error;
  EXPECT_TRUE(out.starts.empty());
  EXPECT_EQ(ReadAll(path), kept);
}

TEST_F(WebResumeTest, AFailedDownloadKeepsWhatItReceivedAndAnErrorStatusKeepsTheFile) {
  const Outcome cut = Fetch("/cut", {});
  EXPECT_FALSE(cut.completion.error.empty());
  EXPECT_EQ(ReadAll(path), content.substr(0, content.size() / 2));

  const std::string kept = ReadAll(path);
  const Outcome busy = Fetch("/busy", {kept.size(), etag});
  EXPECT_NE(busy.completion.error.find("503"), std::string::npos) << busy.completion.error;
  EXPECT_EQ(busy.completion.status, 503);
  EXPECT_EQ(ReadAll(path), kept);

  const Outcome rest = Fetch("/file", {kept.size(), etag});
  EXPECT_EQ(rest.completion.error, "");
  EXPECT_EQ(ReadAll(path), content);
}

TEST_F(WebResumeTest, AnOwnerThatRefusesTheAnswerStopsTheDownload) {
  const Outcome out = Fetch("/file", {}, false);
  EXPECT_NE(out.completion.error.find("refused"), std::string::npos) << out.completion.error;
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(WebResumeTest, AValidatorThatIsNoHeaderTextFailsToStart) {
  engine::WebClient client;
  auto error = client.DownloadFileAsync(http.url("/file"), path, [](const engine::WebCompletion&) {},
                                        {10, "\"a\"\r\nX-Injected: 1"}, nullptr);
  ASSERT_TRUE(error.has_value());
  EXPECT_FALSE(client.IsBusy());
}
