/*
 * Fetches a URL into memory for callers that poll instead of taking a callback. Get starts a
 * WebJob whose completion copies the outcome into a State shared with the request, then sets
 * `done`. The accessors read that flag first: before it is set they report the job's live counters
 * or empty values, afterwards the stored result. A refused URL gives a request that is done from
 * the start and has no job.
 */
#include "engine/web/WebRequest.h"

#include <atomic>
#include <mutex>

#include "engine/web/WebTransport.h"

namespace engine {

// Owned jointly by the request and the job's completion, so the completion can still write here
// after the request is destroyed.
struct WebRequest::State {
  mutable std::mutex mutex;
  std::atomic<bool> done{false};
  std::string error;
  long status = 0;
  std::vector<uint8_t> body;
};

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url, uint64_t maxBytes) {
  std::shared_ptr<WebRequest> request(new WebRequest());
  auto state = std::make_shared<State>();
  request->state_ = state;
  std::string error;
  auto checked = WebTransport::CheckUrl(url, error);
  // The caller gets a request in any case and finds the reason in error(); job_ stays null, which
  // the other methods check for.
  if (!checked) {
    state->error = error;
    state->done.store(true);
    return request;
  }
  auto job = std::make_shared<WebJob>();
  job->url = *checked;
  job->maxBytes = maxBytes;
  // Captures the state and not the request, whose lifetime the web thread does not control. On
  // failure the body stays empty, but the status is kept.
  job->onDone = [state](WebJob& j, const WebJob::Result& r) {
    std::lock_guard lock(state->mutex);
    state->error = r.error;
    state->status = r.status;
    if (r.error.empty()) state->body.assign(j.body.begin(), j.body.end());
    j.body.clear();
    // Set last: the release store pairs with the acquire in isDone, so whoever sees true also sees
    // the error, status and body written above.
    state->done.store(true, std::memory_order_release);
  };
  request->job_ = job;
  WebTransport::Instance().Add(job);
  return request;
}

WebRequest::~WebRequest() {
  if (job_) {
    job_->Detach();
    if (!job_->finished.load()) WebTransport::Instance().Cancel(job_);
  }
}

bool WebRequest::isDone() const { return state_->done.load(std::memory_order_acquire); }

float WebRequest::progress() const {
  // A failed request reports 0, so 1 means success and nothing else.
  if (isDone()) return state_->error.empty() ? 1.0f : 0.0f;
  if (!job_) return 0.0f;
  const uint64_t received = job_->received.load();
  const uint64_t total = job_->total.load();
  if (total > 0) {
    const double p = static_cast<double>(received) / static_cast<double>(total);
    // Capped because the last byte arrives before the result is stored: 500 of 1000 bytes gives
    // 0.5, 1000 of 1000 gives 0.999 until isDone.
    return static_cast<float>(p < 0.999 ? p : 0.999);
  }
  // Unknown length: rises with every 1 KiB received, never reaching 1.
  const double kib = static_cast<double>(received) / 1024.0;
  // For example, 1 MiB received is 1024 KiB, which gives 1024 / 2048 = 0.5.
  return static_cast<float>(kib / (kib + 1024.0));
}

std::string WebRequest::error() const {
  if (!isDone()) return {};
  std::lock_guard lock(state_->mutex);
  return state_->error;
}

// Returns 0 until the completion has stored a status.
long WebRequest::responseCode() const {
  std::lock_guard lock(state_->mutex);
  return state_->status;
}

uint64_t WebRequest::downloadedBytes() const {
  if (isDone()) return state_->body.size();
  return job_ ? job_->received.load() : 0;
}

// The body is not written again after `done`, so the reference can be used without the lock while
// the request lives. Before that the shared empty vector is returned, so a reference taken early
// does not fill up later; call again once done.
const std::vector<uint8_t>& WebRequest::bytes() const {
  static const std::vector<uint8_t> empty;
  return isDone() ? state_->body : empty;
}

std::string WebRequest::text() const {
  const auto& b = bytes();
  return std::string(b.begin(), b.end());
}

void WebRequest::Abort() {
  // A request without a job or with a finished one has nothing to cancel, so the call does
  // nothing.
  if (job_ && !job_->finished.load()) WebTransport::Instance().Cancel(job_);
}

}  // namespace engine
