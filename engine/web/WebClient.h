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
//
// A file download may continue a file that already holds the first bytes of the same URL
// (DownloadFileAsync with a WebResume): a Range request asks for the rest, guarded by If-Range
// with the validator those bytes came with, so a server whose file changed answers with the whole
// new file (200), which then replaces the old bytes. A resumable download asks for the identity
// encoding, so bytes on disk are the bytes the server counts, and its file is kept when it fails.
// Once the client's destructor has returned, a resumable download writes nothing more to its file.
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
  uint64_t kept = 0;       // bytes the file kept from before (a resumed download), else 0
};

// Where a resumable download starts.
struct WebResume {
  uint64_t offset = 0;  // bytes of the file kept from before; 0: start afresh (no Range)
  std::string ifRange;  // the validator (entity tag or date) the kept bytes came with
};

// What an answer to a resumable download is, told before the first byte of its body reaches the
// file (and for an empty body, before the download completes).
struct WebResponseStart {
  long status = 0;
  uint64_t offset = 0;  // where the body goes: the kept bytes' end for a 206 continuing them, else 0
                        // (the file has then been emptied)
  uint64_t total = 0;   // the whole file's length when the answer tells it, else 0
  std::string etag;          // the answer's ETag header, as sent ("" when none)
  std::string lastModified;  // its Last-Modified header
};

// Bytes of a running file download: those its file kept from before, those of this answer's
// body so far, and this answer's expected body (0 while unknown).
struct WebProgress {
  uint64_t kept = 0;
  uint64_t received = 0;
  uint64_t expected = 0;
};

class WebClient {
 public:
  using Completion = std::function<void(const WebCompletion&)>;
  // Runs on the web thread; false stops the download with an error.
  using ResponseStartHook = std::function<bool(const WebResponseStart&)>;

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
  // The same, continuing the file from `resume.offset`; `onStart` sees each answer first.
  std::optional<std::string> DownloadFileAsync(const std::string& url, const std::string& filePath,
                                               Completion done, WebResume resume, ResponseStartHook onStart);

  // Aborts the running download; it completes with `cancelled` and an error text.
  void CancelAsync();
  bool IsBusy() const;
  // Of the running (or last) download.
  WebProgress Progress() const;

  // Bodies larger than this fail (0: the default of each mode).
  void SetMaxBytes(uint64_t maxBytes) { maxBytes_ = maxBytes; }
  void SetConnectTimeoutMs(long ms) { connectTimeoutMs_ = ms; }

 private:
  std::optional<std::string> Start(const std::string& url, const std::string& filePath, Completion done,
                                   const WebResume* resume = nullptr, ResponseStartHook onStart = nullptr);

  std::shared_ptr<WebJob> job_;
  uint64_t maxBytes_ = 0;
  long connectTimeoutMs_ = 30000;
};

}  // namespace engine
