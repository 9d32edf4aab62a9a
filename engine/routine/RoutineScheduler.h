#pragma once
// Resumes routines when their waits are over. The world calls RunFrameWaits after Update and
// RunEndOfFrame after rendering; everything runs on the main thread.
#include <functional>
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

  // The clock the waits are measured against; the world sets it at the start of each frame (a
  // new frame number begins a frame: one-frame waits filed before it are over in its pass).
  void SetClock(unsigned long long frame, double time, double realtime);
  unsigned long long Frame() const { return frame_; }
  double Time() const { return time_; }
  double Realtime() const { return realtime_; }

  // Runs the routine on the host up to its first wait (the host is not asked whether it may run
  // routines; RoutineHost::StartCoroutine does that).
  Coroutine Start(RoutineHost& host, Routine routine);
  void Stop(RoutineControl& control);
  static Coroutine HandleOf(RoutineControl& control) { return Coroutine(&control); }

  void RunFrameWaits();
  void RunEndOfFrame();
  // Between frames: resumes the routines whose wait on off-thread work is over (see
  // OffThreadWait); every other wait stays for the next frame. Returns how many went on.
  size_t RunWakeups();

  // Where an exception that escapes a routine is reported (the routine then ends).
  void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
  size_t WaitingCount() const;

 private:
  using Promise = Routine::promise_type;

  void Resume(Promise& promise);
  void Settle(Promise& promise);
  void Finish(Promise& promise);
  void File(std::vector<Routine::Handle>& list, Promise& promise);
  void Unlist(Promise& promise);
  // Time and Realtime waits learn when they end as they are filed.
  void Arm(Promise& promise) const {
    if (promise.status.wait == WaitKind::Time)
      promise.awaiter->seconds += time_;
    else if (promise.status.wait == WaitKind::Realtime)
      promise.awaiter->seconds += realtime_;
  }
  bool Ready(const Promise& promise) const;
  bool PollAndStay(size_t i, size_t* resumed = nullptr);
  // Files a waiting routine at `slot` of the frame list during a compacting pass.
  void KeepAt(size_t slot, Routine::Handle handle) {
    handle.promise().slot = static_cast<uint32_t>(slot);
    frameWaiters_[slot] = handle;
  }
  bool StaysAfterResume(Promise& promise);
  void ReportError(const char* what, const std::exception_ptr& error);
  static void Shift(std::vector<Routine::Handle>& list, size_t from, size_t to);

  unsigned long long frame_ = 0;
  double time_ = 0;
  double realtime_ = 0;
  // Frame, time and predicate waits, in filing order. Stopped routines leave an empty slot that
  // the next pass closes; routines filed during a pass are appended and wait for the next one.
  std::vector<Routine::Handle> frameWaiters_;
  size_t settled_ = 0;
  const Routine::promise_type* passing_ = nullptr;  // resumed by the frame-list pass just now  // the list's entries before this one were filed before the current frame
  std::vector<Routine::Handle> endOfFrameWaiters_;
  ErrorSink errorSink_;
};

}  // namespace engine
