#pragma once
// The simple web request: a GET into memory whose state the main thread polls.
//
//   auto request = engine::WebRequest::Get(url);
//   ... each frame: request->progress(), request->isDone() ...
//   if (request->error().empty()) use(request->bytes());
//
// progress() runs from 0 to 1: received / announced length when the server announces one;
// otherwise it grows with every byte received but stays below 1 until the request is done, so a
// stalled transfer shows as a progress that no longer changes. A malformed or non-http URL makes
// a request that is done at once with the error.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WebJob;

class WebRequest {
 public:
  static constexpr uint64_t kDefaultMaxBytes = 256ull << 20;

  static std::shared_ptr<WebRequest> Get(const std::string& url, uint64_t maxBytes = kDefaultMaxBytes);
  ~WebRequest();  // aborts a running transfer
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  bool isDone() const;
  float progress() const;
  // Empty while running and after success; the full description of the failure otherwise.
  std::string error() const;
  long responseCode() const;
  uint64_t downloadedBytes() const;
  // The body; empty until the request is done.
  const std::vector<uint8_t>& bytes() const;
  std::string text() const;
  void Abort();

 private:
  WebRequest() = default;
  struct State;
  std::shared_ptr<State> state_;
  std::shared_ptr<WebJob> job_;
};

}  // namespace engine
