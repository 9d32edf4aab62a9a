#pragma once
// The names of the sign-on protocol: query keys, answer keys and answer codes.

struct HttpProtocol {
  static constexpr const char* ssoGetServerList = "";
  static constexpr const char* AuthKey = "au_k";
  static constexpr const char* ManifestMD5 = "md5";
  static constexpr const char* ClientVersion = "v";
  static constexpr const char* BundleType = "bd_t";
  static constexpr const char* ChannelName = "ch";
  static constexpr const char* DeviceID = "dev_id";
  static constexpr const char* DeviceID2 = "dev_id2";
  static constexpr const char* RoleIndex = "rl_in";
  static constexpr const char* UserId = "uid";
  static constexpr const char* GameServerUrl = "s_url";
  static constexpr const char* OfflineServerUrl = "s_h_url";
  static constexpr const char* ResourceCDNUrl = "bd_url";
  static constexpr const char* ManifestData = "mf_d";
  static constexpr const char* UploadIcon = "up_icon";
  static constexpr const char* DownloadIcon = "down_icon";
  static constexpr const char* extraData = "ext0";
  static constexpr const char* success = "succ";
  static constexpr const char* error = "err";
  static constexpr const char* errorTime = "err_t";
  static constexpr const char* IOS_IDFA = "idfa";
  static constexpr const char* IPV6 = "ipv6";
  static constexpr const char* clientDownloadUrl = "c_d_url";

  static constexpr int ErrorServerClosed = 214;
  static constexpr int ErrorServerVessaClosed = 215;
  static constexpr int ErrorMustUpgrade = 203;
};
