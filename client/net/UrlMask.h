#pragma once
// Hides secrets in URLs that go to the log: the values of secret query keys and any user
// information before the host. The secret keys are a setting; "au_k" (the account key of the
// sign-on request) is the default.
#include <string>
#include <string_view>
#include <vector>

namespace HelpLuaCommon::Network {

class UrlMask {
 public:
  static std::string ForLog(std::string_view url);
  static void SetSecretKeys(std::vector<std::string> keys);
  static std::vector<std::string> SecretKeys();
  static constexpr std::string_view kMask = "***";
};

}  // namespace HelpLuaCommon::Network
