#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/android/AndroidBridge.h"
#include "engine/android/DesktopDeviceUtils.h"
#include "engine/android/DesktopReader.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/io/Files.h"
#include "engine/io/Paths.h"
#include "tests/engine/android/BridgeFixture.h"
#include "tests/engine/io/TempDir.h"

using namespace engine;
using engine::testing::TempDir;
using nlohmann::json;

namespace {

constexpr const char* kDeviceUtils = "com.olvane.device.DeviceUtils";
constexpr const char* kAds = "com.olvane.thrasko.KestraAdBridge";
constexpr const char* kVk = "roz.uruzudizedi.du.VORuduvo";
constexpr const char* kGooglePlus = "com.rorovoduzer.GooglePlusBridge";
constexpr const char* kReader = "com.rorovoduzer.Reader";

// Collects the answers sent to one receiver object.
struct Inbox : Behaviour {
  // Method name and parsed JSON of the messages, in order of arrival.
  std::vector<std::pair<std::string, json>> got;
  bool OnReceiveMessage(std::string_view method, const std::string& text) override {
    // The text must be valid JSON: parse throws otherwise, and nothing is recorded.
    got.emplace_back(std::string(method), json::parse(text));
    return true;
  }
};

class DesktopClassesTest : public engine::testing::BridgeFixture {
 protected:
  void SetUp() override {
    BridgeFixture::SetUp();
    // The package path is global state, so TearDown puts the default back; otherwise later tests
    // would look into a deleted folder.
    Paths::SetPackagePath(dir / "package");
    Files::CreateDirectories(dir / "package/sub");
  }
  void TearDown() override {
    Paths::ResetToDefaults();
    BridgeFixture::TearDown();
  }
  // The world owns the object and its component; the pointer is good as long as the world keeps
  // them.
  Inbox* AddInbox(const std::string& name) { return world.CreateGameObject(name)->AddComponent<Inbox>(); }
  TempDir dir;
  World world;
};

TEST_F(DesktopClassesTest, DeviceUtilsAnswersFromTheMachine) {
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetDeviceID"), Device::UniqueIdentifier());
  // Two processors are listed, and the first "model name" wins. The value loses the blanks around
  // it: "Test CPU @ 2.00GHz " is answered without its trailing space.
  ASSERT_TRUE(Files::WriteAll(dir / "cpuinfo", "processor\t: 0\nvendor_id\t: X\nmodel name\t: Test CPU @ 2.00GHz \n"
                                               "processor\t: 1\nmodel name\t: Second\n"));
  // The trailing newline, as the kernel's files have it, must not spoil the number.
  ASSERT_TRUE(Files::WriteAll(dir / "maxfreq", "2400000\n"));
  DesktopDeviceUtils::SetCpuInfoPath(dir / "cpuinfo");
  DesktopDeviceUtils::SetMaxCpuFreqPath(dir / "maxfreq");
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCPU"), "Test CPU @ 2.00GHz");
  EXPECT_EQ(AndroidBridge::ExecuteResult<int>(kDeviceUtils, "GetMaxCpuFreq"), 2400000);
}

TEST_F(DesktopClassesTest, DeviceUtilsFallbacks) {
  // There is no "model name" line here, and "Hardware" is not taken in its place, so the CPU reads
  // as empty.
  ASSERT_TRUE(Files::WriteAll(dir / "cpuinfo", "processor\t: 0\nHardware\t: Something\n"));
  ASSERT_TRUE(Files::WriteAll(dir / "badfreq", "fast\n"));
  DesktopDeviceUtils::SetCpuInfoPath(dir / "cpuinfo");
  DesktopDeviceUtils::SetMaxCpuFreqPath(dir / "missing");
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCPU"), "");
  EXPECT_EQ(AndroidBridge::ExecuteResult<int>(kDeviceUtils, "GetMaxCpuFreq"), 0);
  // A file without a number gives the same 0 as a missing one, so callers have one value to test
  // for "unknown".
  DesktopDeviceUtils::SetMaxCpuFreqPath(dir / "badfreq");
  EXPECT_EQ(AndroidBridge::ExecuteResult<int>(kDeviceUtils, "GetMaxCpuFreq"), 0);
  DesktopDeviceUtils::SetCpuInfoPath(dir / "missing");
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCPU"), "");
}

TEST_F(DesktopClassesTest, CountryComesFromTheLocaleWithUsAsFallback) {
  const char* saved = std::getenv("LC_ALL");
  // Copied at once, because setenv may invalidate the pointer that getenv returned. After this,
  // saved only tells whether the variable was set at all.
  std::string keep = saved ? saved : "";
  ::setenv("LC_ALL", "de_AT.UTF-8", 1);
  // The country is the part between the underscore and the dot: "de_AT.UTF-8" gives "AT".
  // "C.UTF-8" below has no such part and falls back to "US".
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCountry"), "AT");
  ::setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetCountry"), "US");
  // An unset variable is not the same as an empty one, so it is removed again rather than set to
  // "".
  if (saved)
    ::setenv("LC_ALL", keep.c_str(), 1);
  else
    ::unsetenv("LC_ALL");
}

TEST_F(DesktopClassesTest, PublisherSdkReadinessIsASetting) {
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetKestraSdkInit"), "y");
  // Takes effect on the next query; the class need not be registered again.
  DesktopDeviceUtils::SetPublisherSdkReady(false);
  EXPECT_EQ(AndroidBridge::ExecuteResult<std::string>(kDeviceUtils, "GetKestraSdkInit"), "n");
}

TEST_F(DesktopClassesTest, AdvertBridgeHasNoVideosAndAnswersFailures) {
  auto* inbox = AddInbox("advertmanager");
  // Attaching makes world.Step deliver the queued messages; tests that do not attach call Pump
  // themselves.
  AndroidBridge::AttachTo(world);
  // The first two arguments name the object and the method that later answers go to.
  AndroidBridge::Execute(kAds, "InitSDK", {"advertmanager", "AdvertCallback", "app", "1", "2"});
  EXPECT_FALSE(AndroidBridge::ExecuteBool(kAds, "IsRewardedVideoAvailable"));
  EXPECT_FALSE(AndroidBridge::ExecuteBool(kAds, "IsInterstitialVideoAvailable"));
  for (const char* show : {"ShowRewardedVideo", "ShowInterstitialVideo", "ShowPrivacyProtocol", "ShowAgeTip",
                           "FetchDeviceRealName"})
    AndroidBridge::Execute(kAds, show);
  world.Step(0.016);
  std::vector<int> acts;
  for (auto& [method, record] : inbox->got) {
    EXPECT_EQ(method, "AdvertCallback");
    // An err of 1 stands for success, as the social login's initialisation shows, so any other
    // value is a failure.
    EXPECT_NE(record["err"].get<int>(), 1);
    EXPECT_TRUE(record["adType"].is_string());
    EXPECT_TRUE(record["ext"].is_string());
    acts.push_back(record["act"].get<int>());
  }
  // Five calls give five answers in call order; ShowAgeTip, the fourth, gives the 7. The two
  // availability queries answer directly and queue nothing.
  EXPECT_EQ(acts, (std::vector<int>{1, 5, 6, 7, 8}));
  // InitSDK has no form with one argument, so the call finds no method to run.
  EXPECT_THROW(AndroidBridge::Execute(kAds, "InitSDK", {"advertmanager"}), BridgeError);
}

TEST_F(DesktopClassesTest, AgeTipBeforeInitialisationAnswersTheDefaultReceiver) {
  auto* inbox = AddInbox("advertmanager");
  // InitSDK was not called, so no receiver has been named; the answer still reaches
  // "advertmanager".
  AndroidBridge::Execute(kAds, "ShowAgeTip");
  AndroidBridge::Pump(world);
  ASSERT_EQ(inbox->got.size(), 1u);
  EXPECT_EQ(inbox->got[0].second["act"], 7);
}

TEST_F(DesktopClassesTest, GooglePlusReportsNoGameService) {
  auto* inbox = AddInbox("googleplusobj");
  AndroidBridge::Execute(kGooglePlus, "initSDK", {"googleplusobj", "GooglePlusCallback"});
  AndroidBridge::Execute(kGooglePlus, "login");
  AndroidBridge::Execute(kGooglePlus, "checkGooglePlusGames");
  for (const char* quiet : {"logout", "cleanDefaultAccount", "showGoogleLeaderBoard", "showGoogleAchievement"})
    AndroidBridge::Execute(kGooglePlus, quiet);
  AndroidBridge::Execute(kGooglePlus, "unlockGoogleAchievement", {"ach1"});
  AndroidBridge::Execute(kGooglePlus, "sendGoogleLeaderBoardScore", {"board", 100});
  AndroidBridge::Pump(world);
  // Initialisation, login and the games check answer once each. The other six calls succeed
  // without sending a message.
  ASSERT_EQ(inbox->got.size(), 3u);
  EXPECT_EQ(inbox->got[0].first, "GooglePlusCallback");
  EXPECT_EQ(inbox->got[0].second["act"], 1);
  EXPECT_EQ(inbox->got[0].second["supportGP"], false);
  EXPECT_EQ(inbox->got[1].second["act"], 2);
  EXPECT_NE(inbox->got[1].second["err"], 1);
  EXPECT_EQ(inbox->got[2].second["act"], 103);
  EXPECT_NE(inbox->got[2].second["err"], 1);
}

TEST_F(DesktopClassesTest, SocialLoginInitialisesAndThenFails) {
  auto* inbox = AddInbox("vkobj");
  AndroidBridge::Execute(kVk, "initSDK", {"vkobj", "VKCallback"});
  AndroidBridge::Execute(kVk, "login");
  AndroidBridge::Execute(kVk, "logout");
  AndroidBridge::Pump(world);
  // Initialisation and login answer; logout stays silent.
  ASSERT_EQ(inbox->got.size(), 2u);
  EXPECT_EQ(inbox->got[0].first, "VKCallback");
  EXPECT_EQ(inbox->got[0].second["act"], 1);
  EXPECT_EQ(inbox->got[0].second["err"], 1);
  EXPECT_EQ(inbox->got[1].second["act"], 2);
  EXPECT_NE(inbox->got[1].second["err"], 1);
}

TEST_F(DesktopClassesTest, ReaderCopiesAFileOutOfThePackage) {
  std::string payload(200000, '\0');
  // The pattern i * 7 mod 256 runs through all 256 byte values, zero included (i = 37 gives 259,
  // stored as 3), so a copy that stops at a zero byte or alters line ends would differ.
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(Files::WriteAll(dir / "package/bundle.ab", payload));
  ASSERT_TRUE(Files::WriteAll(dir / "package/sub/inner.txt", "inner"));
  // The reader is opened with the activity object before files are asked for, as on a device.
  AndroidBridge::Execute(kReader, "Open", {AndroidBridge::CurrentActivity()});
  EXPECT_TRUE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {"bundle.ab", dir / "bundle.ab@@"}));
  EXPECT_EQ(Files::ReadAll(dir / "bundle.ab@@"), payload);
  EXPECT_TRUE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {"sub/inner.txt", dir / "inner@@"}));
  EXPECT_EQ(Files::ReadAll(dir / "inner@@"), "inner");
  // A missing file or an unwritable output answers false and leaves nothing behind.
  EXPECT_FALSE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {"missing.ab", dir / "missing@@"}));
  EXPECT_FALSE(Files::Exists(dir / "missing@@"));
  // "sub" exists but is a folder, which cannot be copied as a file.
  EXPECT_FALSE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {"sub", dir / "folder@@"}));
  // Missing parent folders of the output are not created; the copy fails instead.
  EXPECT_FALSE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {"bundle.ab", dir / "no/folder/x@@"}));
  // Copying a file onto itself is refused and keeps it whole.
  EXPECT_FALSE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {"bundle.ab", dir / "package/bundle.ab"}));
  EXPECT_EQ(Files::ReadAll(dir / "package/bundle.ab"), payload);
}

