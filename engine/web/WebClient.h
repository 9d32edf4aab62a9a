#pragma once
// Asynchronous download of one URL at a time, as text or into a file, over libcurl.
//
//   engine::WebClient client;
//   auto startError = client.DownloadStringAsync(url, [](const engine::WebCompletion& c) { ... });
//
// The transfer runs on the engine's web thread; the completion is called on that thread, once,
// with an empty `error` on success. After CancelAsync() or the destructor has returned, the
// completion of the download is never called again. HTTP statuses of 400 and above are errors.
// Only http and https URLs are fetched.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

struct WebJob;

struct WebCompletion {
  std::string error;       // empty on success, else the full description of the failure
  bool cancelled = false;  // CancelAsync() ended the download
  long status = 0;         // the HTTP status, 0 when none arrived
  std::string text;        // the body, for DownloadStringAsync
};

class WebClient {
 public:
  using Completion = std::function<void(const WebCompletion&)>;

  static constexpr uint64_t kDefaultMaxTextBytes = 64ull << 20;
  static constexpr uint64_t kDefaultMaxFileBytes = 1ull << 30;

  WebClient();
  ~WebClient();  // cancels a running download without calling its completion
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Start a download; on a start failure (malformed URL, not http/https, already busy) the
  // completion is not called and the error description is returned.
  std::optional<std::string> DownloadStringAsync(const std::string& url, Completion done);
  std::optional<std::string> DownloadFileAsync(const std::string& url, const std::string& filePath,
                                               Completion done);

  // Aborts the running download; it completes with `cancelled` and an error text.
  void CancelAsync();
  bool IsBusy() const;
  // Body bytes received so far by the current (or last) download; readable while it runs.
  uint64_t Received() const;

  // Bodies larger than this fail (0: the default of each mode).
  void SetMaxBytes(uint64_t maxBytes) { maxBytes_ = maxBytes; }
  void SetConnectTimeoutMs(long ms) { connectTimeoutMs_ = ms; }

 private:
  std::optional<std::string> Start(const std::string& url, const std::string& filePath, Completion done);

  std::shared_ptr<WebJob> job_;
  uint64_t maxBytes_ = 0;
  long connectTimeoutMs_ = 30000;
};

}  // namespace engine
