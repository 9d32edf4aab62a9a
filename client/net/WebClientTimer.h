#pragma once
// A wait object that fetches a URL as text or into a file, with a time-out on the whole
// request counted in frame time. Nothing is sent until the first keepWaiting().
//
//   HelpLuaCommon::Network::WebClientTimer request(url, std::nullopt, 15);
//   co_await request;
//   if (!request.error) use(request.DownloadString());
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class ByteMeter;

#include "engine/web/WebClient.h"

namespace HelpLuaCommon::Network {

class WebClientTimer {
 public:
  // `filePath` none: text mode. `timeout` in seconds of frame time.
  WebClientTimer(std::string url, std::optional<std::string> filePath, float timeout);
  ~WebClientTimer();
  WebClientTimer(const WebClientTimer&) = delete;
  WebClientTimer& operator=(const WebClientTimer&) = delete;

  // Counts the body's bytes into `meter` as they arrive, and the bytes a resumed file kept from
  // before as resumed (takes both back when the request fails); the meter must outlive the request.
  void CountInto(ByteMeter* meter) { meter_ = meter; }
  // Before the first poll: continue the file from `resume.offset` with a Range request guarded
  // by `resume.ifRange`; `onStart` sees each answer on the web thread before its first byte is
  // written (see engine::WebClient). The file is kept when the request fails.
  void SetResume(engine::WebResume resume, engine::WebClient::ResponseStartHook onStart);
  // Bytes the file kept from before this request (0 when the answer started the file afresh),
  // once it has ended; while it runs, Progress() tells them.
  uint64_t kept() const { return kept_; }
  // The HTTP status of the answer once the request has ended (0 when none arrived).
  long status() const { return status_; }
  // Bytes of the running request: kept from before, received, expected of this answer.
  engine::WebProgress Progress() const;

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
  void CountReceived();

  std::string url_;
  std::optional<std::string> filePath_;
  float timeout_;
  double elapsed_ = 0;
  unsigned long long countedFrame_ = ~0ull;  // the frame whose time elapsed_ holds last
  Stage stage_ = Stage::NotStarted;
  std::string downloadString_;
  std::optional<engine::WebResume> resume_;
  engine::WebClient::ResponseStartHook onStart_;
  uint64_t kept_ = 0;
  long status_ = 0;
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<engine::WebClient> client_;
  ByteMeter* meter_ = nullptr;
  uint64_t counted_ = 0;
  uint64_t keptCounted_ = 0;
};

}  // namespace HelpLuaCommon::Network
