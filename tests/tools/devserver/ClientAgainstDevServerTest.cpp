// The client's sign-on and content requests against the devserver, in process.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "BuildFolder.h"
#include "client/boot/Base64.h"
#include "client/boot/BaseDefine.h"
#include "client/boot/HttpServerApis.h"
#include "client/net/WebClientTimer.h"
#include "engine/core/World.h"
#include "tools/devserver/DevServer.h"
#include "tools/devserver/LzmaAlone.h"
#include "tests/support/TestFolder.h"
#include "tests/support/VirtualTime.h"

using HelpLuaCommon::Network::WebClientTimer;

namespace {

// Each test gets its own world and build folder. The servers are locals of the test bodies, so
// they are gone before the folder they serve is removed.
class ClientAgainstDevServer : public ::testing::Test {
 protected:
  void SetUp() override { world.MakeCurrent(); }

  // Overwrites any contentDir given by the caller and drops the log lines. Start returns an
  // optional error, so a false value means the server is up.
  std::unique_ptr<devserver::DevServer> Serve(devserver::Options options) {
    options.contentDir = build.path();
    auto server = std::make_unique<devserver::DevServer>(options);
    server->SetLogSink([](const std::string&) {});
    EXPECT_FALSE(server->Start());
    return server;
  }
  // Polls with small frames, each after the transfer in flight has moved, until it ends.
  void Finish(WebClientTimer& request) {
    // keepWaiting is both the end condition and the poll that moves the request on, so the request
    // advances only while something keeps asking.
    StepUntil(world, [&] { return !request.keepWaiting(); }, 5, 0.001);
  }

  engine::World world;
  BuildFolder build;
};

}  // namespace

TEST_F(ClientAgainstDevServer, SignOnThenFetchABundle) {
  auto server = Serve({});
  auto request = HttpServerApis::CreateSSORequest(server->SsoUrl() + "?au_k=&v=1.0.2");
  Finish(*request);
  const SSOAnswer answer = HttpServerApis::ReadAnswer(*request);
  // The record is dereferenced from here on, so the test has to stop unless the answer was
  // accepted.
  ASSERT_EQ(answer.outcome, SSOAnswer::Outcome::Accepted) << answer.failure;
  EXPECT_EQ(answer.record->c_bundle, 1);
  // mf_d is the server list packed and then put into base64, so it is undone in the opposite
  // order.
  auto packed = Base64::Decode(*answer.record->mf_d);
  ASSERT_TRUE(packed);
  EXPECT_EQ(*devserver::LzmaAlone::Unpack(std::string(packed->begin(), packed->end())), build.serverList);

  BaseDefine::SetPlatform(RuntimePlatform::Android);
  // bd_url ends in /cdn/ and the platform set above supplies the android/ part, which together
  // give the address checked below.
  BaseDefine::SetCDNPath(answer.record->bd_url);
  const std::string url = BaseDefine::SERVER_CDN_URL() + "ui";
  EXPECT_EQ(url, server->BaseUrl() + "/cdn/android/ui");
  const TestFolder dir("cad");
  const auto file = dir / "ui_raw";
  WebClientTimer download(url, file.string(), 90.0f);
  Finish(download);
  ASSERT_FALSE(download.error) << *download.error;
  // The downloader stores the bytes as served, still packed, so the test unpacks them itself.
  std::ifstream in(file, std::ios::binary);
  std::ostringstream body;
  body << in.rdbuf();
  EXPECT_EQ(*devserver::LzmaAlone::Unpack(body.str()), build.bundle);
  // Platform and CDN path are static state and would otherwise carry over into later tests in the
  // same process.
  BaseDefine::ResetForTests();
}

TEST_F(ClientAgainstDevServer, SignOnFaultsAreFailedAttempts) {
  std::vector<devserver::SsoOptions> faults(3);
  faults[0].notJson = true;
  faults[1].closeConnection = true;
  faults[2].errorCode = 203;  // refused, not failed: the code decides
  for (size_t i = 0; i < faults.size(); ++i) {
    devserver::Options options;
    options.sso = faults[i];
    auto server = Serve(options);
    auto request = HttpServerApis::CreateSSORequest(server->SsoUrl());
    Finish(*request);
    const SSOAnswer answer = HttpServerApis::ReadAnswer(*request);
    // The first two faults leave nothing that can be read as an answer. The third is well-formed
    // JSON with an error code, so its record is filled in and can be checked.
    if (i < 2) {
      EXPECT_EQ(answer.outcome, SSOAnswer::Outcome::Failed) << i;
      EXPECT_FALSE(answer.failure.empty());
    } else {
      EXPECT_EQ(answer.outcome, SSOAnswer::Outcome::Refused);
      EXPECT_EQ(answer.record->err, 203);
    }
  }
}

TEST_F(ClientAgainstDevServer, AHangingSignOnEndsAfterFifteenSecondsOfFrames) {
  devserver::Options options;
  options.sso.hang = true;
  auto server = Serve(options);
  auto request = HttpServerApis::CreateSSORequest(server->SsoUrl());
  int frames = 0;
  // The cap of 1000 frames makes a timeout that never fires fail the count below instead of
  // looping forever. Steps of 0.25 are exact in binary, so 60 of them sum to exactly 15 and
  // rounding cannot shift the result.
  while (request->keepWaiting() && frames < 1000) {
    world.Step(0.25);
    ++frames;
  }
  // Polls add 0 (before the first frame), then 0.25 per frame: above 15 at the 61st.
  EXPECT_EQ(frames, 61);
  const SSOAnswer answer = HttpServerApis::ReadAnswer(*request);
  EXPECT_EQ(answer.outcome, SSOAnswer::Outcome::Failed);
  EXPECT_EQ(answer.failure, "timeout");
  // The client has given up, but the server still holds the unanswered request until it is
  // stopped.
  server->Stop();
}

TEST_F(ClientAgainstDevServer, ContentFaultsReachTheDownloader) {
  devserver::Options options;
  // No match is set, so the very first content request fails, whatever its path, and the next one
  // goes through.
  options.faults.failFirst = 1;
  options.faults.cut = {"manifest2"};
  auto server = Serve(options);
  const TestFolder dir("cad");
  const auto file = dir / "download";
  WebClientTimer first(server->BaseUrl() + "/cdn/android/ui", file.string(), 90.0f);
  Finish(first);
  ASSERT_TRUE(first.error);
  EXPECT_NE(first.error->find("503"), std::string::npos) << *first.error;
  WebClientTimer second(server->BaseUrl() + "/cdn/android/ui", file.string(), 90.0f);
  Finish(second);
  EXPECT_FALSE(second.error);
  // Uses the path where the second download has just left a good file. The check below therefore
  // also shows that a broken transfer leaves neither a partial file nor the earlier one.
  WebClientTimer cut(server->BaseUrl() + "/cdn/android/manifest2", file.string(), 60.0f);
  Finish(cut);
  ASSERT_TRUE(cut.error);
  EXPECT_FALSE(std::filesystem::exists(file));
}
