#pragma once
// Resumes routines when their waits are over. The world calls RunFrameWaits after Update and
// RunEndOfFrame after rendering; everything runs on the main thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"

namespace engine {

class RoutineScheduler {
 public:
  using ErrorSink = std::function<void(const std::string&)>;

  RoutineScheduler();
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // The clock the waits are measured against; the world sets it at the start of each frame.
  void SetClock(unsigned long long frame, double time, double realtime);
  unsigned long long Frame() const { return frame_; }
  double Time() const { return time_; }
  double Realtime() const { return realtime_; }

  std::shared_ptr<RoutineState> Start(RoutineHost& host, Routine routine);
  void Stop(RoutineState& state);

  void RunFrameWaits();
  void RunEndOfFrame();

  // Where an exception that escapes a routine is reported (the routine then ends).
  void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
  size_t WaitingCount() const { return frameWaiters_.size() + incoming_.size() + endOfFrameWaiters_.size(); }

  // Used by the awaiters. A routine that the frame-list pass is resuming keeps its slot there.
  void File(RoutineState& state) {
    if (state.resumingInPlace && state.wait != WaitKind::EndOfFrame) {
      state.refiled = true;
      return;
    }
    FileShared(state);
  }

 private:
  void FileShared(RoutineState& state);
  void Resume(RoutineState& state);
  void Finish(RoutineState& state);
  bool Ready(const RoutineState& state) const;

  unsigned long long frame_ = 0;
  double time_ = 0;
  double realtime_ = 0;
  std::vector<std::shared_ptr<RoutineState>> frameWaiters_;
  std::vector<std::shared_ptr<RoutineState>> endOfFrameWaiters_;
  std::vector<std::shared_ptr<RoutineState>> incoming_;  // filed during the frame-list pass
  bool inPass_ = false;
  ErrorSink errorSink_;
};

}  // namespace engine
