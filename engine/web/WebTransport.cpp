#include "engine/web/WebTransport.h"

#include <curl/curl.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/core/WorkInFlight.h"
#include "engine/log/EngineLog.h"

namespace engine {
namespace {

struct EasyContext {
  std::shared_ptr<WebJob> job;
  curl_slist* headers = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  ~EasyContext() { curl_slist_free_all(headers); }
};

std::string Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return std::string(text);
}

// Keeps the headers a resumable download needs, of the last answer only (a redirect or an
// interim answer starts a new set).
size_t HeaderLine(char* data, size_t size, size_t count, void* user) {
  auto* ctx = static_cast<EasyContext*>(user);
  WebJob& job = *ctx->job;
  const size_t n = size * count;
  std::string_view line(data, n);
  if (line.starts_with("HTTP/")) {
    job.etag.clear();
    job.lastModified.clear();
    job.contentRange.clear();
    return n;
  }
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return n;
  std::string name(line.substr(0, colon));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string value = Trimmed(line.substr(colon + 1));
  if (name == "etag") job.etag = value;
  else if (name == "last-modified") job.lastModified = value;
  else if (name == "content-range") job.contentRange = value;
  return n;
}

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*"): the first byte and the whole length (0: unknown).
bool ParseContentRange(const std::string& text, uint64_t& first, uint64_t& total) {
  if (!text.starts_with("bytes ")) return false;
  const char* p = text.data() + 6;
  const char* end = text.data() + text.size();
  uint64_t last = 0;
  auto r = std::from_chars(p, end, first);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != '-') return false;
  r = std::from_chars(r.ptr + 1, end, last);
  if (r.ec != std::errc() || r.ptr == end || *r.ptr != '/' || last < first) return false;
  if (std::string_view(r.ptr + 1, end - r.ptr - 1) == "*") {
    total = 0;
    return true;
  }
  r = std::from_chars(r.ptr + 1, end, total);
  return r.ec == std::errc() && r.ptr == end && total > last;
}

// The first byte of a resumable download's answer: the file is continued (a 206 for exactly the
// range asked) or emptied (any other answer), and the owner is told before a byte is written.
bool BeginBody(EasyContext& ctx) {
  WebJob& job = *ctx.job;
  job.bodyStarted = true;
  WebResponseStart start;
  curl_easy_getinfo(static_cast<CURL*>(job.easy), CURLINFO_RESPONSE_CODE, &start.status);
  start.etag = job.etag;
  start.lastModified = job.lastModified;
  if (start.status == 206) {
    uint64_t first = 0;
    if (job.resumeOffset == 0 || !ParseContentRange(job.contentRange, first, start.total) || first != job.resumeOffset) {
      job.refusal = "The server answered with another range than asked (" +
                    (job.contentRange.empty() ? std::string("none") : job.contentRange) + ")";
      return false;
    }
    std::error_code ec;
    std::filesystem::resize_file(job.filePath, job.resumeOffset, ec);
    if (!ec) job.file = std::fopen(job.filePath.c_str(), "ab");
    start.offset = job.resumeOffset;
  } else {
    job.file = std::fopen(job.filePath.c_str(), "wb");
    curl_off_t length = -1;
    curl_easy_getinfo(static_cast<CURL*>(job.easy), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    start.total = length > 0 ? static_cast<uint64_t>(length) : 0;
  }
  if (!job.file) {
    job.refusal = "Could not open the file for writing: " + job.filePath + ": " + std::strerror(errno);
    return false;
  }
  job.kept.store(start.offset);
  if (job.onResponseStart && !job.onResponseStart(start)) {
    job.refusal = "The download's owner refused the answer";
    return false;
  }
  return true;
}

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* ctx = static_cast<EasyContext*>(user);
  WebJob& job = *ctx->job;
  const size_t n = size * count;
  // A resumable file is written under the job's lock: once its owner has detached (cancel,
  // time-out), not one more byte reaches the file, which the owner may then reuse at once.
  std::unique_lock<std::mutex> hold;
  if (job.resumable) {
    hold = std::unique_lock<std::mutex>(job.callbackMutex);
    if (job.detached) return 0;
    if (!job.bodyStarted && !BeginBody(*ctx)) return 0;
  }
  const uint64_t after = job.received.load() + n;
  if (job.maxBytes && job.kept.load() + after > job.maxBytes) {
    job.tooLarge = true;
    return 0;
  }
  if (job.file) {
    // A resumable file holds every byte received at once: what a kill leaves is what arrived.
    if (std::fwrite(data, 1, n, job.file) != n || (job.resumable && std::fflush(job.file) != 0)) {
      job.fileError = true;
      return 0;
    }
  } else {
    job.body.append(data, n);
  }
  job.received.store(after);
  WorkInFlight::Moved();
  return n;
}