TEST_F(DesktopClassesTest, ReaderRefusesNamesThatLeaveThePackage) {
  // This file really exists outside the package, so a name that slipped through would find
  // something to copy.
  ASSERT_TRUE(Files::WriteAll(dir / "secret.txt", "secret"));
  ASSERT_TRUE(Files::WriteAll(dir / "package/ok.txt", "ok"));
  // The list mixes parent steps, an absolute path, backslashes, an embedded zero byte and an empty
  // name. "sub\\ok.txt" is refused for its backslash alone. The explicit length 11 (6 + 1 + 4)
  // keeps the zero byte and what follows; without it the string would end as the good name
  // "ok.txt".
  const std::string bad[] = {"../secret.txt", "sub/../../secret.txt", "..", dir / "secret.txt",
                             "..\\secret.txt", "sub\\ok.txt", std::string("ok.txt\0../x", 11), ""};
  for (const std::string& name : bad) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(DesktopReader::IsSafePackageName(name));
    EXPECT_FALSE(AndroidBridge::ExecuteBool(kReader, "ReadToFile", {name, dir / "out@@"}));
    EXPECT_FALSE(Files::Exists(dir / "out@@"));
  }
  // Shows that the check does not simply refuse everything.
  EXPECT_TRUE(DesktopReader::IsSafePackageName("ok.txt"));
}

TEST_F(DesktopClassesTest, ReaderOpenNeedsAnActivity) {
  // Null passes where a text is declared, but not for the activity; nor does a text that merely
  // names one.
  EXPECT_THROW(AndroidBridge::Execute(kReader, "Open", {nullptr}), BridgeError);
  EXPECT_THROW(AndroidBridge::Execute(kReader, "Open", {"activity"}), BridgeError);
}

}  // namespace
