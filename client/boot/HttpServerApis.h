#pragma once
// The sign-on request: its URL and the wait object that fetches it.
//
//   std::string url = HttpServerApis::SSOGetServerList(BaseDefine::GetAuthKey(),
//                                                       Assets::Plugins::GameConfig::Version(),
//                                                       BaseDefine::GetChannelName(), useIpv6);
//   Logger::Log("SSO " + HttpServerApis::ForLog(url));
//   auto request = HttpServerApis::CreateSSORequest(url);   // 15 s of frame time
//   co_await request;
//   SSOAnswer answer = HttpServerApis::ReadAnswer(*request);
//   // Failed: try the next server; Accepted: apply answer.record; Refused: answer.record->err decides
#include <memory>
#include <optional>
#include <string>

#include "client/boot/GameStartJsonObject.h"
#include "client/net/WebClientTimer.h"

// What one sign-on attempt came to. A transport error, the time-out or an answer that cannot be
// read as the record is a failed attempt; a readable answer is accepted (succ true) or refused
// with its code (succ false), which decides the outcome without counting as a transport failure.
struct SSOAnswer {
  enum class Outcome { Failed, Accepted, Refused };
  Outcome outcome = Outcome::Failed;
  std::optional<GameStartJsonObject> record;  // set unless Failed
  std::string failure;                        // why, when Failed ("timeout", the transport's text, ...)
};

class HttpServerApis {
 public:
  // SERVER_SSO_URL + path, then au_k, v, ch, dev_id, dev_id2, rl_in, bd_t, ipv6 in that order;
  // a none value leaves its key out, an empty one writes "key="; values travel unescaped.
  // Asks the phone for the device id when none is stored (its failure reaches the caller).
  static std::string SSOGetServerList(const std::optional<std::string>& authKey,
                                      const std::optional<std::string>& version,
                                      const std::optional<std::string>& channel, bool ipv6);

  // The request of `url` as text, with the sign-on time-out.
  static std::shared_ptr<HelpLuaCommon::Network::WebClientTimer> CreateSSORequest(const std::string& url);
  static float SSOTimeoutSeconds();
  static void SetSSOTimeoutSeconds(float seconds);

  // The outcome of a finished request (keepWaiting() false).
  static SSOAnswer ReadAnswer(const HelpLuaCommon::Network::WebClientTimer& request);

  // The URL as it may appear in the log: the account key masked.
  static std::string ForLog(const std::string& url);

  // Whether an address from outside (the app download address) may be shown in the browser:
  // an absolute http or https URL with a host and no blanks or control characters.
  static bool IsOpenableUrl(const std::string& url);
  // Opens it in the system browser when it is openable (never through a shell); logs a refusal.
  static bool OpenClientDownloadUrl(const std::string& url);
};
