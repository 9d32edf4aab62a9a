#include "app/FrameClock.h"

#include <algorithm>
#include <thread>

#include "engine/core/WorkInFlight.h"

long long FrameClock::Run(engine::World& world, const std::function<void()>& beforeFrame,
                          const std::function<bool()>& goalMet) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  long long frames = 0;
  uint64_t ends = engine::WorkInFlight::Ends();
  const auto met = [&] { return goalMet && goalMet(); };
  while (!world.quitRequested()) {
    if (maxFrames_ >= 0 && frames >= maxFrames_) break;
    auto now = clock::now();
    if (maxSeconds_ >= 0 && std::chrono::duration<double>(now - start).count() >= maxSeconds_) break;
    if (beforeFrame) beforeFrame();
    if (world.quitRequested()) break;  // asked for ahead of the frame (the run's goal was met)
    if (virtualDt_ > 0) {
      engine::WorkInFlight::AwaitClock();
      world.Step(virtualDt_, virtualDt_);
      ++frames;
      continue;
    }
    // A long stall (a debugger, a slow disk) must not turn into one huge simulation step.
    double dt = std::min(std::chrono::duration<double>(now - last).count(), 0.25);
    last = now;
    world.Step(dt, dt);
    ++frames;
    // A goal met by this frame ends the run now: the time left until the next frame would
    // only be waited out.
    if (met()) continue;
    // Until the next frame is due, work that ends (a transfer, a decode) is taken up at once:
    // its routine goes on and starts the next step, so the frame rate does not pace the update.
    const auto next = now + std::chrono::duration_cast<clock::duration>(frame_);
    // A routine that goes on may free what another waits for (a transfer place): passes repeat
    // until none goes on.
    bool reached = false;
    while (!reached && clock::now() < next && engine::WorkInFlight::AwaitEndUntil(next, ends)) {
      while (world.RunWakeups() > 0) {
      }
      reached = met();
    }
  }
  return frames;
}
