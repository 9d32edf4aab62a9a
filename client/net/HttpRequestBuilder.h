#pragma once
// Builds a URL from a base, a path and query parameters kept in the order they were added.
// Keys and values go in unescaped: the servers of this client read them as written.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HelpLuaCommon::Network {

class HttpRequestBuilder {
 public:
  HttpRequestBuilder(std::string baseUrl, std::string path);

  // A missing value is ignored; adding a key twice throws std::invalid_argument.
  void AddURlParam(const std::string& key, const std::optional<std::string>& value);

  // base + path, then "?" and key=value pairs joined by "&" when there are any.
  std::string GetWholeUrl() const;

 private:
  std::string baseUrl_;
  std::string path_;
  std::optional<std::vector<std::pair<std::string, std::string>>> params_;
};

}  // namespace HelpLuaCommon::Network
