#pragma once
// Steps a world on virtual time as `client --virtual-dt` does: every frame lasts `dt` of game time
// and starts only once no transfer, pool task or decode is in flight, or all of it has been quiet
// for a while (a peer that never answers, whose time-out must still come). What happens within
// some seconds of game time then does not depend on how fast the machine is or what runs beside.
//
//   ASSERT_TRUE(StepUntil(world, [&] { return done; }, 30));   // at most 30 s of game time
#include "engine/core/World.h"
#include "engine/core/WorkInFlight.h"

inline void StepFrame(engine::World& world, double dt) {
  engine::WorkInFlight::AwaitClock();
  world.Step(dt);
}

// Frames of `dt` until `done()` holds or `maxSeconds` of game time have passed; whether it held.
template <class Done>
bool StepUntil(engine::World& world, Done&& done, double maxSeconds, double dt = 0.05) {
  for (double t = 0; t < maxSeconds; t += dt) {
    if (done()) return true;
    StepFrame(world, dt);
  }
  return done();
}
