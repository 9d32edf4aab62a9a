#include "client/net/WebClientTimer.h"

#include <algorithm>
#include <mutex>

#include "client/net/UrlMask.h"
#include "client/util/ByteMeter.h"
#include "client/util/Logger.h"
#include "engine/core/Time.h"
#include "engine/web/WebClient.h"

namespace HelpLuaCommon::Network {

// What the completion handler (on the web thread) hands to the main thread.
struct WebClientTimer::Shared {
  std::mutex mutex;
  bool done = false;
  std::string error;
  std::string text;
  uint64_t kept = 0;
  long status = 0;
};

WebClientTimer::WebClientTimer(std::string url, std::optional<std::string> filePath, float timeout)
    : url_(std::move(url)), filePath_(std::move(filePath)), timeout_(timeout), shared_(std::make_shared<Shared>()) {
  Logger::Log("Connect " + UrlMask::ForLog(url_));
}

WebClientTimer::~WebClientTimer() = default;  // the client's destructor cancels a running download

bool WebClientTimer::done() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->done;
}

void WebClientTimer::Begin() {
  process = 0;
  elapsed_ = 0;
  client_ = std::make_unique<engine::WebClient>();
  std::shared_ptr<Shared> shared = shared_;
  auto handler = [shared](const engine::WebCompletion& c) {
    std::lock_guard lock(shared->mutex);
    if (!c.error.empty()) shared->error = c.error;
    else shared->text = c.text;
    shared->kept = c.kept;
    shared->status = c.status;
    shared->done = true;
  };
  std::optional<std::string> startError;
  if (filePath_ && resume_) startError = client_->DownloadFileAsync(url_, *filePath_, handler, *resume_, onStart_);
  else if (filePath_) startError = client_->DownloadFileAsync(url_, *filePath_, handler);
  else startError = client_->DownloadStringAsync(url_, handler);
  if (startError) {
    std::lock_guard lock(shared_->mutex);
    shared_->error = *startError;
    shared_->done = true;
  }
}

void WebClientTimer::CountReceived() {
  if (!meter_ || !client_) return;
  const engine::WebProgress now = client_->Progress();
  // What the file kept from an earlier attempt or start is done, but did not arrive now.
  if (now.kept > keptCounted_) meter_->AddResumed(now.kept - keptCounted_);
  if (now.received > counted_) meter_->Add(now.received - counted_);
  keptCounted_ = std::max(keptCounted_, now.kept);
  counted_ = std::max(counted_, now.received);
}

void WebClientTimer::SetResume(engine::WebResume resume, engine::WebClient::ResponseStartHook onStart) {
  resume_ = std::move(resume);
  onStart_ = std::move(onStart);
}

engine::WebProgress WebClientTimer::Progress() const { return client_ ? client_->Progress() : engine::WebProgress{}; }

void WebClientTimer::Finish() {
  CountReceived();
  client_.reset();  // no completion runs after this
  std::string failure;
  {
    std::lock_guard lock(shared_->mutex);
    failure = shared_->error;
    downloadString_ = std::move(shared_->text);
    kept_ = shared_->kept;
    status_ = shared_->status;
  }
  if (error && !error->empty()) failure = *error;
  if (failure.empty()) {
    error.reset();
    process = 1;
  } else {
    error = failure;
    process = 0;
    // A failed body is thrown away, or kept and counted again by the attempt that resumes it:
    // either way its bytes are no longer done.
    if (meter_) meter_->Discard(counted_ + keptCounted_);
    counted_ = keptCounted_ = 0;
  }
  stage_ = Stage::Finished;
}

bool WebClientTimer::keepWaiting() {
  if (stage_ == Stage::Finished) return false;
  if (stage_ == Stage::NotStarted) {
    Begin();
    stage_ = Stage::Running;
  }
  if (done()) {
    Finish();
    return false;
  }
  CountReceived();
  if (const auto frame = engine::Time::frameCount(); frame != countedFrame_) {
    countedFrame_ = frame;
    elapsed_ += engine::Time::deltaTime();
  }
  if (elapsed_ > timeout_) {
    CountReceived();
    client_->CancelAsync();
    client_.reset();
    error = "timeout";
    Finish();
    return false;
  }
  return true;
}

}  // namespace HelpLuaCommon::Network
