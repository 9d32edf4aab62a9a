/*
 * Drives one download at a time by handing a WebJob to the shared WebTransport. The public
 * download methods all end in Start, which checks the URL, fills the job and wraps the caller's
 * completion. The client and the transport share the job, and its atomic fields are how the client
 * sees progress and the end of the transfer. A finished job stays in job_ until the next Start, so
 * Progress still answers for it.
 */
#include "engine/web/WebClient.h"

#include "engine/web/WebTransport.h"

namespace engine {

WebClient::WebClient() = default;

// Detach comes before Cancel, so the job is cut loose from this client before the transport is
// asked to end it.
WebClient::~WebClient() {
  if (job_) {
    job_->Detach();
    if (!job_->finished.load()) WebTransport::Instance().Cancel(job_);
  }
}

bool WebClient::IsBusy() const { return job_ && !job_->finished.load(); }

std::optional<std::string> WebClient::DownloadStringAsync(const std::string& url, Completion done) {
  return Start(url, "", std::move(done));
}

std::optional<std::string> WebClient::DownloadFileAsync(const std::string& url, const std::string& filePath,
                                                        Completion done) {
  // Start takes an empty path to mean a text download, so it has to be refused here.
  if (filePath.empty()) return std::string("The file path is empty");
  return Start(url, filePath, std::move(done));
}

std::optional<std::string> WebClient::DownloadFileAsync(const std::string& url, const std::string& filePath,
                                                        Completion done, WebResume resume, ResponseStartHook onStart) {
  if (filePath.empty()) return std::string("The file path is empty");
  // Accepts 0x20 to 0x7e only. A line break, for instance, would split the header that carries the
  // validator.
  for (unsigned char c : resume.ifRange)
    if (c < 0x20 || c >= 0x7f) return std::string("The validator to resume with is not printable text");
  // Passing the address of a parameter is fine because Start copies the fields before it returns.
  return Start(url, filePath, std::move(done), &resume, std::move(onStart));
}

WebProgress WebClient::Progress() const {
  // The three counters are loaded one by one, so during a transfer they may come from slightly
  // different moments.
  if (!job_) return {};
  return {job_->kept.load(), job_->received.load(), job_->total.load()};
}

std::optional<std::string> WebClient::Start(const std::string& url, const std::string& filePath, Completion done,
                                            const WebResume* resume, ResponseStartHook onStart) {
  if (IsBusy()) return std::string("WebClient does not support concurrent I/O operations.");
  std::string error;
  auto checked = WebTransport::CheckUrl(url, error);
  if (!checked) return error;
  if (job_) job_->Detach();
  auto job = std::make_shared<WebJob>();
  job->url = *checked;
  job->filePath = filePath;
  // A limit set by the caller wins; otherwise text gets 64 MiB, as it is held in memory, and files
  // get 1 GiB.
  job->maxBytes = maxBytes_ ? maxBytes_ : (filePath.empty() ? kDefaultMaxTextBytes : kDefaultMaxFileBytes);
  job->connectTimeoutMs = connectTimeoutMs_;
  if (resume) {
    job->resumable = true;
    job->resumeOffset = resume->offset;
    job->ifRange = resume->ifRange;
    job->onResponseStart = std::move(onStart);
  }
  const bool text = filePath.empty();
  // Translates the job's result for the caller. The body is moved, not copied, and only for a text
  // download that succeeded; the callback may be empty.
  job->onDone = [done = std::move(done), text](WebJob& j, const WebJob::Result& r) {
    WebCompletion c;
    c.error = r.error;
    c.cancelled = r.cancelled;
    c.status = r.status;
    c.kept = j.kept.load();
    if (text && r.error.empty()) c.text = std::move(j.body);
    if (done) done(c);
  };
  // Stored before Add, since the transfer may finish on the web thread before Add returns, and a
  // completion that looks at the client should find this job.
  job_ = job;
  WebTransport::Instance().Add(job);
  return std::nullopt;
}

void WebClient::CancelAsync() {
  if (job_ && !job_->finished.load()) WebTransport::Instance().Cancel(job_);
}

}  // namespace engine
