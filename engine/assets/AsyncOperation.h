#pragma once
// Work that finishes over frames (scene loads, asset unloads). Routines wait on it with
// co_await (it is a wait object); isDone turns true once, with failed() telling why not.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  bool keepWaiting() const { return !done_; }
  bool failed() const { return failed_; }
  const std::string& error() const { return error_; }
  // A scene load stops at progress 0.9 while this is false, and activates once it is set.
  bool allowSceneActivation = true;
  // Called once when done (at once when done already).
  void OnCompleted(std::function<void(AsyncOperation&)> callback);

  // For the producer.
  void SetProgress(float progress) { progress_ = progress; }
  void Finish(bool success, std::string error = {});

 private:
  bool done_ = false;
  bool failed_ = false;
  float progress_ = 0;
  std::string error_;
  std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

}  // namespace engine
