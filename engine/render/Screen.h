#pragma once
// The size of the screen (window) the cameras draw to; set by the window or by tests.
namespace engine {

class Screen {
 public:
  static constexpr int kNeverSleep = -1;

  static int width();
  static int height();
  static void SetResolution(int width, int height);
  static float dpi();
  static void SetDpi(float dpi);
  // Seconds of idleness before the screen dims; kNeverSleep keeps it on.
  static int sleepTimeout();
  static void SetSleepTimeout(int seconds);
};

}  // namespace engine
