/*
 * Joins a base address, a path and optional query parameters into one URL string.
 */
#include "client/net/HttpRequestBuilder.h"

#include <stdexcept>

namespace HelpLuaCommon::Network {

HttpRequestBuilder::HttpRequestBuilder(std::string baseUrl, std::string path)
    : baseUrl_(std::move(baseUrl)), path_(std::move(path)) {}

void HttpRequestBuilder::AddURlParam(const std::string& key, const std::optional<std::string>& value) {
  // Only an absent value is skipped; an empty one is kept and appears as "key=".
  if (!value) return;
  if (!params_) params_.emplace();
  for (const auto& [k, v] : *params_)
    if (k == key) throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
  params_->emplace_back(key, *value);
}

// Base "B" and path "/p" with a=1 and b=2 give "B/p?a=1&b=2".
std::string HttpRequestBuilder::GetWholeUrl() const {
  std::string url = baseUrl_ + path_;
  if (!params_ || params_->empty()) return url;
  url += '?';
  bool first = true;
  for (const auto& [k, v] : *params_) {
    if (!first) url += '&';
    first = false;
    url += k;
    url += '=';
    url += v;
  }
  return url;
}

}  // namespace HelpLuaCommon::Network
