/*
 * Tests BaseDefine, which holds the client's server lists, platform, device id and account, and
 * the version text of GameConfig. Much of this state is static and partly backed by two stores,
 * files in the data folder and engine::Preferences. The tests therefore set a value, call Restart
 * to drop what is only in memory, and read again to see what was really stored. Where both stores
 * hold an identity, the file is asked first.
 */
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

#include "BootFixture.h"
#include "client/boot/GameConfig.h"

using Assets::Plugins::GameConfig;

using BaseDefineTest = BootFixture;

TEST_F(BaseDefineTest, ContentServerListDropsEmptyPiecesAndCycles) {
  EXPECT_THROW(BaseDefine::SERVER_CDN_URL(), std::logic_error);
  BaseDefine::ChangeCDNPath();  // no list: nothing happens
  BaseDefine::SetCDNPath(std::nullopt);
  EXPECT_THROW(BaseDefine::SERVER_CDN_URL(), std::logic_error);

  // The text is split at ";" and empty pieces vanish, leaving two servers. Starting at index 0,
  // three changes go to 1, 0 and 1, so the list wraps around.
  BaseDefine::SetCDNPath("http://a/;;http://b/;");
  EXPECT_EQ(BaseDefine::CDNList(), (std::vector<std::string>{"http://a/", "http://b/"}));
  EXPECT_EQ(BaseDefine::CDNIndex(), 0);
  EXPECT_EQ(BaseDefine::SERVER_CDN_URL(), "http://a/" + BaseDefine::PLATFROM_FOLDER());
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    BaseDefine::ChangeCDNPath();
    seen.push_back(BaseDefine::CDNList()[BaseDefine::CDNIndex()]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"http://b/", "http://a/", "http://b/"}));

  // Separators alone leave no server, which throws just as a list that was never set does.
  BaseDefine::SetCDNPath(";;");
  EXPECT_THROW(BaseDefine::SERVER_CDN_URL(), std::logic_error);
}

TEST_F(BaseDefineTest, AStoredSignOnIndexIsClampedAndStored) {
  // SSOUrlIndex returns the stored 7 as it is. Only SERVER_SSO_URL compares it with the two
  // servers, clamps it to 1 and keeps that, so the order of these checks matters.
  engine::Preferences::SetInt("SSOIndex", 7);
  engine::Preferences::Save();
  BaseDefine::SetSSOServers({"http://first/", "http://second/"});
  Restart();
  EXPECT_EQ(BaseDefine::SSOUrlIndex(), 7);
  EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), "http://second/");
  EXPECT_EQ(BaseDefine::SSOUrlIndex(), 1);
  EXPECT_EQ(BaseDefine::SERVER_SSO_COUNT(), 2);
  BaseDefine::ChangeSSOPath();
  EXPECT_EQ(BaseDefine::SERVER_SSO_URL(), "http://first/");
  BaseDefine::SaveCurrentSSOIndex();
  Restart();
  // The default of -1 tells a stored index 0 from a missing one.
  EXPECT_EQ(engine::Preferences::GetInt("SSOIndex", -1), 0);
}

TEST_F(BaseDefineTest, PlatformFolderAndType) {
  BaseDefine::SetPlatform(RuntimePlatform::Android);
  EXPECT_EQ(BaseDefine::PLATFROM_FOLDER(), "android/");
  EXPECT_EQ(BaseDefine::GetServerPlatformType(), 1);
  BaseDefine::SetPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(BaseDefine::PLATFROM_FOLDER(), "ios/");
  EXPECT_EQ(BaseDefine::GetServerPlatformType(), 0);
  BaseDefine::SetPlatform(RuntimePlatform::Other);
  EXPECT_EQ(BaseDefine::PLATFROM_FOLDER(), "webplayer/");
  EXPECT_EQ(BaseDefine::GetServerPlatformType(), 2);
  // The platform is static, so the test leaves Android set for whatever runs next in the process.
  BaseDefine::SetPlatform(RuntimePlatform::Android);
}

