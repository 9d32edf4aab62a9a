#include "client/net/UrlMask.h"

#include <mutex>

namespace HelpLuaCommon::Network {
namespace {
std::mutex keysMutex;
std::vector<std::string> secretKeys{"au_k"};
}  // namespace

void UrlMask::SetSecretKeys(std::vector<std::string> keys) {
  std::lock_guard lock(keysMutex);
  secretKeys = std::move(keys);
}

std::vector<std::string> UrlMask::SecretKeys() {
  std::lock_guard lock(keysMutex);
  return secretKeys;
}

std::string UrlMask::ForLog(std::string_view url) {
  const std::vector<std::string> keys = SecretKeys();
  std::string out(url);
  // user:password@host
  const auto scheme = out.find("://");
  if (scheme != std::string::npos) {
    const auto hostStart = scheme + 3;
    const auto hostEnd = out.find_first_of("/?#", hostStart);
    const auto at = out.rfind('@', hostEnd == std::string::npos ? out.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) out.replace(hostStart, at - hostStart, kMask);
  }
  const auto query = out.find('?');
  if (query == std::string::npos) return out;
  std::string result = out.substr(0, query + 1);
  size_t pos = query + 1;
  while (pos <= out.size()) {
    size_t end = out.find('&', pos);
    if (end == std::string::npos) end = out.size();
    std::string_view pair(out.data() + pos, end - pos);
    const auto eq = pair.find('=');
    const std::string_view key = pair.substr(0, eq);
    bool secret = false;
    for (const auto& k : keys) secret |= (key == k);
    if (secret && eq != std::string_view::npos && eq + 1 < pair.size()) {
      result.append(key);
      result += '=';
      result.append(kMask);
    } else {
      result.append(pair);
    }
    if (end < out.size()) result += '&';
    pos = end + 1;
  }
  return result;
}

}  // namespace HelpLuaCommon::Network
