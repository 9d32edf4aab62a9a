#include "client/net/WWWTimer.h"

#include "client/net/UrlMask.h"
#include "client/util/Logger.h"
#include "engine/core/Time.h"
#include "engine/web/WebRequest.h"

namespace HelpLuaCommon::Network {

WWWTimer::WWWTimer(std::string url, float timeout) : url_(std::move(url)), timeout_(timeout) {
  Logger::Log("Connect " + UrlMask::ForLog(url_));
}

WWWTimer::~WWWTimer() = default;  // releasing the request aborts it

void WWWTimer::Finish() {
  const std::string failure = request_->isDone() ? request_->error() : std::string();
  if (!failure.empty()) error = failure;
  if (!error || error->empty()) {
    bytes = request_->bytes();
    error.reset();
    process = 1;
  } else {
    process = 0;
  }
  request_.reset();
  stage_ = Stage::Finished;
}

bool WWWTimer::keepWaiting() {
  if (stage_ == Stage::Finished) return false;
  if (stage_ == Stage::NotStarted) {
    process = 0;
    stalled_ = 0;
    request_ = engine::WebRequest::Get(url_);
    stage_ = Stage::Running;
  }
  if (request_->isDone()) {
    Finish();
    return false;
  }
  const float progress = request_->progress();
  if (progress != process) {
    stalled_ = 0;
    process = progress;
  } else {
    stalled_ += engine::Time::deltaTime();
    if (stalled_ > timeout_) {
      error = "timeout";
      Finish();
      return false;
    }
  }
  return true;
}

}  // namespace HelpLuaCommon::Network
