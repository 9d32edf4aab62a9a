#include "app/FrameClock.h"

#include <algorithm>
#include <thread>

#include "engine/core/WorkInFlight.h"

long long FrameClock::Run(engine::World& world, const std::function<void()>& beforeFrame) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  long long frames = 0;
  while (!world.quitRequested()) {
    if (maxFrames_ >= 0 && frames >= maxFrames_) break;
    auto now = clock::now();
    if (maxSeconds_ >= 0 && std::chrono::duration<double>(now - start).count() >= maxSeconds_) break;
    if (beforeFrame) beforeFrame();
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
    std::this_thread::sleep_until(now + std::chrono::duration_cast<clock::duration>(frame_));
  }
  return frames;
}
