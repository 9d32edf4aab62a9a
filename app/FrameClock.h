#pragma once
// Drives a world from the real clock at a target frame rate until it quits or a limit is hit.
#include <chrono>
#include <functional>

#include "engine/core/World.h"

class FrameClock {
 public:
  FrameClock(int fps, long long maxFrames, double maxSeconds)
      : frame_(1.0 / fps), maxFrames_(maxFrames), maxSeconds_(maxSeconds) {}
  // Every frame then lasts `dt` of game time, and a frame starts only once the client waits on
  // nothing but the clock: no transfer, pool task or decode in flight, or all of it quiet for a
  // while (a peer that sends nothing, whose time-out must still come; see engine::WorkInFlight).
  // So how many attempts and pauses fit into the run does not depend on how fast the machine is.
  void SetVirtualFrameTime(double dt) { virtualDt_ = dt; }

  // Runs frames; `beforeFrame` runs ahead of each (input, terminal). Returns the frames run.
  // On the real clock, work that ends between two frames resumes its routine at once
  // (engine::World::RunWakeups) rather than at the next frame. `goalMet`, asked after each
  // frame and each such resumption, skips the wait for the next frame once it holds, so that
  // `beforeFrame` (which ends the run) comes at once.
  long long Run(engine::World& world, const std::function<void()>& beforeFrame = {},
                const std::function<bool()>& goalMet = {});

 private:
  std::chrono::duration<double> frame_;
  long long maxFrames_;
  double maxSeconds_;
  double virtualDt_ = 0;
};
