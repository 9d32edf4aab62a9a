#pragma once
// The frame clock of the current world.

namespace engine {

struct TimeState {
  double time = 0;                // scaled seconds since the world started
  double deltaTime = 0;           // scaled seconds of this frame
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double realtimeSinceStartup = 0;
  double timeScale = 1;
  unsigned long long frameCount = 0;
};

class Time {
 public:
  static double time();
  static double deltaTime();
  static double unscaledTime();
  static double unscaledDeltaTime();
  static double realtimeSinceStartup();
  static double timeScale();
  static void SetTimeScale(double scale);
  static unsigned long long frameCount();
};

}  // namespace engine
