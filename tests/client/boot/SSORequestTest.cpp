/*
 * Follows the start-up request from its query string to the outcome the client acts on, together
 * with the JSON record, the Base64 text and the browser address check it relies on. The fixture
 * stores a role and a device id before a URL is built; tests that change a stored value save it
 * and call Restart() before building the next URL. Requests go to small test servers, and they
 * progress only while the world is stepped, either awaited in a coroutine on Host or polled
 * through keepWaiting.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "BootFixture.h"
#include "tests/support/TestServers.h"
#include "tests/support/VirtualTime.h"
#include "client/boot/Base64.h"
#include "client/boot/GameConfig.h"
#include "client/boot/GameStartJsonObject.h"
#include "client/boot/HttpServerApis.h"
#include "client/util/Logger.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"

namespace {

// Adds nothing to the behaviour; it exists because a coroutine has to be started on a component.
struct Host : engine::Behaviour {};

class SSORequestTest : public BootFixture {
 protected:
  void SetUp() override {
    BootFixture::SetUp();
    BaseDefine::SetPlatform(RuntimePlatform::Android);
    // Both entries are equal, so the expected URLs hold whichever of them is picked.
    BaseDefine::SetSSOServers({"http://sso:3389/", "http://sso:3389/"});
    // The role was drawn in an earlier run.
    engine::Preferences::SetInt("Role", 2);
    engine::Preferences::SetString("DeviceId", "dev-1");
    engine::Preferences::Save();
    world.MakeCurrent();
  }
  engine::World world;
  Host* host = world.CreateGameObject("boot")->AddComponent<Host>();
};

}  // namespace

TEST_F(SSORequestTest, TheUrlHoldsExactlyTheStartUpKeysInOrder) {
  // Read at run time because the identifier belongs to the device the test runs on.
  const std::string dev2 = engine::Device::UniqueIdentifier();
  EXPECT_EQ(HttpServerApis::SSOGetServerList(BaseDefine::GetAuthKey(), "1.0.2", "ferrow_google", false),
            "http://sso:3389/?au_k=&v=1.0.2&ch=ferrow_google&dev_id=dev-1&dev_id2=" + dev2 + "&bd_t=1");
}

TEST_F(SSORequestTest, EdgeCasesOfTheUrl) {
  const std::string dev2 = engine::Device::UniqueIdentifier();
  struct Case {
    std::optional<std::string> auth, version, channel;
    bool ipv6;
    std::string expected;
  };
  // A missing value drops its key, so with three of them dev_id follows the "?" directly, while an
  // empty value keeps the key as in "au_k=". Values go in unescaped: "1.0 beta&x" keeps its blank
  // and its "&". The ipv6 key appears only when the flag is true.
  const std::vector<Case> cases = {
      {"k1", "1.0 beta&x", "ferrow_google", true,
       "http://sso:3389/?au_k=k1&v=1.0 beta&x&ch=ferrow_google&dev_id=dev-1&dev_id2=" + dev2 + "&bd_t=1&ipv6=1"},
      {std::nullopt, std::nullopt, std::nullopt, false, "http://sso:3389/?dev_id=dev-1&dev_id2=" + dev2 + "&bd_t=1"},
      {"", "", "", false, "http://sso:3389/?au_k=&v=&ch=&dev_id=dev-1&dev_id2=" + dev2 + "&bd_t=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(HttpServerApis::SSOGetServerList(c.auth, c.version, c.channel, c.ipv6), c.expected);

  // A device id with "&" and a blank goes in as it is.
  engine::Preferences::SetString("DeviceId", "a&b c");
  engine::Preferences::Save();
  Restart();
  EXPECT_EQ(HttpServerApis::SSOGetServerList("", "1.0.2", "ch", false),
            "http://sso:3389/?au_k=&v=1.0.2&ch=ch&dev_id=a&b c&dev_id2=" + dev2 + "&bd_t=1");
}

TEST_F(SSORequestTest, TheRoleTravelsOnlyInTheRunThatDrewIt) {
  // Without a stored role the next run draws one.
  engine::Preferences::DeleteKey("Role");
  engine::Preferences::Save();
  Restart();
  const std::string url = HttpServerApis::SSOGetServerList("", "1.0.2", "ch", false);
  // Read back after the URL is built, when the draw has taken place, since the test cannot know
  // the number beforehand.
  const std::string role = std::to_string(engine::Preferences::GetInt("Role", 0));
  EXPECT_NE(url.find("&rl_in=" + role + "&bd_t=1"), std::string::npos) << url;
  engine::Preferences::Save();
  // This run finds the saved role and draws nothing, so rl_in must be gone from the URL.
  Restart();
  EXPECT_EQ(HttpServerApis::SSOGetServerList("", "1.0.2", "ch", false).find("rl_in"), std::string::npos);
}

TEST_F(SSORequestTest, TheServerSeesTheQueryAsBuilt) {
  LoopbackHttp http;
  std::mutex m;
  std::string target, deviceSeen;
  http.server.Get("/sso", [&](const httplib::Request& req, httplib::Response& res) {
    // The handler runs on a server thread, so the strings it shares with the test are guarded by
    // the mutex here and at the checks below.
    std::lock_guard lock(m);
    target = req.target;
    deviceSeen = req.get_param_value("dev_id");
    res.set_content(R"({"succ":true,"bd_url":"http://127.0.0.1/cdn/","c_bundle":1,"mf_d":"aGVsbG8="})", "application/json");
  });
  http.Start();
  BaseDefine::SetSSOServers({http.url("/sso")});
  // The blank is the point of this id: the URL holds "dev 1", the request line carries "dev%201"
  // and the server decodes it to "dev 1" again.
  engine::Preferences::SetString("DeviceId", "dev 1");
  engine::Preferences::Save();
  Restart();
  const std::string url = HttpServerApis::SSOGetServerList("", "1.0.2", "ferrow_google", false);
  auto request = HttpServerApis::CreateSSORequest(url);
  bool finished = false;
  auto routine = [&]() -> engine::Routine {
    co_await request;
    finished = true;
  };
  host->StartCoroutine(routine());
  ASSERT_TRUE(StepUntil(world, [&] { return finished; }, 3, 0.001));
  ASSERT_FALSE(request->error.has_value()) << *request->error;
  {
    std::lock_guard lock(m);
    // Cut before dev_id2, whose value depends on the device.
    EXPECT_EQ(target.substr(0, target.find("&dev_id2")), "/sso?au_k=&v=1.0.2&ch=ferrow_google&dev_id=dev%201");
    EXPECT_EQ(deviceSeen, "dev 1");
  }
  auto answer = GameStartJsonObject::FromJson(request->DownloadString());
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->succ);
  EXPECT_EQ(answer->c_bundle, 1);
  // mf_d travels as Base64 inside the JSON, and "aGVsbG8=" decodes to "hello".
  auto manifest = Base64::Decode(*answer->mf_d);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(std::string(manifest->begin(), manifest->end()), "hello");
}

TEST_F(SSORequestTest, ASilentServerEndsTheRequestAfterFifteenSecondsOfFrames) {
  SilentListener silent;
  BaseDefine::SetSSOServers({silent.url("/sso")});
  Restart();
  auto request = HttpServerApis::CreateSSORequest(HttpServerApis::SSOGetServerList("", "1.0.2", "ch", false));
  bool finished = false;
  double at = 0;
  auto routine = [&]() -> engine::Routine {
    co_await request;
    finished = true;
    at = world.time().time;
  };
  host->StartCoroutine(routine());
  int frames = 0;
  // The cap of 1000 frames, 100 s of world time, keeps a request that never ends from hanging the
  // test.
  while (!finished && frames < 1000) {
    world.Step(0.1);
    ++frames;
  }
  ASSERT_TRUE(finished);
  // Frames are 0.1 s long, so 150 of them reach 15.0 and the next one 15.1. The upper bound allows
  // for that one frame but not for a second.
  EXPECT_GT(at, 15.0);
  EXPECT_LT(at, 15.15);
  ASSERT_TRUE(request->error.has_value());
  EXPECT_EQ(*request->error, "timeout");
  EXPECT_FLOAT_EQ(request->process, 0.0f);
}

TEST_F(SSORequestTest, LoggedUrlsMaskTheAccountKey) {
  std::vector<std::string> lines;
  // Listens across both building the URL and creating the request, so a line logged by either is
  // checked.
  int id = Logger::AddListener([&](LogLevel, std::string_view t) { lines.emplace_back(t); });
  const std::string url = HttpServerApis::SSOGetServerList("secret-key", "1.0.2", "ch", false);
  auto request = HttpServerApis::CreateSSORequest(url);
  Logger::RemoveListener(id);
  for (const auto& line : lines) EXPECT_EQ(line.find("secret-key"), std::string::npos) << line;
  EXPECT_EQ(HttpServerApis::ForLog(url).find("secret-key"), std::string::npos);
  // Only the value is replaced; the key and the parameters after it stay readable.
  EXPECT_NE(HttpServerApis::ForLog(url).find("au_k=***&v=1.0.2"), std::string::npos);
}

TEST_F(SSORequestTest, EachAnswerComesToOneOutcome) {
  struct Case {
    std::string path;
    SSOAnswer::Outcome outcome;
    int err;
  };
  LoopbackHttp http;
  auto answer = [&](const std::string& path, int status, std::string body) {
    // Status and body are captured by value because the handler runs long after this call has
    // returned.
    http.server.Get(path, [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
  };
  answer("/ok", 200, R"({"succ":true,"bd_url":"http://127.0.0.1/cdn/"})");
  answer("/closed", 200, R"({"succ":false,"err":214,"err_t":0})");
  answer("/empty", 200, "{}");
  answer("/html", 200, "<html>busy</html>");
  answer("/badtype", 200, R"({"succ":true,"c_bundle":"1"})");
  answer("/down", 503, "{}");
  http.Start();
  // "{}" with status 200 is a readable record whose succ defaults to false, hence Refused with err
  // 0. The same body with status 503 is Failed, as are text that is not JSON and a string where
  // c_bundle needs a number.
  const std::vector<Case> cases = {
      {"/ok", SSOAnswer::Outcome::Accepted, 0},   {"/closed", SSOAnswer::Outcome::Refused, 214},
      {"/empty", SSOAnswer::Outcome::Refused, 0}, {"/html", SSOAnswer::Outcome::Failed, 0},
      {"/badtype", SSOAnswer::Outcome::Failed, 0}, {"/down", SSOAnswer::Outcome::Failed, 0},
  };
  for (const auto& c : cases) {
    auto request = HttpServerApis::CreateSSORequest(http.url(c.path));
    StepUntil(world, [&] { return !request->keepWaiting(); }, 3, 0.001);
    const SSOAnswer a = HttpServerApis::ReadAnswer(*request);
    EXPECT_EQ(a.outcome, c.outcome) << c.path << " " << a.failure;
    // A failed answer carries a reason; the other outcomes carry a record, in which auto_gc is
    // true because none of these bodies sets it.
    if (c.outcome == SSOAnswer::Outcome::Failed) {
      EXPECT_FALSE(a.failure.empty());
    } else {
      ASSERT_TRUE(a.record);
      EXPECT_EQ(a.record->err, c.err);
      EXPECT_TRUE(a.record->auto_gc);
    }
  }
}

TEST(GameStartJsonObject, ReadsKeysByNameAndKeepsDefaults) {
  auto empty = GameStartJsonObject::FromJson("{}");
  ASSERT_TRUE(empty);
  EXPECT_FALSE(empty->succ);
  EXPECT_EQ(empty->err, 0);
  EXPECT_TRUE(empty->auto_gc);
  EXPECT_FALSE(empty->bd_url.has_value());

  // The uid is 2^53 + 1, which a double cannot hold, so it must be read as a 64-bit integer.
  // Unknown keys are skipped, and a null string counts as absent.
  auto full = GameStartJsonObject::FromJson(R"({"succ":false,"err":214,"err_t":45,"c_d_url":"http://x/app",
      "uid":9007199254740993,"auto_gc":false,"unknown":[1,2],"ext0":"e","down_icon":null,"sid":3})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->err, 214);
  EXPECT_EQ(full->err_t, 45);
  EXPECT_EQ(*full->c_d_url, "http://x/app");
  EXPECT_EQ(full->uid, 9007199254740993LL);
  EXPECT_FALSE(full->auto_gc);
  EXPECT_EQ(*full->ext0, "e");
  EXPECT_FALSE(full->down_icon.has_value());
  EXPECT_EQ(full->sid, 3);
}

TEST(GameStartJsonObject, AnswersThatCannotBeReadAsTheRecord) {
  // Types are not converted: "214" is no integer and 1 is no bool. 3000000000 is above the 32-bit
  // limit of 2147483647, 1.5 has a fraction, and the last text lacks its closing brace.
  for (const std::string text : {"", "not json", "[1,2]", "\"text\"", R"({"succ":"true"})", R"({"err":"214"})",
                                 R"({"err":3000000000})", R"({"err":1.5})", R"({"bd_url":5})", R"({"auto_gc":1})",
                                 R"({"succ":true)"}) {
    std::string why;
    EXPECT_FALSE(GameStartJsonObject::FromJson(text, &why).has_value()) << text;
    EXPECT_FALSE(why.empty());
  }
}

TEST(Base64, RoundTripsAndRefusesBadText) {
  // The length 4 is given because the literal starts with a zero byte, which would otherwise end
  // the string at once.
  const std::string data = std::string("\x00\x01\xfe\xff", 4) + "packed list";
  // Prefixes of 0 to 15 bytes cover the three padding cases: none, one "=" and two.
  for (size_t n = 0; n <= data.size(); ++n) {
    auto decoded = Base64::Decode(Base64::Encode(data.substr(0, n)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), data.substr(0, n));
  }
  EXPECT_EQ(Base64::Encode("hello"), "aGVsbG8=");
  // In turn: missing padding, a character outside the alphabet, too little data before the
  // padding, data after padding, and leading padding.
  for (const std::string bad : {"aGVsbG8", "aGV*bG8=", "a===", "aG=s", "=AAA"}) EXPECT_FALSE(Base64::Decode(bad)) << bad;
  // A line break inside the text is skipped rather than refused.
  EXPECT_TRUE(Base64::Decode("aGVs\nbG8="));
}

TEST(HttpServerApis, OnlyHttpAddressesReachTheBrowser) {
  std::vector<std::string> opened;
  // Takes the place of the browser and records what would be opened. It refers to the local
  // vector, so ResetServices has to remove it before the test returns.
  engine::Device::SetOpenUrlHook([&](const std::string& u) {
    opened.push_back(u);
    return true;
  });
  // Refused are schemes other than http and https, addresses without a host, and addresses with
  // blanks, quotes, line breaks or shell characters such as ";".
  for (const std::string bad : {"javascript:alert(1)", "file:///etc/passwd", "http://a b/", "http://x/;rm -rf ~",
                                "ftp://host/app.apk", "http://", "https://:80/", "\"http://x\"", "http://x/\n"}) {
    EXPECT_FALSE(HttpServerApis::OpenClientDownloadUrl(bad)) << bad;
  }
  EXPECT_TRUE(opened.empty());
  EXPECT_TRUE(HttpServerApis::OpenClientDownloadUrl("https://example.invalid/app?x=1&y=2"));
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/app?x=1&y=2"}));
  engine::Device::ResetServices();
}
