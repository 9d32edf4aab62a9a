#pragma once
// A world with a host behaviour to run routines on, stepped with chosen frame times.
#include <chrono>
#include <thread>

#include "engine/core/World.h"

struct RoutineHostBehaviour : engine::Behaviour {};

class NetWorld {
 public:
  engine::World world;
  RoutineHostBehaviour* host = world.CreateGameObject("host")->AddComponent<RoutineHostBehaviour>();

  NetWorld() { world.MakeCurrent(); }

  // Steps frames of `dt` until `done()` or `maxFrames`; a little real time passes between frames
  // so that transfers on the web thread can arrive. Returns the frames stepped.
  template <class Done>
  int StepUntil(Done done, double dt = 0.02, int maxFrames = 2000) {
    int frames = 0;
    while (!done() && frames < maxFrames) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      world.Step(dt);
      ++frames;
    }
    return frames;
  }
};
