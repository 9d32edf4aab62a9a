#include "client/boot/HttpServerApis.h"

#include <atomic>

#include "client/boot/BaseDefine.h"
#include "client/boot/HttpProtocol.h"
#include "client/net/HttpRequestBuilder.h"
#include "client/net/UrlMask.h"
#include "client/util/Logger.h"
#include "engine/device/Device.h"

namespace {
std::atomic<float> ssoTimeout{15.0f};
}

std::string HttpServerApis::SSOGetServerList(const std::optional<std::string>& authKey,
                                             const std::optional<std::string>& version,
                                             const std::optional<std::string>& channel, bool ipv6) {
  HelpLuaCommon::Network::HttpRequestBuilder builder(BaseDefine::SERVER_SSO_URL(), HttpProtocol::ssoGetServerList);
  builder.AddURlParam(HttpProtocol::AuthKey, authKey);
  builder.AddURlParam(HttpProtocol::ClientVersion, version);
  builder.AddURlParam(HttpProtocol::ChannelName, channel);
  builder.AddURlParam(HttpProtocol::DeviceID, BaseDefine::GetDeviceId());
  builder.AddURlParam(HttpProtocol::DeviceID2, engine::Device::UniqueIdentifier());
  builder.AddURlParam(HttpProtocol::RoleIndex, BaseDefine::GetRoleIndex());
  builder.AddURlParam(HttpProtocol::BundleType, std::to_string(BaseDefine::GetServerPlatformType()));
  if (ipv6) builder.AddURlParam(HttpProtocol::IPV6, std::string("1"));
  return builder.GetWholeUrl();
}

std::shared_ptr<HelpLuaCommon::Network::WebClientTimer> HttpServerApis::CreateSSORequest(const std::string& url) {
  return std::make_shared<HelpLuaCommon::Network::WebClientTimer>(url, std::nullopt, SSOTimeoutSeconds());
}

float HttpServerApis::SSOTimeoutSeconds() { return ssoTimeout.load(); }
void HttpServerApis::SetSSOTimeoutSeconds(float seconds) {
  if (seconds > 0) ssoTimeout.store(seconds);
}

SSOAnswer HttpServerApis::ReadAnswer(const HelpLuaCommon::Network::WebClientTimer& request) {
  SSOAnswer answer;
  if (request.error) {
    answer.failure = *request.error;
    return answer;
  }
  std::string why;
  answer.record = GameStartJsonObject::FromJson(request.DownloadString(), &why);
  if (!answer.record) {
    answer.failure = why;
    return answer;
  }
  answer.outcome = answer.record->succ ? SSOAnswer::Outcome::Accepted : SSOAnswer::Outcome::Refused;
  return answer;
}

std::string HttpServerApis::ForLog(const std::string& url) { return HelpLuaCommon::Network::UrlMask::ForLog(url); }

bool HttpServerApis::IsOpenableUrl(const std::string& url) {
  std::string_view rest;
  if (url.starts_with("http://")) rest = std::string_view(url).substr(7);
  else if (url.starts_with("https://")) rest = std::string_view(url).substr(8);
  else return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  const auto hostEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, hostEnd);
  const auto at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

bool HttpServerApis::OpenClientDownloadUrl(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    Logger::LogWarning("Refused to open a download address that is not an http or https URL");
    return false;
  }
  return engine::Device::OpenURL(url);
}
