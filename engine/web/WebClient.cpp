#include "engine/web/WebClient.h"

#include "engine/web/WebTransport.h"

namespace engine {

WebClient::WebClient() = default;

WebClient::~WebClient() {
  if (job_) {
    job_->Detach();
    if (!job_->finished.load()) WebTransport::Instance().Cancel(job_);
  }
}

bool WebClient::IsBusy() const { return job_ && !job_->finished.load(); }
uint64_t WebClient::Received() const { return job_ ? job_->received.load() : 0; }

std::optional<std::string> WebClient::DownloadStringAsync(const std::string& url, Completion done) {
  return Start(url, "", std::move(done));
}

std::optional<std::string> WebClient::DownloadFileAsync(const std::string& url, const std::string& filePath,
                                                        Completion done) {
  if (filePath.empty()) return std::string("The file path is empty");
  return Start(url, filePath, std::move(done));
}

std::optional<std::string> WebClient::Start(const std::string& url, const std::string& filePath, Completion done) {
  if (IsBusy()) return std::string("WebClient does not support concurrent I/O operations.");
  std::string error;
  auto checked = WebTransport::CheckUrl(url, error);
  if (!checked) return error;
  if (job_) job_->Detach();
  auto job = std::make_shared<WebJob>();
  job->url = *checked;
  job->filePath = filePath;
  job->maxBytes = maxBytes_ ? maxBytes_ : (filePath.empty() ? kDefaultMaxTextBytes : kDefaultMaxFileBytes);
  job->connectTimeoutMs = connectTimeoutMs_;
  const bool text = filePath.empty();
  job->onDone = [done = std::move(done), text](WebJob& j, const WebJob::Result& r) {
    WebCompletion c;
    c.error = r.error;
    c.cancelled = r.cancelled;
    c.status = r.status;
    if (text && r.error.empty()) c.text = std::move(j.body);
    if (done) done(c);
  };
  job_ = job;
  WebTransport::Instance().Add(job);
  return std::nullopt;
}

void WebClient::CancelAsync() {
  if (job_ && !job_->finished.load()) WebTransport::Instance().Cancel(job_);
}

}  // namespace engine
