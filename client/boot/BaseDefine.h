#pragma once
// Everything the client must know before and after it has talked to the sign-on server: the
// sign-on and content server lists with the one in use, the platform folder of content paths,
// the addresses the sign-on answer hands out, the packed bundle list from the answer, and the
// identity of the device and of the signed-in account.
//
// Identity survives in two small files in the persistent data folder ("dvid.bin", "uvid.bin")
// and in preference keys; when both hold a value, the file wins. Main thread only.
//
// The first use of any member runs the start-up: defaults, the platform folder, the icon
// folder, the stored sign-on index and the role drawn once per device.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/boot/RuntimePlatform.h"

class BaseDefine {
 public:
  // --- Names of persisted items ---------------------------------------------------------------
  static constexpr const char* DeviceIdFile = "dvid.bin";
  static constexpr const char* AccountFile = "uvid.bin";
  static constexpr const char* IconFolder = "playericons";
  static constexpr const char* PrefDeviceId = "DeviceId";
  static constexpr const char* PrefAuthKey = "AuthKey";
  static constexpr const char* PrefSSOIndex = "SSOIndex";
  static constexpr const char* PrefRole = "Role";
  static constexpr const char* PrefFeedUrl = "FeedUrl";

  // --- Deployment settings (see Settings) ------------------------------------------------------
  static void SetSSOServers(std::vector<std::string> servers);  // at least one; empty is ignored
  static std::vector<std::string> SSOServers();
  static void SetPlatform(RuntimePlatform platform);  // also resets PLATFROM_FOLDER
  static RuntimePlatform Platform();
  static void SetDefaultFeedUrl(std::string url);
  static std::string DefaultFeedUrl();
  static void SetChannelName(std::string channel);

  // --- Sign-on servers -------------------------------------------------------------------------
  static int SSOUrlIndex();
  static void SetSSOUrlIndex(int index);
  // Clamps the index into the list, stores it and returns that server.
  static std::string SERVER_SSO_URL();
  static int SERVER_SSO_COUNT();
  static void ChangeSSOPath();       // next server, wrapping
  static void SaveCurrentSSOIndex();  // preference "SSOIndex"; failures are swallowed

  // --- Content servers -------------------------------------------------------------------------
  // The list = `servers` split at ";" without empty pieces, index 0; none changes nothing.
  static void SetCDNPath(const std::optional<std::string>& servers);
  // The server in use followed by PLATFROM_FOLDER. Throws std::logic_error when there is no
  // server list yet (a caller error).
  static std::string SERVER_CDN_URL();
  static void ChangeCDNPath();
  static std::vector<std::string> CDNList();
  static int CDNIndex();

  // --- Plain settings and answer values --------------------------------------------------------
  static std::string SERVER_GAME_URL();
  static void SetSERVER_GAME_URL(std::string url);
  static int BundleSize();
  static void SetBundleSize(int size);
  static std::string PLATFROM_FOLDER();
  static void SetPLATFROM_FOLDER(std::string folder);
  static int DOWNLOAD_SHOWTIP_SIZE_WIFI();
  static void SetDOWNLOAD_SHOWTIP_SIZE_WIFI(int kib);
  static int DOWNLOAD_SHOWTIP_SIZE_4G();
  static void SetDOWNLOAD_SHOWTIP_SIZE_4G(int kib);
  static std::optional<std::string> UploadHeaderImageURL();
  static void SetUploadHeaderImageURL(std::optional<std::string> url);
  static std::optional<std::string> VessaExtData();
  static void SetVessaExtData(std::optional<std::string> data);
  static std::optional<std::string> VessaUserID();
  static void SetVessaUserID(std::optional<std::string> id);
  static std::optional<std::string> DownloadHeaderImageURL();
  static void SetDownloadHeaderImageURL(std::optional<std::string> url);
  static std::optional<std::string> OfflineNotifyUrl();
  static void SetOfflineNotifyUrl(std::optional<std::string> url);
  static int64_t UserId();  // set only by SaveAuthKey
  static int CheckBundle();
  static void SetCheckBundle(int value);
  static int ServerId();
  static void SetServerId(int id);
  static std::optional<std::string> FeedUrl();  // set only by SaveFeedUrl
  static const std::optional<std::vector<uint8_t>>& ManifestFromSSO();
  static void SetManifestFromSSO(std::optional<std::vector<uint8_t>> bytes);

  // --- Operations ------------------------------------------------------------------------------
  static int GetServerPlatformType();  // 0 iOS, 1 Android, 2 other
  static bool NeedCheckBundle();
  // The device id: the cache, then "dvid.bin", then the preference, then the phone's own id,
  // then a new random one; a new id is stored in both places. A failure of the phone's call
  // (engine::BridgeError) reaches the caller.
  static std::string GetDeviceId();
  static std::string GetAuthKey();
  static std::string GetUserId();
  static void SaveAuthKey(const std::optional<std::string>& key, int64_t userId);
  static std::string GetFeedUrl();
  static void SaveFeedUrl(const std::optional<std::string>& url);
  static std::string GetOfflineUrl();
  static std::string GetCountry();  // "US" when the phone cannot tell
  static std::string GetChannelName();
  static std::optional<std::string> GetRoleIndex();  // only in the run in which the role was drawn
  static bool IsDeviceJailBroken() { return false; }

  // Whole text files; failures are logged as exceptions, reading then gives the empty text.
  static void SaveToFile(const std::string& path, const std::string& text);
  static std::string LoadFromFile(const std::string& path);

  // The folder the identity files live in (the persistent data folder).
  static std::string DataFolder();

  // Forgets every value; the next use runs the start-up again (tests, a fresh process).
  static void ResetForTests();
};
