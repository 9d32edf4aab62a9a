#pragma once
// A world with a host behaviour to run routines on, stepped with chosen frame times.
#include "engine/core/World.h"
#include "tests/support/VirtualTime.h"

struct RoutineHostBehaviour : engine::Behaviour {};

class NetWorld {
 public:
  engine::World world;
  RoutineHostBehaviour* host = world.CreateGameObject("host")->AddComponent<RoutineHostBehaviour>();

  NetWorld() { world.MakeCurrent(); }

  // Steps frames of `dt` until `done()` or `maxFrames`; a frame waits for the transfers in flight
  // (see VirtualTime.h). Returns the frames stepped.
  template <class Done>
  int StepUntil(Done done, double dt = 0.02, int maxFrames = 2000) {
    int frames = 0;
    while (!done() && frames < maxFrames) {
      StepFrame(world, dt);
      ++frames;
    }
    return frames;
  }
};