int Progress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
  auto* ctx = static_cast<EasyContext*>(user);
  if (total > 0) ctx->job->total.store(static_cast<uint64_t>(total));
  return 0;
}

}  // namespace

struct WebTransport::Impl {
  // Adds and cancels in the order they were asked for, so a cancel and a new download of the
  // same file cannot overtake each other.
  struct Op {
    bool cancel;
    std::shared_ptr<WebJob> job;
  };
  std::mutex mutex;
  std::vector<Op> ops;
  bool stopping = false;
  CURLM* multi = nullptr;
  std::thread thread;
  std::unordered_map<CURL*, std::unique_ptr<EasyContext>> running;

  void Run();
  void Start(const std::shared_ptr<WebJob>& job);
  void Finish(CURL* easy, CURLcode code, bool cancelled);
  static void Complete(WebJob& job, const WebJob::Result& result);
};

void WebTransport::GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

WebTransport& WebTransport::Instance() {
  static WebTransport transport;  // its destructor joins the thread at exit
  return transport;
}

WebTransport::WebTransport() : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->multi = curl_multi_init();
}

WebTransport::~WebTransport() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  curl_multi_wakeup(impl_->multi);
  if (impl_->thread.joinable()) impl_->thread.join();
  curl_multi_cleanup(impl_->multi);
}

void WebTransport::Add(const std::shared_ptr<WebJob>& job) {
  WorkInFlight::Begin();  // ended by Complete
  {
    std::lock_guard lock(impl_->mutex);
    impl_->ops.push_back({false, job});
    if (!impl_->thread.joinable()) impl_->thread = std::thread([this] { impl_->Run(); });
  }
  curl_multi_wakeup(impl_->multi);
}

void WebTransport::Cancel(const std::shared_ptr<WebJob>& job) {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->ops.push_back({true, job});
  }
  curl_multi_wakeup(impl_->multi);
}

void WebTransport::Impl::Start(const std::shared_ptr<WebJob>& job) {
  auto ctx = std::make_unique<EasyContext>();
  ctx->job = job;
  CURL* easy = curl_easy_init();
  if (!easy) {
    Complete(*job, {"Out of memory: could not create a transfer", false, 0});
    return;
  }
  if (!job->filePath.empty() && !job->resumable) {
    job->file = std::fopen(job->filePath.c_str(), "wb");
    if (!job->file) {
      curl_easy_cleanup(easy);
      Complete(*job, {"Could not open the file for writing: " + job->filePath + ": " + std::strerror(errno), false, 0});
      return;
    }
  }
  curl_easy_setopt(easy, CURLOPT_URL, job->url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, job->connectTimeoutMs);
  if (job->resumable) {
    // Byte offsets are those of the bytes on the wire, so no encoding may change them.
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderLine);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, ctx.get());
    if (job->resumeOffset > 0) {
      const std::string range = std::to_string(job->resumeOffset) + "-";
      curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());  // copied by curl
      if (!job->ifRange.empty()) ctx->headers = curl_slist_append(ctx->headers, ("If-Range: " + job->ifRange).c_str());
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, ctx->headers);
  } else {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  }
  curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);  // fewer callbacks on large bundles
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, ctx.get());
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, ctx.get());
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, ctx->errorBuffer);
  job->easy = easy;
  curl_multi_add_handle(multi, easy);
  running.emplace(easy, std::move(ctx));
}

