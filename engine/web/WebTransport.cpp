#include "engine/web/WebTransport.h"

#include <curl/curl.h>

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
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* ctx = static_cast<EasyContext*>(user);
  WebJob& job = *ctx->job;
  const size_t n = size * count;
  const uint64_t after = job.received.load() + n;
  if (job.maxBytes && after > job.maxBytes) {
    job.tooLarge = true;
    return 0;
  }
  if (job.file) {
    if (std::fwrite(data, 1, n, job.file) != n) {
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
  if (!job->filePath.empty()) {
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
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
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
  if (cancelled) {
    result.error = "The request was aborted: The request was canceled.";
  } else if (job.tooLarge) {
    result.error = "The response is larger than the limit of " + std::to_string(job.maxBytes) + " bytes";
  } else if (job.fileError) {
    result.error = "Could not write the file: " + job.filePath;
  } else if (code != CURLE_OK) {
    result.error = WebTransport::Describe(code, ctx->errorBuffer);
  }
  if (job.file) {
    if (std::fclose(job.file) != 0 && result.error.empty()) result.error = "Could not write the file: " + job.filePath;
    job.file = nullptr;
    if (!result.error.empty()) {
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
