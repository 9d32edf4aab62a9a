#pragma once
// Private to engine/web: the one thread that owns the curl multi handle and drives every
// asynchronous transfer of WebClient and WebRequest. Jobs are handed over through a locked
// queue; the thread wakes on curl_multi_wakeup. A job's completion runs on that thread, under
// the job's own lock, unless the job was detached first, so a detached owner is never called.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "engine/web/WebClient.h"

namespace engine {

struct WebJob {
  struct Result {
    std::string error;  // empty on success
    bool cancelled = false;
    long status = 0;
  };

  // Set before Add, read only by the web thread afterwards.
  std::string url;               // already checked and escaped
  std::string filePath;          // empty: the body is kept in `body`
  uint64_t maxBytes = 0;         // 0: unbounded
  long connectTimeoutMs = 30000;
  std::function<void(WebJob&, const Result&)> onDone;
  // A resumable file download (WebClient::DownloadFileAsync with a WebResume): the file is
  // opened at the answer's first byte, continued from `resumeOffset` when the answer is a 206
  // for exactly that range, emptied otherwise, and kept when the download fails.
  bool resumable = false;
  uint64_t resumeOffset = 0;
  std::string ifRange;
  std::function<bool(const WebResponseStart&)> onResponseStart;

  // Progress, readable from any thread.
  std::atomic<uint64_t> received{0};
  std::atomic<uint64_t> total{0};  // 0 while unknown
  std::atomic<uint64_t> kept{0};   // bytes the file kept from before this answer's body
  std::atomic<bool> finished{false};

  // Owned by the web thread until `finished`.
  std::string body;
  std::FILE* file = nullptr;
  bool tooLarge = false;
  bool fileError = false;
  // The answer's headers (of the last answer, after redirects) and whether its body has begun.
  std::string etag, lastModified, contentRange;
  bool bodyStarted = false;
  std::string refusal;  // why the answer's body was not taken
  void* easy = nullptr;

  std::mutex callbackMutex;
  bool detached = false;  // under callbackMutex

  // Stops every later call of onDone; waits for one that is running.
  void Detach() {
    std::lock_guard lock(callbackMutex);
    detached = true;
  }
};

class WebTransport {
 public:
  static WebTransport& Instance();

  // Checks a URL before a transfer starts: parsed by curl, scheme http or https. Returns the
  // URL to hand to curl (blanks and other bytes not allowed in a URL percent-escaped), or the
  // error description in `error`.
  static std::optional<std::string> CheckUrl(const std::string& url, std::string& error);

  // Curl's description of a failed transfer: its error text and, when it adds something, the
  // detail from the error buffer.
  static std::string Describe(int curlCode, const char* detail);

  // Makes sure curl_global_init ran (once per process).
  static void GlobalInit();

  void Add(const std::shared_ptr<WebJob>& job);
  // Aborts the transfer; its completion reports `cancelled` unless the job is detached.
  void Cancel(const std::shared_ptr<WebJob>& job);

  ~WebTransport();

 private:
  WebTransport();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
