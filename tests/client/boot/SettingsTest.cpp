/*
 * Checks how a setting gets its value and how it reaches the rest of the client. Load starts from
 * the built-in defaults, puts the JSON file over them and the key=value overrides over that, and
 * reports a mistake as text. Nothing takes effect until Apply copies the values into static state
 * such as BaseDefine, which is why the tests that call Apply finish by applying the defaults
 * again.
 */
#include "client/boot/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BootFixture.h"
#include "client/boot/GameConfig.h"
#include "client/boot/HttpServerApis.h"
#include "client/net/TranslateApi.h"
#include "client/net/UrlMask.h"

using SettingsTest = BootFixture;

TEST_F(SettingsTest, DefaultsAreTheBuiltInValues) {
  Settings s;
  EXPECT_EQ(s.GetStringList("sso.servers").size(), 2u);
  EXPECT_EQ(s.GetStringList("sso.servers")[0], s.GetStringList("sso.servers")[1]);
  EXPECT_NE(s.GetStringList("sso.servers")[0].find(":3389"), std::string::npos);
  EXPECT_NE(s.GetString("game.server").find(":9722"), std::string::npos);
  EXPECT_NE(s.GetString("feed.default_url").find("/grandmoor/mobile/inputGrandmoor.do?pl=0&"), std::string::npos);
  EXPECT_EQ(s.GetInt("bundle.size"), 5);
  // Both limits are in KiB: 15360 is 15 MiB and 10240 is 10 MiB.
  EXPECT_EQ(s.GetInt("download.tip_wifi_kib"), 15360);
  EXPECT_EQ(s.GetInt("download.tip_carrier_kib"), 10240);
  EXPECT_DOUBLE_EQ(s.GetDouble("sso.timeout_seconds"), 15.0);
  EXPECT_EQ(s.GetString("channel"), "ferrow_google");
  EXPECT_FALSE(Settings::Describe().empty());
}

TEST_F(SettingsTest, FileThenOverridesThenApply) {
  // Nested objects and dotted names reach the same keys: "sso" with "servers" inside is
  // sso.servers.
  Write("client.json", R"({"sso": {"servers": ["http://127.0.0.1:4000/sso"]}, "bundle.size": 9,
                           "version": {"release": false}})");
  std::string error;
  // version.release is false in the file and true here, and the override wins; bundle.size has no
  // override and keeps the file's 9. The list value "au_k;tok" is split at the semicolon, so tok
  // gets masked below.
  auto s = Settings::Load(Path("client.json"),
                          {"game.server=127.0.0.1:7000", "sso.timeout_seconds=3", "log.secret_query_keys=au_k;tok",
                           "version.release=true", "platform=other"},
                          &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->GetStringList("sso.servers"), (std::vector<std::string>{"http://127.0.0.1:4000/sso"}));
  EXPECT_EQ(s->GetInt("bundle.size"), 9);
  s->Apply();
  EXPECT_EQ(BaseDefine::SERVER_SSO_COUNT(), 1);
  EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), "http://127.0.0.1:4000/sso");
  EXPECT_EQ(BaseDefine::SERVER_GAME_URL(), "127.0.0.1:7000");
  EXPECT_EQ(BaseDefine::BundleSize(), 9);
  EXPECT_EQ(BaseDefine::PLATFROM_FOLDER(), "webplayer/");
  EXPECT_FLOAT_EQ(HttpServerApis::SSOTimeoutSeconds(), 3.0f);
  EXPECT_EQ(HelpLuaCommon::Network::UrlMask::ForLog("http://h/?tok=1"), "http://h/?tok=***");
  EXPECT_TRUE(Assets::Plugins::GameConfig::ReleseBranch);
  Settings().Apply();  // back to the defaults for the other tests
}

TEST_F(SettingsTest, MistakesAreClearErrors) {
  struct Case {
    std::string file;
    std::vector<std::string> overrides;
    std::string expected;
  };
  // In the file an integer must be a JSON number, so "5" in quotes is refused, whereas an override
  // is always text and is parsed. Each case checks just the part of the message that names the
  // mistake.
  const std::vector<Case> cases = {
      {R"({"sso.servrs": []})", {}, "unknown setting \"sso.servrs\""},
      {R"({"bundle.size": "5"})", {}, "must be an integer"},
      {R"({"sso.servers": []})", {}, "at least one"},
      {R"([1])", {}, "not a JSON object"},
      {R"({"a":)", {}, "not a JSON object"},
      {"{}", {"bundle.size=five"}, "must be an integer"},
      {"{}", {"nokey"}, "not key=value"},
      {"{}", {"version.release=maybe"}, "true or false"},
      {"{}", {"platform=windows"}, "android, ios or other"},
  };
  for (const auto& c : cases) {
    Write("bad.json", c.file);
    std::string error;
    EXPECT_FALSE(Settings::Load(Path("bad.json"), c.overrides, &error)) << c.file;
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(Settings::Load(Path("missing.json"), {}, &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST_F(SettingsTest, OtherSubsystemsMayRegisterKeys) {
  EXPECT_TRUE(Settings::Register("test.advert_id", "abc", "an advert id"));
  // A key can be registered once; the second attempt is refused, even with another default.
  EXPECT_FALSE(Settings::Register("test.advert_id", "x", "again"));
  std::string error;
  auto s = Settings::Load("", {"test.advert_id=xyz"}, &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->GetString("test.advert_id"), "xyz");
}

TEST_F(SettingsTest, ApplyingDoesNotRunTheStartUpOfTheStore) {
  Settings s;
  ASSERT_TRUE(s.Override("bundle.size=7", nullptr));
  s.Apply();
  // These two checks must come before BundleSize(): reading that value is the first use, which
  // runs the start-up and stores the role.
  EXPECT_FALSE(engine::Preferences::HasKey("Role"));
  EXPECT_FALSE(std::filesystem::exists(Path("playericons")));
  EXPECT_EQ(BaseDefine::BundleSize(), 7);  // first use: the start-up runs with the applied value
  EXPECT_TRUE(engine::Preferences::HasKey("Role"));
  Settings().Apply();
}
