#pragma once
// A wait object that fetches a URL into memory with the simple web request; it times out when
// the request's progress stays the same for longer than `timeout` seconds of frame time.
// Nothing is sent until the first keepWaiting().
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class WebRequest;
}

namespace HelpLuaCommon::Network {

class WWWTimer {
 public:
  WWWTimer(std::string url, float timeout);
  ~WWWTimer();
  WWWTimer(const WWWTimer&) = delete;
  WWWTimer& operator=(const WWWTimer&) = delete;

  bool keepWaiting();

  float process = 0;                 // progress 0..1 while running; 1 after success, 0 after failure
  std::vector<uint8_t> bytes;        // the body after success
  std::optional<std::string> error;  // none after success; "timeout" or the failure's description

  const std::string& url() const { return url_; }
  double stalled() const { return stalled_; }

 private:
  enum class Stage { NotStarted, Running, Finished };
  void Finish();

  std::string url_;
  float timeout_;
  double stalled_ = 0;
  Stage stage_ = Stage::NotStarted;
  std::shared_ptr<engine::WebRequest> request_;
};

}  // namespace HelpLuaCommon::Network