TEST_F(BaseDefineTest, StartUpMakesTheIconFolderAndDrawsTheRoleOnce) {
  EXPECT_TRUE(BaseDefine::GetRoleIndex().has_value());
  EXPECT_TRUE(std::filesystem::is_directory(Path("playericons")));
  const int role = engine::Preferences::GetInt("Role", 0);
  EXPECT_TRUE(role == 1 || role == 2);
  EXPECT_EQ(*BaseDefine::GetRoleIndex(), std::to_string(role));
  // Restart reloads the preferences, so the role has to be saved first. With a role already
  // stored, GetRoleIndex has no value: it reports only a role drawn in this run.
  engine::Preferences::Save();
  Restart();
  EXPECT_FALSE(BaseDefine::GetRoleIndex().has_value());
  EXPECT_EQ(engine::Preferences::GetInt("Role", 0), role);
}

TEST_F(BaseDefineTest, ANewDeviceIdIsAGuidKeptInTheFileAndThePreference) {
  // The fixture's phone answers with an empty id, so GetDeviceId has to make one itself.
  const std::string id = BaseDefine::GetDeviceId();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << id;
  EXPECT_EQ(Read("dvid.bin"), id);
  Restart();
  // Read before GetDeviceId is called again, so the first call must have saved the preference
  // without help from the test.
  EXPECT_EQ(engine::Preferences::GetString("DeviceId"), id);
  EXPECT_EQ(BaseDefine::GetDeviceId(), id);
}

TEST_F(BaseDefineTest, ThePhonesDeviceIdIsUsedWhenNoneIsStored) {
  deviceUtils->Answer("GetDeviceID", engine::BridgeValue(std::string("phone-id")));
  EXPECT_EQ(BaseDefine::GetDeviceId(), "phone-id");
  EXPECT_EQ(Read("dvid.bin"), "phone-id");
  deviceUtils->Fail("GetDeviceID", "no such service");
  Restart();
  EXPECT_EQ(BaseDefine::GetDeviceId(), "phone-id");  // from the file, the phone is not asked
}

TEST_F(BaseDefineTest, AFailingPhoneCallReachesTheCaller) {
  // Unlike GetCountry, which falls back to a default, GetDeviceId lets the bridge error through.
  deviceUtils->Fail("GetDeviceID", "no such service");
  EXPECT_THROW(BaseDefine::GetDeviceId(), engine::BridgeError);
}

TEST_F(BaseDefineTest, AnEmptyDeviceFileFallsBackToThePreferenceAndStaysEmpty) {
  // An empty file still counts as present: the id comes from the preference and the file is not
  // filled in.
  Write("dvid.bin", "");
  engine::Preferences::SetString("DeviceId", "from-prefs");
  EXPECT_EQ(BaseDefine::GetDeviceId(), "from-prefs");
  EXPECT_EQ(Read("dvid.bin"), "");
}

TEST_F(BaseDefineTest, IdentityFilesWinOverPreferencesAndSurviveRestarts) {
  // Key and user id are stored as one text joined by ";", in the file and in the preference alike.
  // UserId is the number in memory, while GetUserId takes the second piece of the stored text.
  BaseDefine::SaveAuthKey("key1", 42);
  EXPECT_EQ(Read("uvid.bin"), "key1;42");
  Restart();
  EXPECT_EQ(engine::Preferences::GetString("AuthKey"), "key1;42");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "key1");
  EXPECT_EQ(BaseDefine::UserId(), 0);  // only SaveAuthKey sets it
  EXPECT_EQ(BaseDefine::GetUserId(), "42");

  // The two stores disagree: the files win.
  Write("dvid.bin", "file-device");
  engine::Preferences::SetString("DeviceId", "pref-device");
  engine::Preferences::SetString("AuthKey", "pref-key;7");
  engine::Preferences::Save();
  Restart();
  EXPECT_EQ(BaseDefine::GetDeviceId(), "file-device");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "key1");
  EXPECT_EQ(BaseDefine::GetUserId(), "42");

  // Preferences wiped (a reinstall): the files still carry the identity.
  engine::Preferences::DeleteAll();
  engine::Preferences::Save();
  Restart();
  EXPECT_EQ(BaseDefine::GetDeviceId(), "file-device");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "key1");

  // Files gone: the preferences carry it.
  BaseDefine::SaveAuthKey("key2", 9);
  std::filesystem::remove(Path("uvid.bin"));
  Restart();
  EXPECT_EQ(BaseDefine::GetAuthKey(), "key2");
  // Only the key falls back to the preference. The user id comes from the file alone, so it is "0"
  // here although 9 was saved.
  EXPECT_EQ(BaseDefine::GetUserId(), "0");
}