void WebTransport::Impl::Finish(CURL* easy, CURLcode code, bool cancelled) {
  auto it = running.find(easy);
  if (it == running.end()) return;
  std::unique_ptr<EasyContext> ctx = std::move(it->second);
  running.erase(it);
  curl_multi_remove_handle(multi, easy);
  WebJob& job = *ctx->job;

  WebJob::Result result;
  result.cancelled = cancelled;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
  // An answer with an empty body still makes (or empties) the file and is told to the owner.
  if (job.resumable && !job.bodyStarted && !cancelled && code == CURLE_OK) {
    std::lock_guard hold(job.callbackMutex);
    if (!job.detached) BeginBody(*ctx);
  }
  if (cancelled) {
    result.error = "The request was aborted: The request was canceled.";
  } else if (job.tooLarge) {
    result.error = "The response is larger than the limit of " + std::to_string(job.maxBytes) + " bytes";
  } else if (!job.refusal.empty()) {
    result.error = job.refusal;
  } else if (job.fileError) {
    result.error = "Could not write the file: " + job.filePath;
  } else if (code != CURLE_OK) {
    result.error = WebTransport::Describe(code, ctx->errorBuffer);
  }
  if (job.file) {
    if (std::fclose(job.file) != 0 && result.error.empty()) result.error = "Could not write the file: " + job.filePath;
    job.file = nullptr;
    if (!result.error.empty() && !job.resumable) {
      std::error_code ec;
      std::filesystem::remove(job.filePath, ec);  // no partial file is left behind
    }
  }
  job.easy = nullptr;
  curl_easy_cleanup(easy);
  Complete(job, result);
}

void WebTransport::Impl::Complete(WebJob& job, const WebJob::Result& result) {
  job.finished.store(true);
  {
    std::lock_guard lock(job.callbackMutex);
    if (!job.detached && job.onDone) {
      try {
        job.onDone(job, result);
      } catch (const std::exception& e) {
        EngineLog::Exception(std::string("web completion: ") + e.what());
      }
    }
    job.onDone = nullptr;
  }
  WorkInFlight::End();
}

void WebTransport::Impl::Run() {
  for (;;) {
    std::vector<Op> batch;
    {
      std::lock_guard lock(mutex);
      if (stopping) break;
      batch.swap(ops);
    }
    for (auto& op : batch) {
      if (!op.cancel) Start(op.job);
      else if (op.job->easy) Finish(static_cast<CURL*>(op.job->easy), CURLE_ABORTED_BY_CALLBACK, true);
    }

    int still = 0;
    curl_multi_perform(multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left))
      if (msg->msg == CURLMSG_DONE) Finish(msg->easy_handle, msg->data.result, false);
    curl_multi_poll(multi, nullptr, 0, 200, nullptr);
  }
  // Leaving: transfers still running end without a completion (the process is exiting).
  for (auto& [easy, ctx] : running) {
    ctx->job->Detach();
    if (ctx->job->file) std::fclose(ctx->job->file);
    ctx->job->file = nullptr;
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);
    WorkInFlight::End();
  }
  running.clear();
  std::lock_guard lock(mutex);
  for (const auto& op : ops)
    if (!op.cancel) WorkInFlight::End();  // never started
  ops.clear();
}

std::string WebTransport::Describe(int curlCode, const char* detail) {
  std::string text = curl_easy_strerror(static_cast<CURLcode>(curlCode));
  if (detail && *detail) {
    std::string extra = detail;
    while (!extra.empty() && (extra.back() == '\n' || extra.back() == '\r')) extra.pop_back();
    if (!extra.empty() && extra != text) text += ": " + extra;
  }
  return text;
}

std::optional<std::string> WebTransport::CheckUrl(const std::string& url, std::string& error) {
  GlobalInit();
  // Escape what may not travel in a request line, as browsers and HTTP stacks do.
  static const char* hex = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (unsigned char c : url) {
    if (c == 0) {
      error = "Invalid URL: it contains a NUL byte";
      return std::nullopt;
    }
    if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c)) {
      escaped += '%';
      escaped += hex[c >> 4];
      escaped += hex[c & 15];
    } else {
      escaped += static_cast<char>(c);
    }
  }
  CURLU* handle = curl_url();
  CURLUcode rc = curl_url_set(handle, CURLUPART_URL, escaped.c_str(), 0);
  if (rc != CURLUE_OK) {
    error = std::string("Invalid URL: ") + curl_url_strerror(rc);
    curl_url_cleanup(handle);
    return std::nullopt;
  }
  char* scheme = nullptr;
  rc = curl_url_get(handle, CURLUPART_SCHEME, &scheme, 0);
  std::string schemeText = rc == CURLUE_OK && scheme ? scheme : "";
  curl_free(scheme);
  curl_url_cleanup(handle);
  if (schemeText != "http" && schemeText != "https") {
    error = std::string(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL)) + ": the scheme \"" + schemeText +
            "\" is not http or https";
    return std::nullopt;
  }
  return escaped;
}

}  // namespace engine
