#pragma once
// A wait object that fetches a URL as text or into a file, with a time-out on the whole
// request counted in frame time. Nothing is sent until the first keepWaiting().
//
//   HelpLuaCommon::Network::WebClientTimer request(url, std::nullopt, 15);
//   co_await request;
//   if (!request.error) use(request.DownloadString());
#include <memory>
#include <optional>
#include <string>

namespace engine {
class WebClient;
}

namespace HelpLuaCommon::Network {

class WebClientTimer {
 public:
  // `filePath` none: text mode. `timeout` in seconds of frame time.
  WebClientTimer(std::string url, std::optional<std::string> filePath, float timeout);
  ~WebClientTimer();
  WebClientTimer(const WebClientTimer&) = delete;
  WebClientTimer& operator=(const WebClientTimer&) = delete;

  // One step of the request; true while it is running. The time-out counts each frame once,
  // however often it is asked within the frame.
  bool keepWaiting();
  // The transfer ends on the web thread; a waiting routine goes on as soon as it has.
  static constexpr bool kEndsOffThread = true;

  float process = 0;                 // 1 after success, else 0
  std::optional<std::string> error;  // none after success; "timeout" or the failure's description

  const std::string& DownloadString() const { return downloadString_; }
  const std::optional<std::string>& filePath() const { return filePath_; }
  const std::string& url() const { return url_; }
  double elapsed() const { return elapsed_; }
  bool done() const;

 private:
  struct Shared;
  enum class Stage { NotStarted, Running, Finished };

  void Begin();
  void Finish();

  std::string url_;
  std::optional<std::string> filePath_;
  float timeout_;
  double elapsed_ = 0;
  unsigned long long countedFrame_ = ~0ull;  // the frame whose time elapsed_ holds last
  Stage stage_ = Stage::NotStarted;
  std::string downloadString_;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<engine::WebClient> client_;
};

}  // namespace HelpLuaCommon::Network