TEST_F(BaseDefineTest, AccountTextsAreReadByNonEmptyPieces) {
  // The empty piece before the first ";" is skipped, so the key is "thekey" and not an empty text.
  engine::Preferences::SetString("AuthKey", ";thekey;5");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "thekey");
  Write("uvid.bin", "onlykey");
  // A file without a second piece gives an empty user id, whereas a missing file gives "0".
  EXPECT_EQ(BaseDefine::GetUserId(), "");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "onlykey");
  std::filesystem::remove(Path("uvid.bin"));
  engine::Preferences::DeleteKey("AuthKey");
  EXPECT_EQ(BaseDefine::GetAuthKey(), "");
  EXPECT_EQ(BaseDefine::GetUserId(), "0");
  // A null or empty key stores nothing, so no file appears.
  BaseDefine::SaveAuthKey(std::nullopt, 5);
  BaseDefine::SaveAuthKey("", 5);
  EXPECT_FALSE(std::filesystem::exists(Path("uvid.bin")));
}

TEST_F(BaseDefineTest, OfflineAndFeedAddresses) {
  // The address needs both a notice server and a user id other than 0; lacking either, it is
  // empty.
  BaseDefine::SetOfflineNotifyUrl("http://notice");
  EXPECT_EQ(BaseDefine::GetOfflineUrl(), "");  // UserId 0
  BaseDefine::SaveAuthKey("k", 12);
  EXPECT_EQ(BaseDefine::GetOfflineUrl(), "http://notice/getNoticeMsg?uid=12");
  BaseDefine::SetOfflineNotifyUrl(std::string());
  EXPECT_EQ(BaseDefine::GetOfflineUrl(), "");

  EXPECT_EQ(BaseDefine::GetFeedUrl(), BaseDefine::DefaultFeedUrl());
  // An empty address is kept as no value, not as an empty text.
  BaseDefine::SaveFeedUrl(std::string());
  EXPECT_FALSE(BaseDefine::FeedUrl().has_value());
  BaseDefine::SaveFeedUrl("http://feed/x");
  Restart();
  EXPECT_EQ(BaseDefine::GetFeedUrl(), "http://feed/x");
}

TEST_F(BaseDefineTest, CountryComesFromThePhoneOrIsUS) {
  EXPECT_EQ(BaseDefine::GetCountry(), "DE");
  deviceUtils->Fail("GetCountry", "broken");
  EXPECT_EQ(BaseDefine::GetCountry(), "US");
  EXPECT_EQ(BaseDefine::GetChannelName(), "ferrow_google");
  EXPECT_FALSE(BaseDefine::IsDeviceJailBroken());
}

TEST_F(BaseDefineTest, FileHelpersNeverThrow) {
  EXPECT_EQ(BaseDefine::LoadFromFile(Path("absent.txt")), "");
  BaseDefine::SaveToFile(Path("no/such/folder/x.txt"), "x");  // logged, not raised
  BaseDefine::SaveToFile(Path("t.txt"), "caf\xc3\xa9");
  EXPECT_EQ(Read("t.txt"), "caf\xc3\xa9");
  // The three byte UTF-8 mark at the start is dropped on loading, so it cannot become part of an
  // id.
  Write("bom.txt", "\xEF\xBB\xBFid");
  EXPECT_EQ(BaseDefine::LoadFromFile(Path("bom.txt")), "id");
}

TEST_F(BaseDefineTest, CheckBundleFlag) {
  EXPECT_FALSE(BaseDefine::NeedCheckBundle());
  BaseDefine::SetCheckBundle(1);
  EXPECT_TRUE(BaseDefine::NeedCheckBundle());
  // Only 1 switches the check on; 2 counts as off.
  BaseDefine::SetCheckBundle(2);
  EXPECT_FALSE(BaseDefine::NeedCheckBundle());
}

TEST(GameConfig, VersionOnAndOffTheReleaseBranch) {
  EXPECT_EQ(GameConfig::Version(), "1.0.2");
  EXPECT_STREQ(GameConfig::MinPatchVersion, "1");
  EXPECT_EQ(GameConfig::VersionCode, 2);
  // Off the release branch the version gains a fourth part of eight digits. The flag is static and
  // is set back below.
  GameConfig::ReleseBranch = false;
  EXPECT_TRUE(std::regex_match(GameConfig::Version(), std::regex("1\\.0\\.2\\.[0-9]{8}"))) << GameConfig::Version();
  GameConfig::ReleseBranch = true;
}
